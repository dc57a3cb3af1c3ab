// The drawing items of a scene frame: the colour fade over the finished
// frame, the picture-in-picture copied into a surface's texture, and the
// numbered picture sequence on a quad in the scene.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "actions/act_bamm.h"
#include "actions/act_fade.h"
#include "actions/act_pip.h"
#include "action_gl_support.h"
#include "tests/lws/lws_test_support.h"
#include "vfs/memory_file.h"

namespace {

using namespace action_gl;

bool AllPixels(const PixelImage& image, const Rgba& want) {
    return !image.pixels.empty() &&
           std::all_of(image.pixels.begin(), image.pixels.end(), [&](const Rgba& p) { return p == want; });
}

// ---------------------------------------------------------------- fade

// A red unlit square in the middle of a black frame, and a fade owner.
class FadeTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        AddCamera(scene, system, {0, 0, -5});
        AddSquare(scene, AddColourSurface(scene, 1, 0, 0), 1);
        owner = AddOwner(scene, "ACTFADE", nullptr);
        scene.Precalc(nullptr);
    }

    void Use(const char* arguments, float opacity) {
        DestroyActionItem(owner->action);
        owner->action = CreateActionItem("ACTFADE", arguments, nullptr, &scene);
        owner->position = {opacity, 0, 0};
    }

    SceneObject* owner = nullptr;
    static constexpr int kOnSquare = 32;  // centre of the frame, inside the square
    static constexpr int kBesideIt = 3;   // a corner, outside it
};

TEST_F(FadeTest, CoversTheFinishedFrameWithItsColourAndOpacity) {
    struct Case {
        const char* arguments;
        float opacity;
        Rgba overBlack;
        Rgba overRed;
    };
    const Case cases[] = {
        {" 255 255 255", 1.0f, {255, 255, 255, 255}, {255, 255, 255, 255}},
        {" 255 0 0", 1.0f, {255, 0, 0, 255}, {255, 0, 0, 255}},
        {" 0 0 255", 1.0f, {0, 0, 255, 255}, {0, 0, 255, 255}},
        {" 0 128 64", 1.0f, {0, 128, 64, 255}, {0, 128, 64, 255}},
        {" 255 255 255", 0.5f, {128, 128, 128, 255}, {255, 128, 128, 255}},
        {" 0 255 0", 0.25f, {0, 64, 0, 255}, {191, 64, 0, 255}},
    };
    {
        const PixelImage before = Frame();
        ASSERT_EQ(before.At(kOnSquare, kOnSquare), (Rgba{255, 0, 0, 255})) << "the frame under the fade";
        ASSERT_EQ(before.At(kBesideIt, kBesideIt), (Rgba{0, 0, 0, 255}));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.arguments) + " at " + std::to_string(c.opacity));
        Use(c.arguments, c.opacity);
        const PixelImage image = Frame();
        if (c.opacity == 1.0f) {
            EXPECT_TRUE(AllPixels(image, c.overBlack)) << "every pixel is the fade colour, e.g. " << image.At(0, 0);
            continue;
        }
        EXPECT_TRUE(Near(image.At(kBesideIt, kBesideIt), c.overBlack, 2)) << image.At(kBesideIt, kBesideIt);
        EXPECT_TRUE(Near(image.At(kOnSquare, kOnSquare), c.overRed, 2)) << image.At(kOnSquare, kOnSquare);
    }
}

TEST_F(FadeTest, ZeroOpacityDrawsNothingAtAll) {
    const PixelImage without = Frame();
    Use(" 255 255 255", 0.0f);
    const PixelImage with = Frame();
    EXPECT_EQ(with.pixels, without.pixels);
    // Negative zero is zero too.
    owner->position.x = -0.0f;
    EXPECT_EQ(Frame().pixels, without.pixels);
}

// ---------------------------------------------------------------- picture in picture

// Main camera (the first) at (0, 0, -5) looking at an unlit screen square
// whose surface "Screen" carries a grey picture; a second camera at
// (100, 0, -5) looking at a red square that fills its whole view.
class PipTest : public ScreenTest {
protected:
    explicit PipTest(int side = 96) : ScreenTest(side, side) {}

    struct Setup {
        int textureWidth = 64;
        int textureHeight = 64;
        const char* arguments = " Screen 48";
        float transparency = 0.0f;
    };

    void Build(const Setup& setup) {
        mainCamera = AddCamera(scene, system, {0, 0, -5});
        AddCamera(scene, system, {100, 0, -5});
        picture = SolidTexture(setup.textureWidth, setup.textureHeight, kGrey, kGrey, kGrey);
        screenSurface = AddColourSurface(scene, 0, 0, 1);
        screenSurface->name = "Screen";
        screenSurface->transparency = setup.transparency;
        screenSurface->layers[0] = std::make_unique<TextureLayer>();
        screenSurface->layers[0]->projection = 5;  // the square's own UVs
        screenSurface->layers[0]->texture = picture.get();
        screenSurface->layerCount = 1;
        AddSquare(scene, screenSurface, 1);
        AddSquare(scene, AddColourSurface(scene, 1, 0, 0), 3, {100, 0, 0});
        owner = AddOwner(scene, "ACTPIP", nullptr);
        scene.Precalc(nullptr);
        item = CreateActionItem("ACTPIP", setup.arguments, nullptr, &scene);
        owner->action = item;  // the scene deletes it
    }

    // The same frame with the item taken off its owner for the moment.
    PixelImage FrameWithoutItem() {
        owner->action = nullptr;
        const PixelImage image = Frame();
        owner->action = item;
        return image;
    }

    bool TextureIsGrey() const {
        const std::vector<uint8_t> texels = TexturePixels(*picture);
        return std::all_of(texels.begin(), texels.end(), [](uint8_t v) { return v == kGrey; });
    }

    std::array<int, 4> MainViewport() const {
        return {0, (static_cast<int>(system.settings.height) - mainCamera->viewportHeight) / 2,
                static_cast<int>(mainCamera->viewportWidth), mainCamera->viewportHeight};
    }

    static constexpr uint8_t kGrey = 128;
    std::unique_ptr<Texture> picture;
    Surface* screenSurface = nullptr;
    Camera* mainCamera = nullptr;
    SceneObject* owner = nullptr;
    ActionItem* item = nullptr;
};

TEST_F(PipTest, ScreenShowsTheViewOfTheCameraNumberedByScaleX) {
    struct Case {
        float scaleX;
        bool second;  // the second camera's (red) view, else the first camera's
    };
    const Case cases[] = {{2.0f, true}, {2.9f, true}, {0.0f, false}, {0.99f, false}, {1.0f, false},
                          {3.0f, false}, {-2.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("scale.x " + std::to_string(c.scaleX));
        scene.Destroy();
        Build({});
        owner->scale.x = c.scaleX;
        const PixelImage image = Frame();
        // The square spans pixels 17..78; its centre has UV (0.5, 0.5), inside
        // the 48 x 48 texels at the texture's origin that the item rewrote.
        const Rgba centre = image.At(48, 48);
        // Upper right of the square: UV about (0.9, 0.9), outside the copy.
        EXPECT_TRUE(Near(image.At(72, 24), {kGrey, kGrey, kGrey, 255}, 2)) << image.At(72, 24);
        const std::vector<uint8_t> texels = TexturePixels(*picture);
        const auto texel = [&](int x, int y) {
            const size_t i = (static_cast<size_t>(y) * 64 + x) * 3;
            return Rgba{texels[i], texels[i + 1], texels[i + 2], 255};
        };
        if (c.second) {
            EXPECT_EQ(centre, (Rgba{255, 0, 0, 255}));
            EXPECT_EQ(texel(0, 0), (Rgba{255, 0, 0, 255}));
            EXPECT_EQ(texel(47, 47), (Rgba{255, 0, 0, 255}));
        } else {
            // The first camera sees the grey screen in the middle of black.
            EXPECT_TRUE(Near(centre, {kGrey, kGrey, kGrey, 255}, 2)) << centre;
            EXPECT_EQ(texel(1, 1), (Rgba{0, 0, 0, 255}));
            EXPECT_TRUE(Near(texel(24, 24), {kGrey, kGrey, kGrey, 255}, 2)) << texel(24, 24);
        }
        EXPECT_EQ(texel(50, 50), (Rgba{kGrey, kGrey, kGrey, 255})) << "only the square was copied";
        EXPECT_EQ(texel(63, 10), (Rgba{kGrey, kGrey, kGrey, 255}));
        EXPECT_EQ(Viewport(), MainViewport()) << "the main camera's viewport is back";
        EXPECT_EQ(scene.currentCamera, mainCamera);
    }
}

TEST_F(PipTest, SurfaceTheSceneLacksFailsTheParseAndDoesNothing) {
    Build({.arguments = " Nothing 48"});
    ActPip direct;
    EXPECT_FALSE(direct.Parse(" Nothing 48", nullptr, &scene));
    EXPECT_EQ(direct.surface, nullptr);
    auto* pip = dynamic_cast<ActPip*>(item);
    ASSERT_NE(pip, nullptr) << "the item stays attached";
    EXPECT_EQ(pip->surface, nullptr);
    owner->scale.x = 2;
    const PixelImage without = FrameWithoutItem();
    const PixelImage with = Frame();
    EXPECT_EQ(with.pixels, without.pixels);
    EXPECT_TRUE(TextureIsGrey());
    EXPECT_EQ(Viewport(), MainViewport());
}

TEST_F(PipTest, NamedSurfaceIsFound) {
    Build({});
    ActPip direct;
    EXPECT_TRUE(direct.Parse(" Screen 48", nullptr, &scene));
    EXPECT_EQ(direct.surface, screenSurface);
    EXPECT_EQ(direct.size, 48);
    EXPECT_EQ(direct.scene, &scene);
    EXPECT_EQ(direct.system, &system);
}

TEST_F(PipTest, SquareThatDoesNotFitOrInvisibleSurfaceChangesNothing) {
    struct Case {
        const char* name;
        Setup setup;
    };
    const Case cases[] = {
        {"larger than the picture", {32, 32, " Screen 33"}},
        {"taller than the picture", {64, 32, " Screen 48"}},
        {"above the window's top (40 + 57 > 96)", {64, 64, " Screen 57"}},
        {"size 0", {64, 64, " Screen 0"}},
        {"negative size", {64, 64, " Screen -8"}},
        {"no size", {64, 64, " Screen"}},
        {"fully transparent surface", {64, 64, " Screen 48", 1.0f}},
        {"more than fully transparent", {64, 64, " Screen 48", 1.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene.Destroy();
        Build(c.setup);
        owner->scale.x = 2;
        const PixelImage without = FrameWithoutItem();
        const PixelImage with = Frame();
        EXPECT_EQ(with.pixels, without.pixels);
        EXPECT_TRUE(TextureIsGrey());
        EXPECT_EQ(Viewport(), MainViewport());
    }
}

TEST_F(PipTest, SurfaceWithoutPictureDoesNothing) {
    Build({});
    screenSurface->layers[0]->texture = nullptr;
    owner->scale.x = 2;
    const PixelImage without = FrameWithoutItem();
    EXPECT_EQ(Frame().pixels, without.pixels);
    EXPECT_TRUE(TextureIsGrey());
    EXPECT_EQ(Viewport(), MainViewport());
}

// A grey picture of `side` x `side` as a 24-bit BMP file, which
// Texture::Load decodes and uploads with GLU's rescaling to powers of two.
MemoryFile GreyBmp(int side, uint8_t grey) {
    const uint32_t rowBytes = (static_cast<uint32_t>(side) * 3 + 3) & ~3u;
    const uint32_t pixelBytes = rowBytes * static_cast<uint32_t>(side);
    std::vector<uint8_t> bytes(54, 0);
    const auto put = [&](size_t at, uint32_t value, int count) {
        for (int i = 0; i < count; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, 54 + pixelBytes, 4);
    put(10, 54, 4);   // pixels start
    put(14, 40, 4);   // info header size
    put(18, static_cast<uint32_t>(side), 4);
    put(22, static_cast<uint32_t>(side), 4);
    put(26, 1, 2);    // planes
    put(28, 24, 2);   // bits per pixel
    put(34, pixelBytes, 4);
    bytes.resize(54 + pixelBytes, grey);
    MemoryFile file;
    file.name = "screen.bmp";
    file.bytes.Allocate(bytes.size());
    std::memcpy(file.bytes.data(), bytes.data(), bytes.size());
    file.size = static_cast<uint32_t>(bytes.size());
    file.present = true;
    return file;
}

// The picture on the screen surface is loaded the engine's way, so GLU
// rescales it: the copy must fit level 0 as uploaded, not the picture.
class PipUploadTest : public PipTest {
protected:
    PipUploadTest() : PipTest(448) {}

    // Build with a loaded picture of `side` pixels in place of the solid one.
    void BuildWithPicture(int side, const std::string& arguments) {
        const std::string line = " Screen " + arguments;
        Build({.arguments = line.c_str()});
        const MemoryFile file = GreyBmp(side, kGrey);
        picture = std::make_unique<Texture>();
        glGenTextures(1, &picture->glName);
        ASSERT_TRUE(picture->Load(&file));
        screenSurface->layers[0]->texture = picture.get();
        owner->scale.x = 2;  // the second camera: red all over
    }
};

TEST_F(PipUploadTest, SquareMustFitTheTextureAsUploaded) {
    struct Case {
        int side;          // of the picture
        const char* size;  // of the square
    };
    // GLU takes the nearer power of two: 300 uploads smaller (256), where
    // a 300 square would not fit; 384 and 200 larger (512, 256), where
    // squares up to that size fit.
    const Case cases[] = {{300, "300"}, {300, "256"}, {384, "400"}, {384, "384"}, {200, "200"}, {200, "128"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.side) + " x " + std::to_string(c.side) + " picture, square " + c.size);
        scene.Destroy();
        BuildWithPicture(c.side, c.size);
        const int uploaded = picture->uploadedWidth;
        SCOPED_TRACE("uploaded at " + std::to_string(uploaded));
        ASSERT_EQ(picture->uploadedHeight, uploaded);
        EXPECT_NE(uploaded, c.side) << "the picture was not rescaled";
        EXPECT_EQ(uploaded & (uploaded - 1), 0) << uploaded << " is no power of two";
        const int size = std::stoi(c.size);
        while (glGetError() != GL_NO_ERROR) {
        }
        const PixelImage without = FrameWithoutItem();
        const PixelImage with = Frame();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(Viewport(), MainViewport());
        const std::vector<uint8_t> texels = TexturePixels(*picture);
        const auto texel = [&](int x, int y) {
            const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(uploaded) + static_cast<size_t>(x)) * 3;
            return Rgba{texels[i], texels[i + 1], texels[i + 2], 255};
        };
        if (size > uploaded) {
            EXPECT_EQ(with.pixels, without.pixels) << "nothing drawn";
            EXPECT_TRUE(TextureIsGrey()) << "nothing copied";
            continue;
        }
        // The red view fills the square from the texture's origin on; the
        // rest of the texture keeps the picture.
        EXPECT_EQ(texel(0, 0), (Rgba{255, 0, 0, 255}));
        EXPECT_EQ(texel(size - 1, size - 1), (Rgba{255, 0, 0, 255}));
        if (size < uploaded) {
            EXPECT_EQ(texel(size, size), (Rgba{kGrey, kGrey, kGrey, 255}));
            EXPECT_EQ(texel(uploaded - 1, 0), (Rgba{kGrey, kGrey, kGrey, 255}));
        }
    }
}

// ---------------------------------------------------------------- picture sequence

std::string Numbered(const char* stem, int number, const char* extension) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%03d%s", stem, number, extension);
    return name;
}

// The names, surfaces and layers a ten-picture "c###.png a###.png" item made.
void ExpectTenPictureSequence(ActionItem* item, Scene& scene, const TextureCache& cache) {
    auto* bamm = dynamic_cast<ActBamm*>(item);
    ASSERT_NE(bamm, nullptr);
    EXPECT_EQ(bamm->frameCount, 10);
    EXPECT_FLOAT_EQ(bamm->size, 2.0f);
    EXPECT_EQ(bamm->active, 0u);
    ASSERT_EQ(bamm->colorFrames.size(), 10u);
    ASSERT_EQ(bamm->alphaFrames.size(), 10u);
    ASSERT_EQ(scene.surfaceCount(), 10u);
    ASSERT_EQ(cache.referenceCount(), 20u);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const std::string colour = Numbered("c", i + 1, ".png");
        const std::string alpha = Numbered("a", i + 1, ".png");
        EXPECT_EQ(cache.references[static_cast<uint32_t>(i)], colour);
        EXPECT_EQ(cache.references[static_cast<uint32_t>(10 + i)], alpha);
        EXPECT_STREQ(bamm->colorFrames[i].name, colour.c_str());
        EXPECT_STREQ(bamm->alphaFrames[i].name, alpha.c_str());
        Surface* surface = scene.surfaces[static_cast<uint32_t>(i)];
        EXPECT_EQ(bamm->colorFrames[i].surface, surface);
        EXPECT_EQ(bamm->alphaFrames[i].surface, surface);
        ASSERT_EQ(surface->layerCount, 2u);
        ASSERT_NE(surface->layers[0], nullptr);
        ASSERT_NE(surface->layers[1], nullptr);
        EXPECT_EQ(surface->layers[0]->imageName, colour);
        EXPECT_EQ(surface->layers[0]->channel, 1);
        EXPECT_EQ(surface->layers[0]->texture, nullptr);
        EXPECT_EQ(surface->layers[1]->imageName, alpha);
        EXPECT_EQ(surface->layers[1]->channel, 2);
    }
}

using BammFromFile = LwsTest;

TEST_F(BammFromFile, SceneLineRegistersTheNumberedPicturesAndMakesTheirSurfaces) {
    lws::SceneWriter writer;
    writer.AddNullObject("ACTBAMM c###.png a###.png 10 2");
    ASSERT_TRUE(Load(writer));
    ASSERT_EQ(scene.objectCount(), 1u);
    EXPECT_EQ(scene.objects[0]->actionPhase, 2);
    ExpectTenPictureSequence(scene.objects[0]->action, scene, system.textureCache);
}

TEST_F(BammFromFile, CreatedItemSkipsTheSeparatorBeforeItsPatterns) {
    ActionItem* item = CreateActionItem("ACTBAMM", " c###.png a###.png 10 2", &fileSystem, &scene);
    ExpectTenPictureSequence(item, scene, system.textureCache);
    DestroyActionItem(item);
    EXPECT_EQ(scene.surfaceCount(), 10u) << "the surfaces belong to the scene";
}

// A ten-picture item whose colour pictures are solid colours of their own,
// on a quad of edge 1 at (0.8, 0, 0): the quad covers pixel (48, 32) and
// leaves the middle of the frame black.
class BammTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        AddCamera(scene, system, {0, 0, -5});
    }

    // Colour of picture i (0-based): all different, none black.
    static Rgba Colour(int i) {
        return Rgba{static_cast<uint8_t>(10 + 24 * i), static_cast<uint8_t>(250 - 24 * i),
                    static_cast<uint8_t>(60 + 15 * i), 255};
    }

    ActBamm* Make(const char* arguments) {
        item = CreateActionItem("ACTBAMM", arguments, nullptr, &scene);
        auto* bamm = dynamic_cast<ActBamm*>(item);
        for (size_t i = 0; bamm && i < bamm->colorFrames.size(); ++i) {
            const Rgba c = Colour(static_cast<int>(i));
            pictures.push_back(SolidTexture(2, 2, c.r, c.g, c.b));
            bamm->colorFrames[i].surface->layers[0]->texture = pictures.back().get();
        }
        owner = AddOwner(scene, "ACTBAMM", item);
        owner->position = {0.8f, 0, 0};
        scene.Precalc(nullptr);
        return bamm;
    }

    // The picture drawn at `time` (0-based), or -1 for none; fails the test
    // on anything else.
    int Shown(float time) {
        const PixelImage image = Frame(time);
        EXPECT_EQ(image.At(32, 32), (Rgba{0, 0, 0, 255})) << "the quad is at the owner, not the centre";
        const Rgba pixel = image.At(48, 32);
        if (pixel == Rgba{0, 0, 0, 255}) return -1;
        for (int i = 0; i < 10; ++i)
            if (pixel == Colour(i)) return i;
        ADD_FAILURE() << "unexpected pixel " << pixel << " at time " << time;
        return -2;
    }

    ActionItem* item = nullptr;
    SceneObject* owner = nullptr;
    std::vector<std::unique_ptr<Texture>> pictures;
};

TEST_F(BammTest, RunStartsWhenScaleZDropsBelowOneAndRepeatsWhileItStays) {
    ASSERT_NE(Make(" c###.png a###.png 10 1"), nullptr);
    // scale.z per frame: 1 for frames 0..2, below 1 for frames 3..16, 1 after.
    // Frame 3 starts a run: pictures 0..9 on frames 3..12, none on 13 and 14;
    // frame 15 starts the next run, which plays to its end although the scale
    // is back at 1 from frame 17; then nothing starts any more.
    const int expected[] = {-1, -1, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1, -1,
                            0,  1,  2,  3, 4, 5, 6, 7, 8, 9, -1, -1, -1, -1, -1};
    std::vector<int> shown;
    for (int frame = 0; frame < static_cast<int>(std::size(expected)); ++frame) {
        owner->scale.z = (frame >= 3 && frame <= 16) ? 0.5f : 1.0f;
        shown.push_back(Shown(40.7f + static_cast<float>(frame)));  // fractions are dropped
    }
    EXPECT_EQ(shown, std::vector<int>(std::begin(expected), std::end(expected)));
}

TEST_F(BammTest, ScaleZOfOneOrMoreStartsNothing) {
    ASSERT_NE(Make(" c###.png a###.png 10 1"), nullptr);
    for (float scale : {1.0f, 1.5f, 100.0f}) {
        owner->scale.z = scale;
        for (int frame = 0; frame < 14; ++frame) EXPECT_EQ(Shown(static_cast<float>(frame)), -1) << scale;
    }
}

TEST_F(BammTest, BadPatternsAndFrameCountsAreRefused) {
    const char* cases[] = {
        " c.png a###.png 10 1",       // no '#' in the colour pattern
        " c###.png a.png 10 1",       // none in the transparency pattern
        " a# a###.png 10 1",          // fewer than three characters from '#' on
        " a## a###.png 10 1",
        " c###.png a## 10 1",
        " c###.png a###.png -1 1",    // negative frame count
        " c###.png a###.png 1000 1",  // numbers have three digits
        " c###.png",                  // no second pattern, no count
        "",
    };
    for (const char* arguments : cases) {
        SCOPED_TRACE(arguments);
        ActBamm direct;
        Scene probe;
        probe.Attach(&system);
        const uint32_t names = system.textureCache.referenceCount();
        EXPECT_FALSE(direct.Parse(arguments, nullptr, &probe));
        EXPECT_EQ(probe.surfaceCount(), 0u);
        EXPECT_TRUE(direct.colorFrames.empty());
        EXPECT_TRUE(direct.alphaFrames.empty());
        EXPECT_EQ(system.textureCache.referenceCount(), names);
        direct.Delete();
        system.textureCache.RemoveClient(&probe);
    }
    // Attached to a triggered owner, a refused item draws nothing.
    Make(" a## a###.png 10 1");
    EXPECT_EQ(scene.surfaceCount(), 0u);
    owner->scale.z = 0;
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(Shown(static_cast<float>(frame)), -1);
}

TEST_F(BammTest, PatternsSplitAtTheFirstRunOfThreeCharacters) {
    struct Case {
        const char* arguments;
        std::vector<std::string> colour;
        std::vector<std::string> alpha;
    };
    const Case cases[] = {
        {" x### y### 2 1", {"x001", "x002"}, {"y001", "y002"}},         // empty suffix
        {" ###.bmp t###.bmp 1 1", {"001.bmp"}, {"t001.bmp"}},           // empty prefix
        {" img#x#.bmp m##9.jpg 2 1", {"img001.bmp", "img002.bmp"}, {"m001.jpg", "m002.jpg"}},
        {" c###.png a###.png 0 1", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        ActBamm direct;
        Scene probe;
        probe.Attach(&system);
        EXPECT_TRUE(direct.Parse(c.arguments, nullptr, &probe));
        std::vector<std::string> colour, alpha;
        for (const ActBamm::Frame& frame : direct.colorFrames) colour.push_back(frame.name);
        for (const ActBamm::Frame& frame : direct.alphaFrames) alpha.push_back(frame.name);
        EXPECT_EQ(colour, c.colour);
        EXPECT_EQ(alpha, c.alpha);
        EXPECT_EQ(probe.surfaceCount(), c.colour.size());
        direct.Delete();
        system.textureCache.RemoveClient(&probe);
    }
}

}  // namespace
