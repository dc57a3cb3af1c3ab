#pragma once
// Drawing action items in an offscreen context: a System whose window is
// the offscreen buffer, a scene with one camera at (0, 0, -5) looking along
// +z, unlit coloured squares, null owners carrying items, and pictures
// uploaded straight to GL.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "scene/action_item.h"
#include "gl_offscreen.h"
#include "resources/texture.h"
#include "scene/scene.h"
#include "system/system.h"
#include "tests/support/square_object.h"

namespace action_gl {

inline Surface* AddColourSurface(Scene& scene, float r, float g, float b) {
    Surface* surface = scene.AddSurface();
    surface->color[0] = r;
    surface->color[1] = g;
    surface->color[2] = b;
    surface->diffuse = 1;
    return surface;
}

// An unlit square of edge 2 * half in the plane z = 0 of its own space at
// `at` (see square_object.h).
inline SceneObject* AddSquare(Scene& scene, Surface* surface, float half, Vec3 at = {}) {
    SceneObject* object = ::AddSquare(scene, surface, half, 0.0f, at);
    object->flags |= Unlit;
    return object;
}

// A camera looking along +z from `at`.
inline Camera* AddCamera(Scene& scene, System& system, Vec3 at) {
    Camera* camera = scene.AddCamera();
    camera->SetupViewport(&system);
    SetChannels(camera->channels, {at.x, at.y, at.z, 0, 0, 0});
    return camera;
}

// A null object carrying `item` in the phase of `word`; without channels it
// keeps whatever position, scale and matrices a test gives it.
inline SceneObject* AddOwner(Scene& scene, const char* word, ActionItem* item) {
    SceneObject* owner = scene.AddObject();
    owner->flags |= Hidden | Null;
    owner->itemName = word;
    owner->action = item;
    owner->actionPhase = ActionPhase(word);
    owner->scale = {1, 1, 1};
    return owner;
}

// A picture of one colour, w x h, under a new GL name, sampled without
// mipmaps so it is complete as uploaded.
inline std::unique_ptr<Texture> SolidTexture(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    auto texture = std::make_unique<Texture>();
    glGenTextures(1, &texture->glName);
    texture->width = texture->uploadedWidth = width;
    texture->height = texture->uploadedHeight = height;
    std::vector<uint8_t> texels(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < texels.size(); i += 3) {
        texels[i] = r;
        texels[i + 1] = g;
        texels[i + 2] = b;
    }
    glBindTexture(GL_TEXTURE_2D, texture->glName);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return texture;
}

// Level 0 of a texture as uploaded, as RGB bytes, row 0 at the bottom.
inline std::vector<uint8_t> TexturePixels(const Texture& texture) {
    std::vector<uint8_t> texels(static_cast<size_t>(texture.uploadedWidth) * texture.uploadedHeight * 3);
    glBindTexture(GL_TEXTURE_2D, texture.glName);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return texels;
}

inline std::array<int, 4> Viewport() {
    std::array<int, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    return viewport;
}

// A System sized like the offscreen buffer, the engine's fixed GL state and
// a scene attached to the System (not yet precalculated).
class ScreenTest : public testing::Test {
protected:
    explicit ScreenTest(int width = 64, int height = 64) : gl(width, height) {}

    void SetUp() override {
        ASSERT_TRUE(gl.ok()) << gl.error();
        System::SetDefaults(system.settings);
        system.settings.width = static_cast<uint32_t>(gl.width());
        system.settings.height = static_cast<uint32_t>(gl.height());
        system.SetFrameRate(30);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glEnable(GL_LIGHTING);
        glEnable(GL_NORMALIZE);
        const GLfloat noAmbient[4] = {0, 0, 0, 1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, noAmbient);
        glClearColor(0, 0, 0, 1);
        scene.Attach(&system);
    }

    // One scene frame on a black, cleared buffer.
    PixelImage Frame(float time = 0) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene.Render(time);
        return gl.ReadPixels();
    }

    GlOffscreen gl;
    System system;  // before the scene: the scene goes first
    Scene scene;
};

inline bool Near(const Rgba& pixel, const Rgba& want, int tolerance) {
    return std::abs(pixel.r - want.r) <= tolerance && std::abs(pixel.g - want.g) <= tolerance &&
           std::abs(pixel.b - want.b) <= tolerance;
}

}  // namespace action_gl
