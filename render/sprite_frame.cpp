#include "render/sprite_frame.h"

#include <GL/gl.h>

#include "render/screen_quad.h"

void DrawSpriteFrame(const Vec3& position, float size, uint32_t glName) {
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(position.x, position.y, -position.z);
    glScalef(size, size, size);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, glName);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    DrawUnitQuad(QuadTexCoords::TDown);
    glEnable(GL_LIGHTING);
}
