// Scenes, and the unit quad the flat pictures are drawn on, drawn with an
// offscreen context and read back pixel by pixel.

#include <gtest/gtest.h>

#include <FreeImage.h>
#include <GL/gl.h>

#include <array>
#include <memory>
#include <vector>

#include "render/screen_quad.h"
#include "resources/texture.h"
#include "scene/scene.h"
#include "tests/support/constant_envelope.h"
#include "system/system.h"
#include "tests/support/gl_offscreen.h"
#include "tests/support/square_object.h"
#include "vfs/memory_file.h"

namespace {

// Full diffuse with the white light of DrawTest makes a surface facing the camera read back as its
// plain colour, so the tests can compare exact pixel values.
Surface* AddSurface(Scene& scene, float r, float g, float b, float transparency = 0) {
    Surface* surface = scene.AddSurface();
    surface->color[0] = r;
    surface->color[1] = g;
    surface->color[2] = b;
    surface->diffuse = 1;
    surface->transparency = transparency;
    return surface;
}

// Gives each test a 64 x 64 context and a scene that already has a camera at z -5 and a light. A
// test adds its surfaces and squares, calls scene.Precalc once they are all in place, then draws
// with Frame and inspects the pixels.
class DrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok()) << gl.error();
        System::SetDefaults(system.settings);
        system.settings.width = 64;
        system.settings.height = 64;
        system.SetFrameRate(30);
        // The engine's fixed state.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glEnable(GL_LIGHTING);
        glEnable(GL_NORMALIZE);
        const GLfloat noAmbient[4] = {0, 0, 0, 1};
        // GL's default ambient of 0.2 would brighten faces the light does not reach; black leaves
        // the directional light as the only source.
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, noAmbient);
        scene.Attach(&system);
        Camera* camera = scene.AddCamera();
        camera->SetupViewport(&system);
        SetChannels(camera->channels, {0, 0, -5, 0, 0, 0});
        // A white directional light from behind the camera.
        Light* light = scene.AddLight();
        light->lightType = Directional;
        light->color[0] = light->color[1] = light->color[2] = 1;
        SetChannels(light->channels, {0, 0, -1});
    }

    // Clears colour and depth first, so the picture holds nothing of an earlier call and a test
    // can draw several frames in a row.
    PixelImage Frame(float time = 0) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene.Render(time);
        return gl.ReadPixels();
    }

    // Declared first, so the context is created before the system and the scene and outlives them
    // on destruction.
    GlOffscreen gl{64, 64};
    System system;
    Scene scene;
};

TEST_F(DrawTest, LitSquareAppearsWhereTheCameraPutsIt) {
    Surface* red = AddSurface(scene, 1, 0, 0);
    AddSquare(scene, red, 1, 0, {1.2f, 0, 0});  // shifted right in the scene
    scene.Precalc(nullptr);
    // With the 34.71 degree field of view that the camera tests expect, half the frame is about
    // 1.56 units at distance 5. Column 40 then looks at x 0.42, inside the square, and column 20
    // at x -0.56, outside it.
    const PixelImage image = Frame();
    // The square spans scene x 0.2..2.2 at distance 5: right of the centre only.
    EXPECT_EQ(image.At(40, 32), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(image.At(20, 32), (Rgba{0, 0, 0, 255}));
}

TEST_F(DrawTest, BackFacesAreCulledUnlessDoubleSided) {
    Surface* surface = AddSurface(scene, 0, 1, 0);
    SceneObject* square = AddSquare(scene, surface, 1, 0);
    square->channels[Heading] = Constant(3.14159265f);  // turned away from the camera
    scene.Precalc(nullptr);
    EXPECT_EQ(Frame().At(32, 32), (Rgba{0, 0, 0, 255}));
    surface->surfaceFlags |= DoubleSided;
    // The first Frame recorded a display list with culling in force. Changing the surface flag
    // alone would replay that list, so the object must be marked dirty to be recorded again.
    square->flags |= OpaqueDirty;  // recompile with the new surface state
    EXPECT_EQ(Frame().At(32, 32).g, 255);
}

TEST_F(DrawTest, TransparentSurfaceBlendsWithoutWritingDepth) {
    Surface* blue = AddSurface(scene, 0, 0, 1);
    Surface* glass = AddSurface(scene, 1, 0, 0, 0.25f);
    AddSquare(scene, blue, 2, 1);    // behind
    AddSquare(scene, glass, 1, -1);  // in front, a quarter transparent
    scene.Precalc(nullptr);
    const PixelImage image = Frame();
    const Rgba mixed = image.At(32, 32);
    // Transparency 0.25 means opacity 0.75: 0.75 * 255 is 191 for red, and the remaining 0.25 *
    // 255 is 64 for blue.
    EXPECT_NEAR(mixed.r, 191, 2);  // 0.75 red
    EXPECT_NEAR(mixed.b, 64, 2);   // 0.25 of the blue behind
    float depth = 0;
    glReadPixels(32, 32, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    float behindOnly = 0;
    // Column 60 sees only the blue square. At distance 4 half the frame is about 1.25 units, so
    // the glass ends near column 57, while the blue one at distance 6 reaches past the frame's
    // edge. Both squares face the camera squarely, so the blue depth is the same at both columns.
    glReadPixels(60, 32, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &behindOnly);
    EXPECT_FLOAT_EQ(depth, behindOnly) << "the transparent square must not write depth";
    GLboolean depthWrites = GL_FALSE;
    // glClear obeys the depth mask, so writes left off here would also stop the next frame's depth
    // buffer from being cleared.
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites) << "depth writes are back on after the frame";
}

// Uploads a picture of 2 x 2 texels under a new name.
Texture* MakeTexture(std::vector<std::array<uint8_t, 3>> texels, std::unique_ptr<Texture>& keep) {
    // Texels run from the bottom left: 0 bottom left, 1 bottom right, 2 top left, 3 top right. The
    // picture passes through an in-memory BMP, which is lossless, so Load decodes exactly these
    // colours.
    FIBITMAP* bitmap = FreeImage_Allocate(2, 2, 24);
    for (int i = 0; i < 4; ++i) {
        // RGBQUAD starts with blue, while the texels are given as red, green, blue, hence the
        // reversed indices.
        RGBQUAD q{texels[i][2], texels[i][1], texels[i][0], 0};
        FreeImage_SetPixelColor(bitmap, i % 2, i / 2, &q);  // row 0 at the bottom
    }
    FIMEMORY* memory = FreeImage_OpenMemory();
    FreeImage_SaveToMemory(FIF_BMP, bitmap, memory, 0);
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(memory, &data, &size);
    MemoryFile file;
    // The buffer is 600 bytes longer than the picture, but file.size below counts the picture
    // alone. The copy is needed because the acquired pointer belongs to the memory stream, which
    // is closed before returning.
    file.bytes.Allocate(size + 600);
    std::copy(data, data + size, file.bytes.data());
    file.size = size;
    file.present = true;
    // The caller's keep owns the texture and the returned pointer only borrows it, so keep must
    // live for as long as a surface is drawn with it.
    keep = std::make_unique<Texture>();
    glGenTextures(1, &keep->glName);
    keep->Load(&file);
    FreeImage_CloseMemory(memory);
    FreeImage_Unload(bitmap);
    return keep.get();
}

TEST_F(DrawTest, TexturedSurfaceShowsThePictureWithDiffuseAsColour) {
    std::unique_ptr<Texture> picture;
    Surface* surface = AddSurface(scene, 0, 0, 1);  // blue base colour: ignored when textured
    surface->layers[0] = std::make_unique<TextureLayer>();
    surface->layers[0]->projection = 5;  // the square's own UVs
    surface->layers[0]->texture = MakeTexture({{255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {255, 255, 255}}, picture);
    // Sets the filter of whichever texture is bound, so it counts on MakeTexture leaving the new
    // one bound and must come before another is bound.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);  // whole texels, no blending between them
    surface->layerCount = 1;
    AddSquare(scene, surface, 2, 0);
    scene.Precalc(nullptr);
    const PixelImage image = Frame();
    // Bottom-left quarter of the square is the first texel (red), bottom-right green.
    const Rgba bottomLeft = image.At(22, 42), bottomRight = image.At(42, 42);
    // Image rows count from the top, so row 42 is in the lower half. The square is larger than the
    // frame, and column 22 falls at about 0.38 of its width, in the first texel, column 42 at
    // about 0.63, in the second.
    EXPECT_GT(bottomLeft.r, 200);
    EXPECT_LT(bottomLeft.g, 60);
    EXPECT_GT(bottomRight.g, 200);
    EXPECT_LT(bottomRight.r, 60);
    // Neither red nor green texels hold any blue, so blue here could only come from the surface's
    // own colour.
    EXPECT_LT(bottomLeft.b, 10) << "the base colour is not used";
}

TEST_F(DrawTest, TwoLayerSurfaceIsAlphaTestedInTheOpaquePass) {
    std::unique_ptr<Texture> colour, mask;
    Surface* surface = AddSurface(scene, 1, 1, 1);
    for (int i = 0; i < 2; ++i) {
        surface->layers[i] = std::make_unique<TextureLayer>();
        surface->layers[i]->projection = 5;
    }
    surface->layers[0]->texture = MakeTexture({{0, 255, 0}, {0, 255, 0}, {0, 255, 0}, {0, 255, 0}}, colour);
    // Left texels opaque, right texels fully transparent.
    surface->layers[1]->texture = MakeTexture({{255, 255, 255}, {0, 0, 0}, {255, 255, 255}, {0, 0, 0}}, mask);
    surface->layerCount = 2;
    ASSERT_NE(mask->bitmap, nullptr);
    // Joins the two pictures after both are loaded: where the mask is white the green is drawn,
    // where it is black the pixel is dropped. The mask's bitmap must still be in memory, hence the
    // check before it.
    mask->CombineAlpha(colour.get());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    AddSquare(scene, surface, 2, 0);
    scene.Precalc(nullptr);
    const PixelImage image = Frame();
    EXPECT_EQ(image.At(20, 32), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(image.At(44, 32), (Rgba{0, 0, 0, 255})) << "alpha 0 is not drawn";
    // The depth buffer is cleared to 1, so a smaller value shows that the square wrote its depth,
    // which the transparent pass does not do.
    float depth = 1;
    glReadPixels(20, 32, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_LT(depth, 1.0f) << "drawn in the opaque pass with depth writes";
}

TEST_F(DrawTest, StaticObjectsAreCompiledOnceAndFrozen) {
    Surface* red = AddSurface(scene, 1, 0, 0);
    SceneObject* square = AddSquare(scene, red, 1, 0);
    scene.Precalc(nullptr);
    EXPECT_EQ(Frame().At(32, 32), (Rgba{255, 0, 0, 255}));
    EXPECT_FALSE(square->flags & (OpaqueDirty | TransparentDirty));
    const uint32_t list = square->opaqueList;
    EXPECT_NE(list, 0u);
    EXPECT_NE(square->transparentList, 0u) << "an empty transparent list is recorded too";
    // The colour was recorded into the display list along with the geometry. With no dirty flag
    // set, the list is replayed and the square stays red instead of turning yellow.
    red->color[1] = 1;  // after the first draw: no effect
    EXPECT_EQ(Frame().At(32, 32), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(square->opaqueList, list);
}

TEST_F(DrawTest, AnimatedObjectsAreDrawnAfreshEveryFrame) {
    Surface* surface = AddSurface(scene, 1, 0, 0, 0);
    // The envelope on the surface is what makes the square count as animated; the square itself
    // has no moving channels. It is in place before Precalc, after which the flag is checked.
    surface->diffuseEnvelope = std::make_unique<Envelope>();
    EnvelopeKey from, to;
    from.time = 0;
    from.value = 1;
    to.time = 10;
    to.value = 0.5f;
    to.shape = Linear;
    surface->diffuseEnvelope->keys = {from, to};
    SceneObject* square = AddSquare(scene, surface, 1, 0);
    scene.Precalc(nullptr);
    EXPECT_TRUE(square->flags & Animated);
    EXPECT_EQ(Frame(0).At(32, 32).r, 255);
    // Diffuse has fallen to 0.5 at time 10, giving 0.5 * 255, about 128. A list recorded at time 0
    // would still show 255.
    EXPECT_NEAR(Frame(10).At(32, 32).r, 128, 2);
    EXPECT_EQ(square->opaqueList, 0u) << "no display list for an animated object";
}

TEST_F(DrawTest, SceneWithoutCameraDrawsNothing) {
    Scene bare;
    bare.Attach(&system);
    Surface* red = AddSurface(bare, 1, 0, 0);
    AddSquare(bare, red, 1, 0);
    bare.Precalc(nullptr);
    // Cleared by hand because Frame renders the fixture's scene, not this one.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    bare.Render(0);
    EXPECT_EQ(gl.ReadPixels().At(32, 32), (Rgba{0, 0, 0, 255}));
}

TEST_F(DrawTest, RenderFromAnotherCameraKeepsTheCurrentOne) {
    Surface* red = AddSurface(scene, 1, 0, 0);
    AddSquare(scene, red, 1, 0, {10, 0, 0});  // only the second camera sees it
    Camera* second = scene.AddCamera();
    second->id = 1;
    second->SetupViewport(&system);
    SetChannels(second->channels, {10, 0, -5, 0, 0, 0});
    scene.Precalc(nullptr);
    // Taken after Precalc, so the comparison below shows what RenderFromCamera alone does to it.
    Camera* current = scene.currentCamera;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.RenderFromCamera(0, second);
    EXPECT_EQ(gl.ReadPixels().At(32, 32), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(scene.currentCamera, current);
    // An ordinary frame uses the first camera again. It sees only about 1.56 units to either side
    // at that distance, so the square at x 10 is out of view.
    EXPECT_EQ(Frame().At(32, 32), (Rgba{0, 0, 0, 255}));
}

TEST_F(DrawTest, DegenerateGeometryRendersWithoutFault) {
    Surface* surface = AddSurface(scene, 1, 1, 1);
    surface->smoothing = 1;
    surface->layers[0] = std::make_unique<TextureLayer>();  // planar, size 0
    surface->layerCount = 1;
    SceneObject* object = scene.AddObject();
    // The first three vertices lie on one line, so the face has no area and its normal cannot be
    // found from a cross product. The fourth belongs to no face, so smoothing has nothing to
    // average for it.
    for (float c : {0.0f, 1.0f, 2.0f, 9.0f}) object->vertices.push_back(Vertex{{c, c, c}, {}, 0, 0});
    Face face;
    face.index[0] = 0;
    face.index[1] = 1;
    face.index[2] = 2;
    face.surface = surface;
    object->faces.push_back(face);
    // Nine channels: position, rotation, then a scale of 1, so that the degenerate parts are the
    // geometry and the texture size, not the object's matrix.
    SetChannels(object->channels, {0, 0, 0, 0, 0, 0, 1, 1, 1});
    scene.Precalc(nullptr);
    Frame();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// ---------------------------------------------------------------- unit quad

// The unit quad under the screen matrices, unlit, on a frame cleared to
// dark grey; textured with 2 x 2 texels of four colours, one per quarter.
class ScreenQuadTest : public ::testing::Test {
protected:
    // Background must match the clear colour in SetUp and the grey returned by Expected; a change
    // to one needs the others changed too.
    static constexpr Rgba Red{255, 0, 0, 255}, Green{0, 255, 0, 255}, Blue{0, 0, 255, 255},
        White{255, 255, 255, 255}, Background{40, 40, 40, 255};

    void SetUp() override {
        ASSERT_TRUE(gl.ok()) << gl.error();
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glClearColor(40 / 255.0f, 40 / 255.0f, 40 / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Row 0 (t near 0): red, green; row 1 (t near 1): blue, white.
        const uint8_t texels[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // A row is 2 * 3 = 6 bytes. With GL's default alignment of 4 the second row would be read
        // from byte 8 instead of byte 6.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
        // The default minifying filter wants mipmaps, and with only level 0 uploaded the texture
        // would be incomplete and not applied. Nearest also keeps the four quarters free of
        // blended edges.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glColor4f(1, 1, 1, 1);
    }

    // Runs before the fixture's members are destroyed, so the context still exists when the
    // texture is deleted.
    void TearDown() override { glDeleteTextures(1, &texture); }

    GlOffscreen gl{64, 64};
    GLuint texture = 0;
};

// What a pixel of the frame must show when the quad fills `viewport` (x, y
// from the bottom left, width, height) and its quarters are `quarters`: top
// left, top right, bottom left, bottom right.
Rgba Expected(int x, int row, const std::array<int, 4>& viewport, const std::array<Rgba, 4>& quarters,
              int frameHeight) {
    const int y = frameHeight - 1 - row;  // GL's rows count from the bottom
    const auto [left, bottom, width, height] = viewport;
    if (x < left || x >= left + width || y < bottom || y >= bottom + height) return {40, 40, 40, 255};
    // For viewport {16, 8, 32, 40} the right half starts at x 32 and the top half at y 28. Pixel
    // (40, row 20) has y 43, so it is top right, index 1.
    const bool right = x - left >= width / 2;
    const bool top = y - bottom >= height / 2;
    return quarters[(top ? 0 : 2) + (right ? 1 : 0)];
}

TEST_F(ScreenQuadTest, CoversTheViewportWithTheTextureTheWayRoundAsked) {
    struct Case {
        const char* name;
        QuadTexCoords coords;
        std::array<int, 4> viewport;
        std::array<Rgba, 4> quarters;  // top left, top right, bottom left, bottom right
    };
    const Case cases[] = {
        {"t up, whole frame", QuadTexCoords::TUp, {0, 0, 64, 64}, {Blue, White, Red, Green}},
        {"t down, whole frame", QuadTexCoords::TDown, {0, 0, 64, 64}, {Red, Green, Blue, White}},
        {"t up, part of the frame", QuadTexCoords::TUp, {16, 8, 32, 40}, {Blue, White, Red, Green}},
        {"t down, part of the frame", QuadTexCoords::TDown, {6, 20, 40, 24}, {Red, Green, Blue, White}},
    };
    glEnable(GL_TEXTURE_2D);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // glClear ignores the viewport, so the whole frame turns grey and pixels outside a smaller
        // viewport reveal a quad that spills over.
        glClear(GL_COLOR_BUFFER_BIT);
        glViewport(c.viewport[0], c.viewport[1], c.viewport[2], c.viewport[3]);
        LoadScreenMatrices();
        DrawUnitQuad(c.coords);
        const PixelImage image = gl.ReadPixels();
        ASSERT_EQ(image.width, 64);
        int wrong = 0;
        for (int row = 0; row < image.height; ++row) {
            for (int x = 0; x < image.width; ++x) {
                const Rgba want = Expected(x, row, c.viewport, c.quarters, image.height);
                // The count goes up for every mismatch, but only the first three are printed, so a
                // wholly wrong picture does not flood the log with 4096 messages.
                if (image.At(x, row) != want && wrong++ < 3)
                    ADD_FAILURE() << "pixel " << x << ", row " << row << ": " << image.At(x, row) << ", want " << want;
            }
        }
        EXPECT_EQ(wrong, 0) << "pixels unlike the texture's quarter or the background";
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ScreenQuadTest, FrontFacesTheViewerAndLeavesModelViewSelected) {
    glViewport(0, 0, 64, 64);
    glEnable(GL_CULL_FACE);
    // Culling back faces must leave the quad visible and culling front faces must hide it;
    // together they prove which way it is wound.
    for (const GLenum culled : {GLenum(GL_BACK), GLenum(GL_FRONT)}) {
        glClear(GL_COLOR_BUFFER_BIT);
        glCullFace(culled);
        LoadScreenMatrices();
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW);
        // Texturing is not enabled in this test, so the quad shows the current colour, white from
        // SetUp.
        DrawUnitQuad(QuadTexCoords::None);
        const Rgba centre = gl.ReadPixels().At(32, 32);
        EXPECT_EQ(centre, culled == GL_BACK ? White : Background) << (culled == GL_BACK ? "back" : "front") << " culled";
    }
    glDisable(GL_CULL_FACE);
}

TEST_F(ScreenQuadTest, OnlyTexturedQuadsChangeTheCurrentTextureCoordinate) {
    struct Case {
        QuadTexCoords coords;
        std::array<float, 2> after;  // the last corner's (top right), or what was there before
    };
    const Case cases[] = {
        {QuadTexCoords::None, {0.25f, 0.75f}},
        {QuadTexCoords::TUp, {1, 1}},
        {QuadTexCoords::TDown, {1, 0}},
    };
    LoadScreenMatrices();
    for (const Case& c : cases) {
        // Set again for each case, to values that differ from the expected corners. None must
        // leave them alone, which would go unnoticed if an earlier quad's coordinates were still
        // current.
        glTexCoord2f(0.25f, 0.75f);
        DrawUnitQuad(c.coords);
        GLfloat current[4] = {};
        glGetFloatv(GL_CURRENT_TEXTURE_COORDS, current);
        EXPECT_FLOAT_EQ(current[0], c.after[0]) << static_cast<int>(c.coords);
        EXPECT_FLOAT_EQ(current[1], c.after[1]) << static_cast<int>(c.coords);
    }
}

}  // namespace
