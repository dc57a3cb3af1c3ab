/*
 * Fills the viewport with the bound texture: under an identity projection, corners at 0.5 doubled
 * by the model-view scale land on 1, the clip-space edge. The matrices must be loaded before a
 * draw, as the draw functions leave them alone.
 */
#include "app/screen_quad.h"

#include <GL/gl.h>

#include "system/system.h"

void LoadScreenMatrices() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    LoadScreenModelView();
}

void LoadScreenModelView() {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScalef(2.0f, 2.0f, 1.0f);
}

void DrawScreenQuad() {
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1);
    glVertex3f(-0.5f, 0.5f, 0);
    glTexCoord2f(0, 0);
    glVertex3f(-0.5f, -0.5f, 0);
    glTexCoord2f(1, 0);
    glVertex3f(0.5f, -0.5f, 0);
    glTexCoord2f(1, 1);
    glVertex3f(0.5f, 0.5f, 0);
    glEnd();
}

void DrawPictureFrame() {
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
    DrawScreenQuad();
}

void DrawFlickerFrame(System& system, bool flash) {
    float alpha = 1.0f;
    if (flash) {
        glClearColor(1, 1, 1, 1);
        system.Clear();
        glEnable(GL_BLEND);
        // An opaque black texel over the white clear comes out as mid grey.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        alpha = 0.5f;
    } else {
        glDisable(GL_BLEND);
    }
    glColor4f(1, 1, 1, alpha);
    DrawScreenQuad();
}
