#include "render/picture_screen.h"

#include <GL/gl.h>

#include "render/screen_quad.h"
#include "resources/texture_cache.h"
#include "system/system.h"

void SetUpPictureScreen() {
    glDisable(GL_LIGHTING);
    LoadScreenMatrices();
    glEnable(GL_TEXTURE_2D);
}

void EndPictureScreen() { glEnable(GL_LIGHTING); }

uint32_t NewPictureName() {
    GLuint name = 0;
    for (;;) {
        glGenTextures(1, &name);
        if (name < TextureCache::FirstReservedName || name > TextureCache::LastReservedName) return name;
        // Held by the demo's pictures: this one stays taken, unused.
    }
}

void DeletePictureName(uint32_t glName) {
    const GLuint name = glName;
    if (name != 0) glDeleteTextures(1, &name);
}

void BindPicture(uint32_t glName) { glBindTexture(GL_TEXTURE_2D, glName); }

void ClearScreenToBlack(System& system) {
    glClearColor(0, 0, 0, 0);
    system.Clear();
}

void DrawPictureFrame() {
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
    DrawUnitQuad(QuadTexCoords::TUp);
}

void DrawFlickerFrame(System& system, bool flash) {
    float alpha = 1.0f;
    if (flash) {
        glClearColor(1, 1, 1, 1);
        system.Clear();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        alpha = 0.5f;
    } else {
        glDisable(GL_BLEND);
    }
    glColor4f(1, 1, 1, alpha);
    DrawUnitQuad(QuadTexCoords::TUp);
}
