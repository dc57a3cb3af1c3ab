/*
 * Shows flat pictures by passing state and draws to the active back end, while clears and texture
 * names go to the system object and GL directly. One setup serves many frames: each binds a
 * picture, clears if needed and draws. Ending turns on lighting alone; the matrices, texturing and
 * last blending mode stay as they are.
 */
#include "render/picture_screen.h"

#include <GL/gl.h>

#include "render/render_backend.h"
#include "render/screen_quad.h"
#include "resources/texture_cache.h"
#include "system/system.h"

void SetUpPictureScreen() {
    Backend().SetLighting(false);
    LoadScreenMatrices();
    Backend().SetTexturing(true);
}

void EndPictureScreen() { Backend().SetLighting(true); }

uint32_t NewPictureName() {
    GLuint name = 0;
    for (;;) {
        glGenTextures(1, &name);
        // A rejected name is not freed, so glGenTextures cannot hand it out again and the loop
        // moves past the reserved range.
        if (name < TextureCache::FirstReservedName || name > TextureCache::LastReservedName) return name;
        // Held by the demo's pictures: this one stays taken, unused.
    }
}

void DeletePictureName(uint32_t glName) {
    const GLuint name = glName;
    if (name != 0) glDeleteTextures(1, &name);
}

void BindPicture(uint32_t glName) { Backend().BindTexture(glName); }

void ClearScreenToBlack(System& system) {
    glClearColor(0, 0, 0, 0);
    system.Clear();
}

void DrawPictureFrame() {
    RenderBackend& gl = Backend();
    gl.SetBlending(false);
    const float white[4] = {1, 1, 1, 1};
    gl.SetColour(white);
    DrawUnitQuad(QuadTexCoords::TUp);
}

void DrawFlickerFrame(System& system, bool flash) {
    RenderBackend& gl = Backend();
    float alpha = 1.0f;
    if (flash) {
        glClearColor(1, 1, 1, 1);
        system.Clear();
        alpha = 0.5f;
    }
    // With an opaque texture, a texel of 0.2 flashes as 0.2 * 0.5 + 1 * 0.5 = 0.6.
    gl.SetBlending(flash);
    const float white[4] = {1, 1, 1, alpha};
    gl.SetColour(white);
    DrawUnitQuad(QuadTexCoords::TUp);
}
