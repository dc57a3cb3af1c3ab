#include "render/screen_quad.h"

#include <GL/gl.h>

namespace {

struct Corner {
    float x, y;
    float s, tUp, tDown;
};

// Top left, bottom left, bottom right, top right.
constexpr Corner Corners[4] = {
    {-0.5f, 0.5f, 0.0f, 1.0f, 0.0f},
    {-0.5f, -0.5f, 0.0f, 0.0f, 1.0f},
    {0.5f, -0.5f, 1.0f, 0.0f, 1.0f},
    {0.5f, 0.5f, 1.0f, 1.0f, 0.0f},
};

}  // namespace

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

void DrawUnitQuad(QuadTexCoords coords) {
    glBegin(GL_QUADS);
    for (const Corner& c : Corners) {
        if (coords == QuadTexCoords::TUp) glTexCoord2f(c.s, c.tUp);
        if (coords == QuadTexCoords::TDown) glTexCoord2f(c.s, c.tDown);
        glVertex3f(c.x, c.y, 0.0f);
    }
    glEnd();
}
