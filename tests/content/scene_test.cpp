// The four scenes loaded, precalculated and textured by the engine from the
// generated data file, then drawn offscreen as the demo draws them.
//
// Set ROROZ_CONTENT_FRAMES to a directory to keep the drawn frames as PNG
// pictures for a look.

#include <gtest/gtest.h>

#include <FreeImage.h>
#include <GL/gl.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "content/scenes.h"
#include "content_test_support.h"
#include "gl_offscreen.h"
#include "message_box_recorder.h"
#include "resources/texture.h"
#include "scene/scene.h"
#include "system/fixed_gl_state.h"
#include "system/system.h"
#include "vfs/file_system.h"

namespace {

// Everything the demo loads before its first phase, once for all tests.
struct World {
    World() {
        if (!gl.ok()) return;
        System::SetDefaults(system.settings);
        system.settings.width = 640;
        system.settings.height = 480;
        system.SetFrameRate(30);
        mounted = files.Mount(SourceKind::DataFile, contenttest::FastDataFile().c_str(), nullptr, 0);
        SetFixedGlState();
        for (size_t i = 0; i < contents.size(); ++i) {
            scenes[i].Attach(&system);
            loaded[i] = scenes[i].Load(&files, contents[i].name.c_str());
            scenes[i].Precalc(&files);
        }
        texturesLoaded = system.textureCache.Load(&files);
    }
    ~World() {
        for (Scene& scene : scenes) scene.Destroy();
        system.textureCache.Release();
        files.Close();
    }

    GlOffscreen gl{640, 480};
    MessageBoxRecorder boxes;
    System system;
    FileSystem files{&system};
    const std::vector<content::SceneContent> contents = content::DemoScenes();
    Scene scenes[4];
    bool loaded[4] = {};
    bool mounted = false;
    bool texturesLoaded = false;
};

class DemoScenes : public testing::Test {
protected:
    static void SetUpTestSuite() { world = new World; }
    static void TearDownTestSuite() {
        delete world;
        world = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(world->gl.ok()) << world->gl.error();
        ASSERT_TRUE(world->mounted);
        ASSERT_EQ(world->contents.size(), 4u);
    }

    // The frame at `time`, drawn after the one at `previous` (by default the
    // one just before it, as the demo plays: a camera follows its target's
    // position of the previous frame).
    static PixelImage Frame(size_t index, float time) { return Frame(index, time, time - 1.0f); }
    static PixelImage Frame(size_t index, float time, float previous) {
        for (float t : {previous, time}) {
            SetFixedGlState();
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            world->scenes[index].Render(t);
        }
        PixelImage image = world->gl.ReadPixels();
        Keep(image, world->contents[index].name + "_" + std::to_string(static_cast<int>(time)));
        return image;
    }

    // Writes the frame when ROROZ_CONTENT_FRAMES names a directory.
    static void Keep(const PixelImage& image, const std::string& name) {
        const char* directory = std::getenv("ROROZ_CONTENT_FRAMES");
        if (!directory || !*directory) return;
        FIBITMAP* bitmap = FreeImage_Allocate(image.width, image.height, 24);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const Rgba p = image.At(x, y);
                RGBQUAD q{p.b, p.g, p.r, 0};
                FreeImage_SetPixelColor(bitmap, x, image.height - 1 - y, &q);
            }
        FreeImage_Save(FIF_PNG, bitmap, (std::filesystem::path(directory) / (name + ".png")).c_str(), 0);
        FreeImage_Unload(bitmap);
    }

    static World* world;
};

World* DemoScenes::world = nullptr;

double LitShare(const PixelImage& image) {
    size_t lit = 0;
    for (const Rgba& p : image.pixels) lit += (p.r + p.g + p.b > 40);
    return static_cast<double>(lit) / static_cast<double>(image.pixels.size());
}

double ChangedShare(const PixelImage& a, const PixelImage& b) {
    size_t changed = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        const Rgba p = a.pixels[i], q = b.pixels[i];
        changed += std::abs(p.r - q.r) > 24 || std::abs(p.g - q.g) > 24 || std::abs(p.b - q.b) > 24;
    }
    return static_cast<double>(changed) / static_cast<double>(a.pixels.size());
}

TEST_F(DemoScenes, LoadWithTheItemsTheyWereWrittenWith) {
    for (size_t i = 0; i < 4; ++i) {
        const Scene& scene = world->scenes[i];
        const content::SceneSummary& summary = world->contents[i].summary;
        SCOPED_TRACE(world->contents[i].name);
        EXPECT_TRUE(world->loaded[i]);
        EXPECT_GE(scene.cameraCount(), 1u);
        EXPECT_NE(scene.currentCamera, nullptr);
        EXPECT_EQ(scene.cameraCount(), static_cast<uint32_t>(summary.cameras));
        EXPECT_EQ(scene.lightCount(), static_cast<uint32_t>(summary.lights));
        EXPECT_EQ(scene.objectCount(), static_cast<uint32_t>(summary.objects()));
        int clones = 0, nulls = 0;
        for (uint32_t k = 0; k < scene.objectCount(); ++k) {
            const SceneObject* object = scene.objects[k];
            clones += object->itemName && object->itemName->rfind("Clone ID ", 0) == 0;
            nulls += (object->flags & Null) != 0;
        }
        EXPECT_EQ(clones, summary.clones);
        EXPECT_EQ(nulls, summary.nulls);
        for (const auto& link : summary.parents) {
            const SceneObject* child = scene.FindObjectWithId(link.child);
            ASSERT_NE(child, nullptr) << "object " << link.child;
            if (link.parent.kind == content::ParentRef::Kind::Light) {
                EXPECT_EQ(child->parentKind, LightItem);
                EXPECT_EQ(child->parent.light, scene.FindLight(static_cast<uint32_t>(link.parent.id)));
                EXPECT_NE(child->parent.light, nullptr);
            } else {
                EXPECT_EQ(child->parentKind, ObjectItem);
                EXPECT_EQ(child->parent.object, scene.FindObjectWithId(link.parent.id));
                EXPECT_NE(child->parent.object, nullptr);
            }
        }
        for (const auto& [cameraId, objectId] : summary.targets) {
            const Camera* camera = scene.FindCamera(static_cast<uint32_t>(cameraId));
            const SceneObject* target = scene.FindObjectWithId(objectId);
            ASSERT_TRUE(camera && target);
            EXPECT_EQ(camera->target, &target->position);
        }
        // Light slots stay on between scenes, so every scene drives the
        // same number of them.
        EXPECT_EQ(scene.lightCount(), 3u);
    }
    EXPECT_TRUE(world->boxes.boxes().empty());
}

TEST_F(DemoScenes, EveryTextureLayerHasItsPicture) {
    ASSERT_TRUE(world->texturesLoaded);
    int layers = 0, alphaSurfaces = 0;
    for (size_t i = 0; i < 4; ++i) {
        const Scene& scene = world->scenes[i];
        for (uint32_t s = 0; s < scene.surfaceCount(); ++s) {
            const Surface* surface = scene.surfaces[s];
            SCOPED_TRACE(world->contents[i].name + " " + surface->name.value_or("?"));
            for (uint32_t k = 0; k < surface->layerCount; ++k) {
                const TextureLayer* layer = surface->layers[k].get();
                ASSERT_NE(layer, nullptr);
                ASSERT_NE(layer->texture, nullptr) << "image " << layer->imageName.value_or("?") << " not found";
                EXPECT_FALSE(layer->imageName.has_value());
                EXPECT_GT(layer->texture->width, 0) << "picture not decoded";
                ++layers;
            }
            if (surface->layerCount == 2) {
                const Texture* colour = surface->layers[0]->texture;
                const Texture* opacity = surface->layers[1]->texture;
                EXPECT_TRUE(colour->combined && opacity->combined);
                EXPECT_EQ(colour->width, opacity->width);
                EXPECT_EQ(colour->height, opacity->height);
                ++alphaSurfaces;
            }
        }
    }
    EXPECT_GT(layers, 0);
    EXPECT_GT(alphaSurfaces, 0);
}

TEST_F(DemoScenes, TheThreeFeatureScenesUseWhatTheEngineDraws) {
    std::set<int> shapes, planarAxes;
    bool transparent = false, alphaMapped = false, linearFalloff = false, quadraticFalloff = false,
         directional = false, clone = false, parented = false, targeted = false;
    auto collect = [&](const Envelope* envelope) {
        if (!envelope) return;
        for (size_t k = 1; k < envelope->keys.size(); ++k) shapes.insert(envelope->keys[k].shape);
    };
    for (size_t i = 1; i < 4; ++i) {
        const Scene& scene = world->scenes[i];
        for (uint32_t k = 0; k < scene.objectCount(); ++k) {
            const SceneObject* object = scene.objects[k];
            for (const auto& channel : object->channels) collect(channel.get());
            clone |= object->itemName && object->itemName->rfind("Clone ID ", 0) == 0;
            parented |= object->parent.IsSet();
        }
        for (uint32_t k = 0; k < scene.cameraCount(); ++k) {
            for (const auto& channel : scene.cameras[k]->channels) collect(channel.get());
            targeted |= scene.cameras[k]->target != nullptr;
        }
        for (uint32_t k = 0; k < scene.lightCount(); ++k) {
            const Light* light = scene.lights[k];
            for (const auto& channel : light->channels) collect(channel.get());
            linearFalloff |= light->falloff == 1 && light->range > 0;
            quadraticFalloff |= (light->falloff == 2 || light->falloff == 3) && light->range > 0;
            directional |= light->lightType == Directional;
        }
        for (uint32_t k = 0; k < scene.surfaceCount(); ++k) {
            const Surface* surface = scene.surfaces[k];
            transparent |= surface->transparency > 0 || surface->transparencyEnvelope != nullptr;
            alphaMapped |= surface->layerCount == 2;
            for (uint32_t m = 0; m < surface->layerCount; ++m)
                if (surface->layers[m]->projection == Planar) planarAxes.insert(surface->layers[m]->axis);
        }
    }
    EXPECT_EQ(shapes, (std::set<int>{Hermite, Linear, Bezier1D, Tcb, Stepped, Bezier2D}));
    EXPECT_EQ(planarAxes, (std::set<int>{0, 1, 2}));
    EXPECT_TRUE(transparent);
    EXPECT_TRUE(alphaMapped);
    EXPECT_TRUE(linearFalloff);
    EXPECT_TRUE(quadraticFalloff);
    EXPECT_TRUE(directional);
    EXPECT_TRUE(clone);
    EXPECT_TRUE(parented);
    EXPECT_TRUE(targeted);
}

TEST_F(DemoScenes, StayWithinASoftwareRenderersBudget) {
    for (size_t i = 0; i < 4; ++i) {
        uint32_t faces = 0;
        for (uint32_t k = 0; k < world->scenes[i].objectCount(); ++k) {
            const SceneObject* object = world->scenes[i].objects[k];
            if (!(object->flags & Hidden)) faces += object->faceCount();
        }
        EXPECT_LE(faces, 4000u) << world->contents[i].name;
        EXPECT_GT(faces, 0u) << world->contents[i].name;
    }
}

TEST_F(DemoScenes, FramesShowSomethingAndMove) {
    const float lengths[4] = {content::kCubeLoopFrames, content::kSceneFrames, content::kSceneFrames,
                              content::kSceneFrames};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(world->contents[i].name);
        PixelImage previous;
        for (int step = 0; step <= 4; ++step) {
            const float time = lengths[i] * static_cast<float>(step) / 4.0f;
            const PixelImage image = Frame(i, time);
            EXPECT_GT(LitShare(image), 0.15) << "frame " << time << " is nearly black";
            if (step > 0) {
                EXPECT_GT(ChangedShare(previous, image), 0.05) << "nothing moved up to frame " << time;
            }
            previous = image;
        }
    }
}

TEST_F(DemoScenes, TheCubeSceneEndsWhereItBegins) {
    // The script restarts the cube scene every 200 engine frames. (Each
    // frame is drawn twice so that the camera's target is where it is now.)
    const float loop = static_cast<float>(content::kCubeLoopFrames);
    const PixelImage start = Frame(0, 0.0f, 0.0f);
    const PixelImage end = Frame(0, loop, loop);
    const PixelImage middle = Frame(0, loop / 2, loop / 2);
    EXPECT_LT(ChangedShare(start, end), 0.01);
    EXPECT_GT(ChangedShare(start, middle), 0.05);
}

}  // namespace
