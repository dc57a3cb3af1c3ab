// The four scenes loaded, precalculated and textured by the engine from the
// generated data file, then drawn offscreen as the demo draws them.
//
// Set ROROZ_CONTENT_FRAMES to a directory to keep the drawn frames as PNG
// pictures for a look.

#include <gtest/gtest.h>

#include <FreeImage.h>
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "actions/act_bamm.h"
#include "actions/act_cam.h"
#include "actions/act_fade.h"
#include "actions/act_mod.h"
#include "actions/act_mvol.h"
#include "actions/act_pip.h"
#include "actions/act_sfx.h"
#include "actions/act_sps.h"
#include "content/scenes.h"
#include "content_test_support.h"
#include "actions/music_channels.h"
#include "actions/particle_random.h"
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
    // With no GL context the constructor returns before anything is mounted or loaded, so the
    // flags keep their false defaults and SetUp stops the tests with the context's own error.
    // Otherwise the order is settings, data file, GL state, scenes, and last the textures.
    World() {
        if (!gl.ok()) return;
        System::SetDefaults(system.settings);
        // The size has to equal that of the offscreen context below, and the monitor test puts its
        // viewport back to the same 640 by 480.
        system.settings.width = 640;
        system.settings.height = 480;
        system.SetFrameRate(30);
        mounted = files.Mount(SourceKind::DataFile, contenttest::FastDataFile().c_str(), nullptr, 0);
        SetFixedGlState();
        // As a fresh run of the demo: a world loaded again in the same
        // process lays its particles out and numbers its modules the same way.
        particle_random::Reset();
        music_channels::Reset();
        for (size_t i = 0; i < contents.size(); ++i) {
            // A scene is attached to the system before it loads and precalculated only after
            // loading. The texture cache belongs to the system and is loaded once, after the last
            // scene, so a single pass serves the layers of all four.
            scenes[i].Attach(&system);
            loaded[i] = scenes[i].Load(&files, contents[i].name.c_str());
            scenes[i].Precalc(&files);
        }
        texturesLoaded = system.textureCache.Load(&files);
    }
    // Scenes go before the textures their layers point to, and the file system closes last. The GL
    // context still exists here, because members are destroyed only after this body has run.
    ~World() {
        for (Scene& scene : scenes) scene.Destroy();
        system.textureCache.Release();
        files.Close();
    }

    // Declared first, so it is built before the other members and destroyed after them. Moving it
    // down would let members that may need the context outlive it.
    GlOffscreen gl{640, 480};
    MessageBoxRecorder boxes;
    System system;
    // Takes the address of `system`, so it has to stay declared below it.
    FileSystem files{&system};
    // Holds what the generator says it wrote. The tests compare these summaries with the loaded
    // scenes, which share the same index.
    const std::vector<content::SceneContent> contents = content::DemoScenes();
    Scene scenes[4];
    bool loaded[4] = {};
    bool mounted = false;
    bool texturesLoaded = false;
};

// All tests of the suite share one World, and drawing changes it: the current camera, the deformed
// vertices and the textures rendered into carry over. A test should therefore draw the frames it
// depends on and not expect the scenes to be as freshly loaded.
class DemoScenes : public testing::Test {
protected:
    static void SetUpTestSuite() { world = new World; }
    static void TearDownTestSuite() {
        delete world;
        world = nullptr;
    }
    // A fatal failure here makes the test framework skip the test body, which is why the tests use
    // scene indices 0 to 3 without checking them. Whether scenes and textures loaded is left to
    // the tests about loading.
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
        // Both frames are cleared and drawn, but the pixels are read only after the second. The
        // first serves to bring the scene's state up to date: Frame(1, 200) draws 199 and then
        // 200. At time 0 the default previous frame is -1.
        for (float t : {previous, time}) {
            SetFixedGlState();
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            world->scenes[index].Render(t);
        }
        PixelImage image = world->gl.ReadPixels();
        // The time is cut to a whole number for the name, so 62.5 is kept as 62, and a later frame
        // of the same scene and number replaces the earlier picture.
        Keep(image, world->contents[index].name + "_" + std::to_string(static_cast<int>(time)));
        return image;
    }

    // Writes the frame when ROROZ_CONTENT_FRAMES names a directory.
    static void Keep(const PixelImage& image, const std::string& name) {
        const char* directory = std::getenv("ROROZ_CONTENT_FRAMES");
        // Unset and empty both mean that nothing is kept.
        if (!directory || !*directory) return;
        FIBITMAP* bitmap = FreeImage_Allocate(image.width, image.height, 24);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const Rgba p = image.At(x, y);
                // The initialiser lists blue, green and red in that order, followed by the
                // reserved byte, which a 24-bit picture does not store.
                RGBQUAD q{p.b, p.g, p.r, 0};
                // FreeImage counts rows from the bottom, so row 0 of a 480-row image goes to row
                // 479. Without the flip the picture would be kept upside down.
                FreeImage_SetPixelColor(bitmap, x, image.height - 1 - y, &q);
            }
        FreeImage_Save(FIF_PNG, bitmap, (std::filesystem::path(directory) / (name + ".png")).c_str(), 0);
        FreeImage_Unload(bitmap);
    }

    // Owned by the suite: created before its first test and deleted after its last, which releases
    // the GL resources at a known point and not during static destruction.
    static World* world;
};

World* DemoScenes::world = nullptr;

double LitShare(const PixelImage& image) {
    size_t lit = 0;
    // The three channels are added as ints, so the sum cannot wrap at 255. A pixel of 14, 14, 13
    // gives 41 and counts as lit, while 14, 13, 13 gives 40 and does not. The image must not be
    // empty, as its size is the divisor.
    for (const Rgba& p : image.pixels) lit += (p.r + p.g + p.b > 40);
    return static_cast<double>(lit) / static_cast<double>(image.pixels.size());
}

double ChangedShare(const PixelImage& a, const PixelImage& b) {
    size_t changed = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        const Rgba p = a.pixels[i], q = b.pixels[i];
        // A pixel counts once, however many channels differ. A difference of 25 in red alone is a
        // change, while 24 in all three channels is not, which keeps small rounding differences
        // out. Both images must have the same size, since `b` is read at the indices of `a`.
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
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. An object without a name adds nothing.
            clones += object->itemName && object->itemName->rfind("Clone ID ", 0) == 0;
            nulls += (object->flags & Null) != 0;
        }
        EXPECT_EQ(clones, summary.clones);
        EXPECT_EQ(nulls, summary.nulls);
        for (const auto& link : summary.parents) {
            const SceneObject* child = scene.FindObjectWithId(link.child);
            ASSERT_NE(child, nullptr) << "object " << link.child;
            // The parent is read as a light or as an object depending on its kind, so the kind is
            // checked along with the pointer.
            if (link.parent.kind == content::ParentRef::Kind::Light) {
                EXPECT_EQ(child->parentKind, LightItem);
                EXPECT_EQ(child->parent.light, scene.FindLight(static_cast<uint32_t>(link.parent.id)));
                // Needed beside the comparison above, which would also hold if the light were
                // missing and both sides were null.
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
            // The camera keeps the address of the object's position, not a copy, so it sees the
            // object move without being told. The object must therefore stay where it is in memory
            // as long as the camera uses it.
            EXPECT_EQ(camera->target, &target->position);
        }
        // Light slots stay on between scenes, so every scene drives the
        // same number of them.
        EXPECT_EQ(scene.lightCount(), 3u);
    }
    // The recorder is a member of the World, so a message raised during mounting, loading or
    // precalculation would still be in it here.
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
                // Stops at the first layer without a picture, because the lines below read through
                // the pointer. The image name is still there in that case and goes into the
                // message.
                ASSERT_NE(layer->texture, nullptr) << "image " << layer->imageName.value_or("?") << " not found";
                // A layer gives up its image name once the texture is linked, so a name left over
                // means that the link was not completed.
                EXPECT_FALSE(layer->imageName.has_value());
                EXPECT_GT(layer->texture->width, 0) << "picture not decoded";
                ++layers;
            }
            // Two layers stand for colour and opacity, in that order. Both must be marked as
            // combined and have the same size, so that a colour texel has its opacity at the same
            // place.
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

// Gathers what scenes 1 to 3 use between them and checks the union, so a feature may move from one
// scene to another without failing the test. Scene 0 is left out, and a feature found only there
// does not count.
TEST_F(DemoScenes, TheThreeFeatureScenesUseWhatTheEngineDraws) {
    std::set<int> shapes, planarAxes;
    bool transparent = false, alphaMapped = false, linearFalloff = false, quadraticFalloff = false,
         directional = false, clone = false, parented = false, targeted = false;
    auto collect = [&](const Envelope* envelope) {
        if (!envelope) return;
        // Starts at the second key: no span leads up to the first, so its shape is not counted as
        // used. An envelope with a single key adds nothing.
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
            // A falloff without a range is not counted. Values 2 and 3 both go to the quadratic
            // flag below.
            linearFalloff |= light->falloff == 1 && light->range > 0;
            quadraticFalloff |= (light->falloff == 2 || light->falloff == 3) && light->range > 0;
            directional |= light->lightType == Directional;
        }
        for (uint32_t k = 0; k < scene.surfaceCount(); ++k) {
            const Surface* surface = scene.surfaces[k];
            // Either a constant above zero or an envelope is enough, since an animated
            // transparency may have a constant of zero.
            transparent |= surface->transparency > 0 || surface->transparencyEnvelope != nullptr;
            alphaMapped |= surface->layerCount == 2;
            for (uint32_t m = 0; m < surface->layerCount; ++m)
                if (surface->layers[m]->projection == Planar) planarAxes.insert(surface->layers[m]->axis);
        }
    }
    // The sets are compared for equality, so the test fails on a shape that is missing and equally
    // on one that is not listed here.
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
            // Hidden objects, such as morph targets, are left out of the budget. Clones are
            // objects of their own in the list, so their faces add up.
            if (!(object->flags & Hidden)) faces += object->faceCount();
        }
        // Puts the count in the test report even when the limit holds, so growth towards it can be
        // followed.
        RecordProperty(world->contents[i].name + "_faces", static_cast<int>(faces));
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
            // Five evenly spaced times, both ends included: a loop of 200 frames is looked at on
            // 0, 50, 100, 150 and 200. A picture is compared with the one a quarter earlier, so
            // the cube scene's return to its start does not look like standing still.
            const float time = lengths[i] * static_cast<float>(step) / 4.0f;
            const PixelImage image = Frame(i, time);
            EXPECT_GT(LitShare(image), 0.15) << "frame " << time << " is nearly black";
            // On the first step `previous` is still empty, and a share of no pixels has no value.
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
    // The comparison of start and end would also pass for a scene that does not move at all. This
    // one rules that out.
    EXPECT_GT(ChangedShare(start, middle), 0.05);
}

// ------------------------------------------------------------ action items

// Scenes 1 to 3 (B1, B3, B5) and the phase each kind runs in.
const std::map<std::string, int>& KindPhases() {
    // Built on the first call and then shared. A kind missing from this table makes the lookup
    // with `at` throw, which fails the test that checks the phases.
    static const std::map<std::string, int> phases = {{"ACTCAM", 2},  {"ACTBAMM", 2}, {"ACTMOD", 1}, {"ACTSFX", 1},
                                                      {"ACTFADE", 2}, {"ACTPIP", 1},  {"ACTSPS", 2}, {"ACTMVOL", 1}};
    return phases;
}

// Gives null when no object has the id, when the object has no action, and when its action is of
// another type. Callers can thus cover all three with one check for null.
template <typename Item>
const Item* ItemOf(const Scene& scene, const content::SceneSummary::Action& action) {
    const SceneObject* owner = scene.FindObjectWithId(action.id);
    return owner ? dynamic_cast<const Item*>(owner->action) : nullptr;
}

// Every item of a kind in the three feature scenes, with its scene.
template <typename Item>
std::vector<std::pair<size_t, const Item*>> Items(const World& world, const std::string& kind) {
    // An item that was not found stays in the list as null, so the caller's loop fails on it and
    // does not silently pass it over. With no action of the kind the list is empty and a loop over
    // it checks nothing, so tests that depend on one assert that first or rely on the test that
    // counts the kinds.
    std::vector<std::pair<size_t, const Item*>> items;
    for (size_t i = 1; i < 4; ++i)
        for (const auto& action : world.contents[i].summary.actions)
            if (action.kind == kind) items.emplace_back(i, ItemOf<Item>(world.scenes[i], action));
    return items;
}

TEST_F(DemoScenes, TheFeatureScenesTogetherUseEveryActionItemAndTheCubeSceneNone) {
    std::map<std::string, int> uses;
    for (size_t i = 1; i < 4; ++i)
        for (const auto& action : world->contents[i].summary.actions) ++uses[action.kind];
    // Looking up a kind that no scene uses inserts it with a count of 0, so it is reported by
    // name.
    for (const auto& [kind, phase] : KindPhases()) EXPECT_GE(uses[kind], 1) << kind;
    EXPECT_GE(uses["ACTSFX"], 2);
    // The channel of every music-volume item is the one parsed last.
    EXPECT_EQ(uses["ACTMVOL"], 1);
    EXPECT_TRUE(world->contents[0].summary.actions.empty());
}

TEST_F(DemoScenes, ActionNullsCarryItemsOfTheirPhase) {
    for (size_t i = 0; i < 4; ++i) {
        const Scene& scene = world->scenes[i];
        int withItems = 0;
        for (uint32_t k = 0; k < scene.objectCount(); ++k) withItems += scene.objects[k]->action != nullptr;
        // Equal counts, together with the lookup by id below, show that no object carries an
        // action the summary does not list.
        EXPECT_EQ(withItems, static_cast<int>(world->contents[i].summary.actions.size())) << world->contents[i].name;
        for (const auto& action : world->contents[i].summary.actions) {
            SCOPED_TRACE(world->contents[i].name + ": " + action.kind + " " + action.arguments);
            const SceneObject* owner = scene.FindObjectWithId(action.id);
            ASSERT_NE(owner, nullptr);
            EXPECT_NE(owner->action, nullptr);
            EXPECT_TRUE(owner->flags & Null);
            EXPECT_EQ(owner->actionPhase, KindPhases().at(action.kind));
            // Nothing hangs on an action null: its scale drives the item.
            for (uint32_t k = 0; k < scene.objectCount(); ++k)
                EXPECT_NE(scene.objects[k]->parent.object, owner) << "object " << scene.objects[k]->id;
        }
    }
}

// Checks the links the items made while loading and precalculating. Nothing is drawn here, so a
// failure points at the data or the lookup and not at rendering.
TEST_F(DemoScenes, EveryItemFoundWhatItNames) {
    for (const auto& [scene, item] : Items<ActCam>(*world, "ACTCAM")) {
        ASSERT_NE(item, nullptr);
        // A cut needs a camera to go to besides the one it starts from.
        EXPECT_GE(world->scenes[scene].cameraCount(), 2u);
    }
    for (const auto& [scene, item] : Items<ActMod>(*world, "ACTMOD")) {
        ASSERT_NE(item, nullptr);
        EXPECT_NE(item->sound.music, 0u) << "module not loaded";
        EXPECT_GE(item->channelNumber, 1);
    }
    for (const auto& [scene, item] : Items<ActSfx>(*world, "ACTSFX")) {
        ASSERT_NE(item, nullptr);
        EXPECT_NE(item->sample, 0u) << "sample not loaded";
    }
    for (const auto& [scene, item] : Items<ActMvol>(*world, "ACTMVOL")) {
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(ActMvol::musicChannelIndex, 0) << "not the main music";
    }
    for (const auto& [scene, item] : Items<ActFade>(*world, "ACTFADE")) {
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(std::vector<int>({item->red, item->green, item->blue}), std::vector<int>({255, 255, 255}));
    }
    for (const auto& [scene, item] : Items<ActPip>(*world, "ACTPIP")) {
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->surface, nullptr) << "no such surface";
        EXPECT_LT(item->surface->transparency, 1.0f);
        ASSERT_NE(item->surface->layers[0], nullptr);
        EXPECT_NE(item->surface->layers[0]->texture, nullptr);
        EXPECT_TRUE(item->SizeFits());
        // Only the screen uses the picture it renders into.
        int users = 0;
        for (uint32_t k = 0; k < world->scenes[scene].surfaceCount(); ++k) {
            // Goes through all surfaces, including the item's own, so the expected count is 1 and
            // not 0. Empty layer slots are skipped before their texture is read.
            const Surface* other = world->scenes[scene].surfaces[k];
            for (const auto& layer : other->layers)
                users += layer && layer->texture == item->surface->layers[0]->texture;
        }
        EXPECT_EQ(users, 1);
    }
    for (const auto& [scene, item] : Items<ActBamm>(*world, "ACTBAMM")) {
        ASSERT_NE(item, nullptr);
        ASSERT_GT(item->frameCount, 0);
        ASSERT_EQ(item->colorFrames.size(), static_cast<size_t>(item->frameCount));
        // The frames of the burst are checked singly, because one missing picture would otherwise
        // show only as a gap at that moment of the animation. The layer count is asserted first,
        // since layer 1 is read right after it.
        for (int32_t f = 0; f < item->frameCount; ++f) {
            const Surface* surface = item->colorFrames[static_cast<size_t>(f)].surface;
            ASSERT_NE(surface, nullptr);
            ASSERT_EQ(surface->layerCount, 2u);
            const Texture* colour = surface->layers[0]->texture;
            const Texture* alpha = surface->layers[1]->texture;
            ASSERT_TRUE(colour && alpha) << item->colorFrames[static_cast<size_t>(f)].name;
            EXPECT_GT(colour->width, 0) << item->colorFrames[static_cast<size_t>(f)].name << " not decoded";
            EXPECT_EQ(colour->width, alpha->width);
            EXPECT_EQ(colour->height, alpha->height);
        }
    }
    for (const auto& [scene, item] : Items<ActSps>(*world, "ACTSPS")) {
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->particleScene, nullptr) << "particle scene not loaded";
        EXPECT_GE(item->particleScene->lastFrame, 1.0f);
        EXPECT_GT(item->particleScene->objectCount(), 0u);
        EXPECT_EQ(item->particles.size(), static_cast<size_t>(item->particleCount));
        EXPECT_GT(item->particleCount, 0);
        EXPECT_LT(item->startFrame, item->endFrame);
        EXPECT_LE(item->endFrame, content::kSceneFrames);
    }
}

TEST_F(DemoScenes, ParticleSwarmsStayWithinBudgetAndNeverReachTheirLimits) {
    const auto swarms = Items<ActSps>(*world, "ACTSPS");
    ASSERT_FALSE(swarms.empty());
    for (const auto& [scene, item] : swarms) {
        ASSERT_TRUE(item && item->particleScene);
        uint32_t triangles = 0;
        for (uint32_t k = 0; k < item->particleScene->objectCount(); ++k) {
            const SceneObject* object = item->particleScene->objects[k];
            if (!(object->flags & Hidden)) triangles += object->faceCount();
        }
        EXPECT_GT(triangles, 0u);
        // Each particle is counted as a full copy of the visible faces: 10 faces and 2000
        // particles come to 20000, which is just allowed. The factors are widened to 64 bits
        // first, so a huge count cannot wrap round to a small product.
        EXPECT_LE(static_cast<uint64_t>(triangles) * static_cast<uint64_t>(item->particleCount), 20000u);
        // A particle that reached a limit would stay there for the rest of
        // the run, and a frame would depend on the frames drawn before it.
        const float kMax = 2.0f * static_cast<float>(item->endFrame - item->startFrame) / static_cast<float>(item->endFrame);
        for (const ActSps::Particle& p : item->particles) {
            // The farthest a particle can get on each axis. Taking absolute values covers both
            // directions and the case where offset and velocity point the same way. With an offset
            // of 10, a velocity of 0.001 and a factor of 1.5 the reach is 10 + 0.001 * 1.5 * 7000
            // = 20.5.
            const float reach[3] = {std::fabs(p.offset.x) + std::fabs(p.velocity.x) * kMax * 7000.0f,
                                    std::fabs(p.offset.y) + std::fabs(p.velocity.y) * kMax * 7000.0f,
                                    std::fabs(p.offset.z) + std::fabs(p.velocity.z) * kMax * 7000.0f};
            EXPECT_LT(reach[0], item->limit.x);
            EXPECT_LT(reach[1], item->limit.y);
            EXPECT_LT(reach[2], item->limit.z);
        }
    }
}

TEST_F(DemoScenes, MorphingObjectsBlendIntoTargetsOfTheirShape) {
    int morphs = 0;
    for (size_t i = 1; i < 4; ++i) {
        const Scene& scene = world->scenes[i];
        for (const auto& [objectId, targetId] : world->contents[i].summary.morphs) {
            ++morphs;
            const SceneObject* object = scene.FindObjectWithId(objectId);
            const SceneObject* target = scene.FindObjectWithId(targetId);
            ASSERT_TRUE(object && target);
            EXPECT_EQ(object->morphTarget, target);
            // Vertices are blended pairwise by index, so both shapes need the same number, and the
            // loop below reads the target at the object's indices.
            EXPECT_EQ(object->vertexCount(), target->vertexCount());
            EXPECT_TRUE(target->flags & Hidden) << "the target is drawn itself";
            EXPECT_TRUE(object->flags & Animated);
            ASSERT_NE(object->channels[MorphAmountChannel], nullptr);
            // The amount swings between the two shapes within the scene.
            float low = 1e9f, high = -1e9f;
            // Samples the envelope on whole frames. The tolerances below allow for a curve that
            // comes close to 0 and 1 without hitting them on a sampled frame.
            for (int t = 0; t <= content::kSceneFrames; ++t) {
                const float amount = object->channels[MorphAmountChannel]->Evaluate(static_cast<float>(t));
                low = std::min(low, amount);
                high = std::max(high, amount);
            }
            EXPECT_LE(low, 0.05f);
            EXPECT_GE(high, 0.95f);
            // Where the amount is 1 the object takes its target's points.
            float full = -1.0f;
            // Stops at the first frame with the full amount. If there is none, `full` keeps -1 and
            // the assertion below ends the test before a frame is drawn.
            for (int t = 0; t <= content::kSceneFrames && full < 0; ++t)
                if (object->channels[MorphAmountChannel]->Evaluate(static_cast<float>(t)) >= 0.999f) full = static_cast<float>(t);
            ASSERT_GE(full, 0.0f);
            // Read again because the search accepts anything from 0.999 up. The expected points
            // use the real amount, so the tight tolerance holds even when it is not exactly 1.
            const float amount = object->channels[MorphAmountChannel]->Evaluate(full);
            // The picture is not needed. Drawing is what fills the deformed vertices that are
            // compared below.
            Frame(i, full);
            float worst = 0.0f;
            for (int32_t v = 0; v < object->vertexCount(); ++v) {
                const Vec3 a = object->vertices[static_cast<size_t>(v)].position;
                const Vec3 b = target->vertices[static_cast<size_t>(v)].position;
                const Vec3 d = object->deformedVertices[static_cast<size_t>(v)].position;
                // Linear blend per axis: from 2 towards 6 with an amount of 0.5 gives 4.
                const Vec3 expected{a.x + (b.x - a.x) * amount, a.y + (b.y - a.y) * amount, a.z + (b.z - a.z) * amount};
                worst = std::max({worst, std::fabs(d.x - expected.x), std::fabs(d.y - expected.y), std::fabs(d.z - expected.z)});
            }
            EXPECT_LT(worst, 1e-4f);
        }
    }
    EXPECT_GE(morphs, 1);
}

TEST_F(DemoScenes, PointCacheObjectsFollowTheirCache) {
    int caches = 0;
    for (size_t i = 1; i < 4; ++i) {
        const Scene& scene = world->scenes[i];
        for (const auto& cache : world->contents[i].summary.caches) {
            ++caches;
            SCOPED_TRACE(cache.cache.file);
            const SceneObject* object = scene.FindObjectWithId(cache.id);
            ASSERT_NE(object, nullptr);
            ASSERT_NE(object->mdd, nullptr);
            const MddCache& mdd = *object->mdd;
            EXPECT_STREQ(mdd.fileName, cache.cache.file.c_str());
            EXPECT_EQ(mdd.startFrame, cache.cache.startFrame);
            EXPECT_EQ(mdd.pointCount, object->vertexCount());
            // These two bounds come before the choice of a sample: with them the index below lies
            // within the cache and samples have a real distance in frames.
            ASSERT_GE(mdd.framesPerSample, 1);
            ASSERT_GE(mdd.sampleCount, 2);
            EXPECT_GE(mdd.startFrame + mdd.lengthFrames, content::kSceneFrames) << "the cache ends before the scene";
            EXPECT_TRUE(object->flags & Animated);
            // On a sample's frame the points are that sample's positions.
            const int sample = mdd.sampleCount / 3;
            Frame(i, static_cast<float>(mdd.startFrame + sample * mdd.framesPerSample));
            float worst = 0.0f;
            for (int32_t v = 0; v < object->vertexCount(); ++v) {
                // Samples lie one after another, with three floats per point. For sample 10 of a
                // 100-point cache, point 2 starts at (10 * 100 + 2) * 3 = 3006.
                const float* p = &mdd.samples[(static_cast<size_t>(sample) * static_cast<size_t>(mdd.pointCount) + static_cast<size_t>(v)) * 3];
                const Vec3 d = object->deformedVertices[static_cast<size_t>(v)].position;
                worst = std::max({worst, std::fabs(d.x - p[0]), std::fabs(d.y - p[1]), std::fabs(d.z - p[2])});
            }
            EXPECT_LT(worst, 1e-5f);
        }
    }
    EXPECT_GE(caches, 1);
}

TEST_F(DemoScenes, TheCameraCutHappensOnceAndSticks) {
    for (const auto& [scene, item] : Items<ActCam>(*world, "ACTCAM")) {
        ASSERT_NE(item, nullptr);
        const Scene& s = world->scenes[scene];
        // The item picks the camera that renders the following frame.
        std::vector<int> chosen;
        for (int t = 0; t <= content::kSceneFrames; t += 15) {
            Frame(scene, static_cast<float>(t));
            // Records the camera as a number: 1 for the first, 2 for the second, 0 for any other.
            chosen.push_back(s.currentCamera == s.cameras[0] ? 1 : s.currentCamera == s.cameras[1] ? 2 : 0);
        }
        // An earlier test may have left the second camera chosen, so this also checks that drawing
        // the start selects the first one again.
        EXPECT_EQ(chosen.front(), 1);
        EXPECT_EQ(chosen.back(), 2);
        // Sorted means a single change: 1, 1, 2, 2 passes and 1, 2, 1 fails. A 0 after the first
        // entry fails as well.
        EXPECT_TRUE(std::is_sorted(chosen.begin(), chosen.end())) << "the cut goes back";
    }
}

// Pixels within 12 of a colour in every channel.
size_t CountNear(const PixelImage& image, Rgba colour) {
    size_t count = 0;
    // Alpha is not compared. For a wanted value of 255, 243 still matches and 242 does not.
    for (const Rgba& p : image.pixels)
        count += std::abs(p.r - colour.r) <= 12 && std::abs(p.g - colour.g) <= 12 && std::abs(p.b - colour.b) <= 12;
    return count;
}

TEST_F(DemoScenes, TheFadeCoversTheFrameAtItsPeakAndIsGoneAtTheEnd) {
    const auto fades = Items<ActFade>(*world, "ACTFADE");
    ASSERT_FALSE(fades.empty());
    for (const auto& [scene, item] : fades) {
        const content::SceneSummary::Action* action = world->contents[scene].summary.FindAction("ACTFADE");
        const SceneObject* owner = world->scenes[scene].FindObjectWithId(action->id);
        // The fade takes its opacity from the X position of the null that carries it, so this
        // envelope tells which frames to look at.
        const Envelope* opacity = owner->channels[PositionX].get();
        ASSERT_NE(opacity, nullptr);
        int peak = -1;
        // Finds the first whole frame that is fully opaque. The peak stays -1 if the envelope
        // reaches 1 only between frames, and the test then stops.
        for (int t = 0; t <= content::kSceneFrames && peak < 0; ++t)
            if (opacity->Evaluate(static_cast<float>(t)) >= 1.0f) peak = t;
        ASSERT_GE(peak, 0) << "never opaque";
        const PixelImage white = Frame(scene, static_cast<float>(peak));
        // Holds for the entire frame, so the fade has to reach the edges and lie over whatever was
        // drawn before it.
        EXPECT_EQ(CountNear(white, {255, 255, 255, 255}), white.pixels.size());
        // The last frame must leave the credits' state alone: nothing drawn.
        EXPECT_EQ(opacity->Evaluate(static_cast<float>(content::kSceneFrames)), 0.0f);
        EXPECT_EQ(opacity->Evaluate(0.0f), 0.0f);
    }
}

TEST_F(DemoScenes, TheMonitorShowsTheSecondCamerasView) {
    const auto pips = Items<ActPip>(*world, "ACTPIP");
    ASSERT_FALSE(pips.empty());
    for (const auto& [scene, item] : pips) {
        ASSERT_TRUE(item && item->surface && item->surface->layers[0] && item->surface->layers[0]->texture);
        const float time = 200.0f;
        // Draws the scene with the item at work, which leaves the second camera's view in the
        // texture read back below.
        Frame(scene, time);
        const int size = item->size;
        // Sized for the whole texture and not for the square in use, because glGetTexImage returns
        // the complete level.
        std::vector<uint8_t> texture(static_cast<size_t>(item->surface->layers[0]->texture->width) *
                                     static_cast<size_t>(item->surface->layers[0]->texture->height) * 4);
        glBindTexture(GL_TEXTURE_2D, item->surface->layers[0]->texture->glName);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texture.data());
        // The same view drawn again into the same square.
        SetFixedGlState();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glViewport(0, ActPip::kBottom, size, size);
        world->scenes[scene].RenderFromCamera(time, world->scenes[scene].cameras[1]);
        std::vector<uint8_t> view(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, ActPip::kBottom, size, size, GL_RGBA, GL_UNSIGNED_BYTE, view.data());
        // Back to the full frame. The viewport is GL state that outlasts this test, and a later
        // one could otherwise draw into the small square.
        glViewport(0, 0, 640, 480);
        const int width = item->surface->layers[0]->texture->width;
        size_t off = 0, lit = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                for (int c = 0; c < 3; ++c) {
                    // The two buffers have different row lengths: the texture's rows are as wide
                    // as the texture, the view's as wide as the square. With a width of 512 and a
                    // size of 256, the second row starts at byte 2048 here and at byte 1024 in the
                    // view.
                    const int a = texture[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4 + static_cast<size_t>(c)];
                    const int b = view[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4 + static_cast<size_t>(c)];
                    off += std::abs(a - b) > 8;
                    lit += b > 40;
                }
        // The counters count channel values, three per pixel, so the limits are one percent and
        // ten percent of those. For a size of 256 that is 1966 and 19660. The second check matters
        // because two black pictures would agree as well.
        EXPECT_LT(off, static_cast<size_t>(size * size * 3 / 100)) << "the screen's texture is not the second camera's view";
        EXPECT_GT(lit, static_cast<size_t>(size * size * 3 / 10)) << "the second camera sees nearly nothing";
    }
}

TEST_F(DemoScenes, TheBurstAndTheSwarmShowOnTheirFrames) {
    // The burst: hot colours around the landing, drawn frame by frame from
    // before the trigger, as the demo plays.
    for (const auto& [scene, item] : Items<ActBamm>(*world, "ACTBAMM")) {
        ASSERT_NE(item, nullptr);
        const content::SceneSummary::Action* action = world->contents[scene].summary.FindAction("ACTBAMM");
        // The burst is triggered by the Z scale of its null: the first whole frame below 1 counts
        // as the start.
        const Envelope* trigger = world->scenes[scene].FindObjectWithId(action->id)->channels[ScaleZ].get();
        ASSERT_NE(trigger, nullptr);
        int start = -1;
        for (int t = 0; t <= content::kSceneFrames && start < 0; ++t)
            if (trigger->Evaluate(static_cast<float>(t)) < 1.0f) start = t;
        // The run below begins 12 frames before the trigger, and this keeps it from going below
        // frame 0.
        ASSERT_GE(start, 12);
        // White and magenta light up; the letters' lit colours stay darker.
        auto bright = [](const PixelImage& image) {
            size_t count = 0;
            // Magenta at full strength adds up to 510 and white to 765, so both pass. A pure red
            // of 255 fails on the sum, and a bright cyan fails on its red channel.
            for (const Rgba& p : image.pixels) count += p.r > 200 && p.r + p.g + p.b > 450;
            return count;
        };
        size_t before = 0, during = 0;
        // For a trigger at frame 100 this draws 88 to 102, takes the count before from 99 and the
        // one during the burst from 102. The frames in between are needed so that the item sees
        // its trigger change in the course of play.
        for (int t = start - 12; t <= start + 2; ++t) {
            const PixelImage image = Frame(scene, static_cast<float>(t));
            const size_t hot = bright(image);
            if (t == start - 1) before = hot;
            if (t == start + 2) during = hot;
        }
        // The rise is what counts, so bright parts of the scene itself do not matter. In a 640 by
        // 480 frame 2000 pixels are about 0.65 percent.
        EXPECT_GT(during, before + 2000) << "no burst at frame " << start + 2;
    }
    // The swarm: the moths' wing colour appears once it has started.
    for (const auto& [scene, item] : Items<ActSps>(*world, "ACTSPS")) {
        ASSERT_NE(item, nullptr);
        const Rgba wing{255, 158, 51, 255};
        // Other things in the scene may come close to the wing colour, so a frame from before the
        // swarm starts serves as the baseline for the later count.
        const size_t early = CountNear(Frame(scene, static_cast<float>(item->startFrame - 5)), wing);
        const size_t later = CountNear(Frame(scene, static_cast<float>(item->startFrame + 130)), wing);
        EXPECT_GT(later, early + 300);
    }
}

}  // namespace
