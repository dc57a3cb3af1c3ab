#include "render/fade.h"

#include <GL/gl.h>

#include "render/screen_quad.h"

void DrawFade(const float colour[4]) {
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // The scene's projection comes back afterwards, for what the frame still
    // draws after the fade.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    LoadScreenModelView();

    glColor4fv(colour);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, colour);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, colour);

    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    DrawUnitQuad(QuadTexCoords::None);

    glEnable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
}
