// The items that switch or sound without drawing: camera switch, module
// switch, music volume, sound effect. The sound items are heard through the
// library mixed into memory.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "actions/act_cam.h"
#include "actions/act_mod.h"
#include "actions/act_mvol.h"
#include "actions/act_sfx.h"
#include "scene/action_item.h"
#include "actions/music_channels.h"
#include "gl_offscreen.h"
#include "sound/mixer.h"
#include "sound/sound_library.h"
#include "sound_fixtures.h"
#include "tests/lws/lws_test_support.h"
#include "tests/support/constant_envelope.h"

namespace {

using namespace std::chrono_literals;

// An item made from its kind word and parameters, ended as a scene ends it.
struct ItemDeleter {
    void operator()(ActionItem* item) const { DestroyActionItem(item); }
};
using Item = std::unique_ptr<ActionItem, ItemDeleter>;

// Gives a borrowed pointer for reading an item's own fields; the Item keeps ownership. The cast
// yields null when the factory made another kind of item.
template <typename T>
T* As(const Item& item) {
    return dynamic_cast<T*>(item.get());
}

// Holds one hidden null object as owner. Tests write its scale directly, where a running scene
// would take it from channels, and call Render on the item by hand.
class ControlItems : public LwsTest {
protected:
    ControlItems() {
        owner = scene.AddObject();
        owner->flags |= Hidden | Null;
        owner->scale.Set(1, 1, 1);
    }

    // Arguments are passed as they follow the kind word, leading space included. An item comes
    // back even when its parameters name nothing usable, so the tests can look at its state.
    Item Make(const char* word, const char* arguments) {
        return Item(CreateActionItem(word, arguments, &fileSystem, &scene));
    }

    SceneObject* owner;
};

// ------------------------------------------------------------ camera switch

TEST_F(ControlItems, CameraSwitchPicksTheCameraNumberedByTheTruncatedXScale) {
    // With three cameras and the middle one as start, a kept camera can't be confused with a
    // switch to the first or the last.
    for (int i = 0; i < 3; ++i) scene.AddCamera();
    struct Case {
        float scaleX;
        int expected;  // camera index afterwards; the start is camera 1
    };
    // The truncated scale counts cameras from 1: 1.7 becomes 1 and picks index 0, 3.99 becomes 3
    // and picks index 2. 4.0 would be index 3, which three cameras don't have.
    const Case cases[] = {
        {0.0f, 1},  {0.99f, 1}, {-1.0f, 1},  // below 1: keeps the current camera
        {1.0f, 0},  {1.7f, 0},  {2.9f, 1}, {3.0f, 2}, {3.99f, 2},
        {4.0f, 1},  {250.0f, 1},              // above the camera count: keeps it
        {NAN, 1},   {INFINITY, 1}, {-INFINITY, 1},
        {-2147483648.0f, 1}, {-3e9f, 1},  // truncate to the int minimum
    };
    for (const Case& c : cases) {
        // A fresh item per case keeps cameraIndex from carrying over from the case before.
        Item item = Make("ACTCAM", "");
        scene.currentCamera = scene.cameras[1];
        owner->scale.x = c.scaleX;
        item->Render(owner, 0.0f);
        EXPECT_EQ(scene.currentCamera, scene.cameras[static_cast<uint32_t>(c.expected)]) << "scale.x " << c.scaleX;
        // An expected 1 can mean a kept camera as well as a switch to the second one, so the index
        // is compared just where a switch must have happened.
        if (c.expected != 1) {
            EXPECT_EQ(As<ActCam>(item)->cameraIndex, c.expected) << "scale.x " << c.scaleX;
        }
    }
}

// The switch runs after the frame is drawn, so the frame that triggers it
// still shows the old camera.
TEST(CameraSwitchFrames, TheNewCameraRendersFromTheNextFrameOn) {
    // Declared first, so the context exists before any GL call and is destroyed after the scene
    // and the system.
    GlOffscreen gl(32, 32);
    ASSERT_TRUE(gl.ok()) << gl.error();
    System system;
    System::SetDefaults(system.settings);
    system.settings.width = 32;
    system.settings.height = 32;
    system.SetFrameRate(30);
    Scene scene;
    scene.Attach(&system);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);

    // Two unlit squares far apart, red at x = 0 and blue at x = 100, each
    // with a camera in front of it.
    const float colours[2][3] = {{1, 0, 0}, {0, 0, 1}};
    for (int i = 0; i < 2; ++i) {
        Surface* surface = scene.AddSurface();
        std::copy(colours[i], colours[i] + 3, surface->color);
        surface->diffuse = 1;
        SceneObject* square = scene.AddObject();
        square->flags |= Unlit;
        const float x = 100.0f * static_cast<float>(i);
        const Vec3 corners[4] = {{x - 2, -2, 0}, {x + 2, -2, 0}, {x + 2, 2, 0}, {x - 2, 2, 0}};
        for (const Vec3& corner : corners) square->vertices.push_back(Vertex{corner, {}, 0, 0});
        // Both triangles run clockwise as seen from z = -5 with x to the right. Face culling is
        // on, so the winding decides whether the camera sees the square.
        for (auto tri : {std::array<int, 3>{0, 3, 2}, std::array<int, 3>{0, 2, 1}}) {
            Face face;
            std::copy(tri.begin(), tri.end(), face.index);
            face.surface = surface;
            square->faces.push_back(face);
        }
        // The object itself stays at the origin with scale 1; the offset of 100 is already in the
        // corner coordinates and must not be added again here.
        const float place[9] = {0, 0, 0, 0, 0, 0, 1, 1, 1};
        for (int k = 0; k < 9; ++k) square->channels[static_cast<size_t>(k)] = Constant(place[k]);
        Camera* camera = scene.AddCamera();
        camera->SetupViewport(&system);
        const float view[6] = {x, 0, -5, 0, 0, 0};
        for (int k = 0; k < 6; ++k) camera->channels[static_cast<size_t>(k)] = Constant(view[k]);
    }
    SceneObject* null = scene.AddObject();
    null->flags |= Hidden | Null;
    null->scale.Set(2, 1, 1);  // the second camera
    null->action = CreateActionItem("ACTCAM", "", nullptr, &scene);
    // CreateActionItem hands back just the item, so the phase belonging to its word has to be set
    // beside it.
    null->actionPhase = ActionPhase("ACTCAM");
    // Comes after the squares, cameras and item are in the scene and before the first Render.
    scene.Precalc(nullptr);

    auto frame = [&](float time) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene.Render(time);
        // Pixel (16, 16) is the middle of the 32 x 32 picture, where the square in front of the
        // active camera lies.
        return gl.ReadPixels().At(16, 16);
    };
    EXPECT_EQ(frame(0), (Rgba{255, 0, 0, 255})) << "the frame that switches still shows the first camera";
    // The switch has already happened by the end of the first frame, although the picture just
    // read came from the other camera.
    EXPECT_EQ(scene.currentCamera, scene.cameras[1]);
    EXPECT_EQ(frame(1), (Rgba{0, 0, 255, 255}));
}

// ------------------------------------------------------------ sound items

class SoundItems : public ControlItems {
protected:
    static constexpr uint32_t Rate = 44100;

    void SetUp() override {
        // The channel table outlives a single test, and item numbers are handed out from it, so
        // each test starts from an emptied one.
        music_channels::Reset();
        mixer.SetFrequency(Rate);
        mixer.SetRunning(true);
        // Sound advances as Peak pulls frames from the mixer, which makes playing time a matter of
        // frame counts and not of the clock.
        mixer.Add(&snd::LibrarySource());
        soundtest::TestModule module;
        // Eight orders leave room for the test that starts at order 3.
        module.orders = 8;
        Put("song.mod", soundtest::WriteTestModule(module));
        Put("beep.wav", soundtest::WriteWav16(soundtest::Sine(440, 0.8, 2.0, Rate, 1), Rate, 1));
        // A file that exists but can't be decoded, as opposed to a name that isn't there.
        Put("noise.txt", std::string("not a sound at all"));
        Mount();
    }
    // Tests register the address of a local variable as the main music; the table has to drop it
    // before another test looks there.
    void TearDown() override { music_channels::Reset(); }

    // Peak of the second half of `frames` rendered frames: volume changes
    // have settled by then.
    float Peak(int frames = 8820) {
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        for (int done = 0; done < frames; done += 441) mixer.Render(out.data() + 2 * done, std::min(441, frames - done));
        float peak = 0;
        for (size_t i = out.size() / 2; i < out.size(); ++i) peak = std::max(peak, std::fabs(out[i]));
        return peak;
    }

    snd::Mixer mixer;
};

TEST_F(SoundItems, ModuleSwitchPlaysAtAbsoluteXScaleTimes40) {
    Item item = Make("ACTMOD", " song.mod 0 0 0");
    auto* mod = As<ActMod>(item);
    ASSERT_NE(mod->sound.music, 0u);
    EXPECT_EQ(mod->playing, 0u);
    EXPECT_EQ(Peak(), 0.0f) << "nothing sounds before the scene's first frame";

    owner->scale.x = -2.5f;  // |-2.5| x 40 = 100
    item->Render(owner, 0);
    EXPECT_EQ(mod->playing, 1u);
    EXPECT_FLOAT_EQ(mod->lastVolume, 2.5f);
    const float loud = Peak();
    // Guards the division below: a silent module would make the ratio meaningless.
    ASSERT_GT(loud, 0.05f);

    owner->scale.x = 1.0f;  // 40
    item->Render(owner, 1);
    const float quiet = Peak();
    // 40 / 100 = 0.4. The two peaks come from different places in the song, hence the tolerance.
    EXPECT_NEAR(quiet / loud, 0.4f, 0.04f);
}

TEST_F(SoundItems, ModuleSwitchStartsOnceAtItsOrder) {
    Item item = Make("ACTMOD", " song.mod 3 0 0");
    ASSERT_EQ(As<ActMod>(item)->startOrder, 3);
    item->Render(owner, 0);
    Peak(4410);
    // The position carries the order in its low 16 bits and the row in its high 16 bits.
    const uint32_t heard = snd::ChannelGetPosition(As<ActMod>(item)->sound.music);
    EXPECT_EQ(heard & 0xFFFF, 3u);
    for (int frame = 1; frame < 5; ++frame) item->Render(owner, static_cast<float>(frame));
    Peak(22050);
    const uint32_t later = snd::ChannelGetPosition(As<ActMod>(item)->sound.music);
    // Flattens order and row into one rising count at 64 rows an order: order 3, row 5 gives 3 *
    // 64 + 5 = 197.
    const uint32_t rowsThen = (heard & 0xFFFF) * 64 + (heard >> 16);
    const uint32_t rowsLater = (later & 0xFFFF) * 64 + (later >> 16);
    EXPECT_GT(rowsLater, rowsThen) << "later frames do not start the module again";
}

TEST_F(SoundItems, ModuleSwitchWithoutAModuleIsSilentAndHarmless) {
    // The one playable module comes last, so the silence checked for the others can't be disturbed
    // by it.
    for (const char* arguments : {" missing.mod 0 0 0", " noise.txt 0 0 0", "", " song.mod"}) {
        Item item = Make("ACTMOD", arguments);
        owner->scale.x = 2.0f;
        item->Render(owner, 0);
        item->Render(owner, 1);
        if (std::string(arguments) == " song.mod") {
            EXPECT_NE(As<ActMod>(item)->sound.music, 0u) << "the order numbers are optional";
        } else {
            EXPECT_EQ(As<ActMod>(item)->sound.music, 0u) << arguments;
            EXPECT_EQ(Peak(), 0.0f) << arguments;
        }
    }
}

TEST_F(SoundItems, ModulesAreNumberedInParseOrderAndLeaveWithTheirItem) {
    uint32_t mainMusic = 0;
    music_channels::SetMain(&mainMusic);
    Item first = Make("ACTMOD", " song.mod 0 0 0");
    Item second = Make("ACTMOD", " missing.mod 0 0 0");  // numbered all the same
    EXPECT_EQ(As<ActMod>(first)->channelNumber, 1);
    EXPECT_EQ(As<ActMod>(second)->channelNumber, 2);
    EXPECT_EQ(music_channels::Find(0), &mainMusic);
    // The table holds the address of the item's handle, not a copy of the handle.
    EXPECT_EQ(music_channels::Find(1), &As<ActMod>(first)->sound.music);
    first.reset();
    // The freed slot stays empty: the second item keeps number 2 and does not move up.
    EXPECT_EQ(music_channels::Find(1), nullptr);
    EXPECT_EQ(music_channels::Find(-1), nullptr);
    // Valid numbers run from 0 to kSlots - 1; both neighbours of that range give null.
    EXPECT_EQ(music_channels::Find(music_channels::kSlots), nullptr);
}

// Every volume item acts on the channel the last parsed one named.
TEST_F(SoundItems, MusicVolumeActsOnTheChannelOfTheLastParsedItem) {
    SoundSystem main;
    main.Load(fileSystem.Open("song.mod"));
    ASSERT_NE(main.music, 0u);
    music_channels::SetMain(&main.music);
    main.Play(0, 0, true);
    // Volume 100 is the reference level, the same that an item reaches with scale 2.5 x 40.
    snd::ChannelSetAttributes(main.music, 0, 100, snd::kPanUnchanged);
    const float full = Peak();
    ASSERT_GT(full, 0.05f);

    Item first = Make("ACTMVOL", " 7");  // an empty number
    Item second = Make("ACTMVOL", " 0");  // decides for both: the main music
    // The index is static and the later parse overwrote the 7, so the first item also drives the
    // main music below.
    EXPECT_EQ(ActMvol::musicChannelIndex, 0);
    owner->scale.x = 0.5f;  // 20
    first->Render(owner, 0);
    // 0.5 x 40 = 20, a fifth of the reference 100.
    EXPECT_NEAR(Peak() / full, 0.2f, 0.03f);
    owner->scale.x = 2.5f;
    second->Render(owner, 1);
    EXPECT_NEAR(Peak() / full, 1.0f, 0.05f);
    EXPECT_FLOAT_EQ(As<ActMvol>(second)->lastVolume, 2.5f);

    // A number outside the table or without a channel does nothing.
    for (const char* number : {" 7", " 99999", " -3"}) {
        Item other = Make("ACTMVOL", number);
        // Zero is the telling value: if the number reached the main music after all, it would fall
        // silent and the ratio would drop from 1 to 0. The item still records the volume it was
        // given.
        owner->scale.x = 0.0f;
        other->Render(owner, 2);
        EXPECT_NEAR(Peak() / full, 1.0f, 0.05f) << number;
        EXPECT_FLOAT_EQ(As<ActMvol>(other)->lastVolume, 0.0f);
    }
    main.Free();
}

TEST_F(SoundItems, SoundEffectSoundsAtYScaleMinusOneAndRearmsAboveIt) {
    Item item = Make("ACTSFX", " beep.wav");
    auto* sfx = As<ActSfx>(item);
    ASSERT_NE(sfx->sample, 0u);
    owner->scale.x = 2.0f;  // 100

    struct Step {
        float scaleY;
        uint32_t playing;
        bool sounds;
    };
    // One item runs through these steps in order, so each outcome depends on the state left by the
    // one before: started at -1, still playing at -3, cut at -0.999, started again at -1.5.
    const Step steps[] = {
        {1.0f, 0, false},    {-0.999f, 0, false}, {-1.0f, 1, true},  // exactly -1 triggers
        {-3.0f, 1, true},    {-0.999f, 0, false},                    // above -1: cut off and re-armed
        {-1.5f, 1, true},
    };
    float loud = 0;
    for (const Step& step : steps) {
        owner->scale.y = step.scaleY;
        item->Render(owner, 0);
        EXPECT_EQ(sfx->playing, step.playing) << "scale.y " << step.scaleY;
        const float peak = Peak(4410);
        if (step.sounds) {
            EXPECT_GT(peak, 0.05f) << "scale.y " << step.scaleY;
            // The loudest step, played at 2 x 50 = 100, becomes the reference for the half volume
            // check at the end.
            loud = std::max(loud, peak);
        } else {
            EXPECT_EQ(peak, 0.0f) << "scale.y " << step.scaleY;
        }
    }

    // |scale.x| x 50: half the volume at 1.
    owner->scale.y = 0.0f;
    // The last step left the effect playing. This frame above -1 stops and re-arms it, so the next
    // one starts it anew at |-1| x 50 = 50.
    item->Render(owner, 0);
    owner->scale.Set(-1.0f, -1.0f, 1.0f);
    item->Render(owner, 0);
    EXPECT_NEAR(Peak(4410) / loud, 0.5f, 0.05f);
}

TEST_F(SoundItems, SoundEffectWithoutASampleNeverSounds) {
    for (const char* arguments : {" missing.wav", " noise.txt", "", "   "}) {
        Item item = Make("ACTSFX", arguments);
        EXPECT_EQ(As<ActSfx>(item)->sample, 0u) << arguments;
        // Below -1, where an item with a sample would start to sound.
        owner->scale.y = -2.0f;
        item->Render(owner, 0);
        EXPECT_EQ(Peak(4410), 0.0f) << arguments;
    }
}

}  // namespace
