// A sync demo played offscreen with the sound mixed offline and a stand-in
// Rocket editor keying its tracks: what each track does to the picture and
// the sound, and what a reload keeps.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gl_offscreen.h"
#include "sound/sound_library.h"
#include "sync_demo_folder.h"
#include "syncdemo/sync_demo.h"
#include "system/fixed_gl_state.h"
#include "system/system.h"
#include "test_editor.h"
#include "vfs/file_system.h"

namespace {

using syncdemotest::RocketDocument;
using syncdemotest::TrackKeys;

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr uint32_t kRate = 48000;

// The tracks in the order the demo asks the editor for them.
enum AskedTrack : uint32_t { kPart, kTime, kFade, kFlash, kVolume, kFirstItemChannel };

struct Coverage {
    int red = 0, green = 0, black = 0, white = 0;
    double redX = 0.0;  // mean x of the red pixels
};

Coverage Count(const PixelImage& image) {
    Coverage c;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgba p = image.At(x, y);
            if (p.r > 100 && p.g < 60 && p.b < 60) {
                ++c.red;
                c.redX += x;
            } else if (p.g > 200 && p.r < 60 && p.b < 60) {
                ++c.green;
            } else if (p.r < 8 && p.g < 8 && p.b < 8) {
                ++c.black;
            } else if (p.r > 247 && p.g > 247 && p.b > 247) {
                ++c.white;
            }
        }
    }
    if (c.red > 0) c.redX /= c.red;
    return c;
}

class SyncDemoPlay : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok()) << gl.error();
        SetFixedGlState();
        System::SetDefaults(system.settings);
        system.settings.width = kWidth;
        system.settings.height = kHeight;
        system.SetFrameRate(30);
        ASSERT_TRUE(snd::Init(snd::OfflineOutput, kRate, snd::kDeviceFlags));
        messages = std::tmpfile();
        ASSERT_NE(messages, nullptr);
    }
    void TearDown() override {
        demo.reset();
        files.reset();
        snd::Free();
        if (messages) std::fclose(messages);
    }

    // Mounts the folder and loads its demo.
    bool Load() {
        files = std::make_unique<FileSystem>(&system);
        if (!files->Mount(SourceKind::Directory, dir.path().c_str(), nullptr, 0)) return false;
        demo = std::make_unique<syncdemo::SyncDemo>(system, messages);
        return demo->Load(*files, dir.path().string());
    }

    // Connected to the editor, paused, every track asked for.
    void Edit(size_t tracks) {
        demo->ConnectEditor("127.0.0.1", editor.Port());
        demo->Start();
        const auto frame = [&] { demo->DrawFrame(); };
        ASSERT_TRUE(editor.WaitConnected(frame));
        ASSERT_TRUE(editor.WaitTracks(tracks, frame));
        editor.SendPause(true);
        ASSERT_TRUE(editor.WaitFor([&] { return demo->Paused(); }, frame));
    }

    // The editor's cursor on `row`; the frame drawn there.
    PixelImage At(uint32_t row) {
        editor.SendSetRow(row);
        EXPECT_TRUE(editor.WaitFor([&] { return std::floor(demo->Row()) == row; }, [&] { demo->DrawFrame(); }))
            << "the demo stays on row " << demo->Row();
        return gl.ReadPixels();
    }

    // Sends a key, then draws until the demo shows it.
    PixelImage Keyed(uint32_t track, uint32_t row, float value, const std::function<bool(const Coverage&)>& shown) {
        editor.SendSetKey(track, row, value);
        PixelImage image;
        EXPECT_TRUE(editor.WaitFor(
            [&] {
                demo->DrawFrame();
                image = gl.ReadPixels();
                return shown(Count(image));
            },
            {}, 5.0));
        return image;
    }

    std::string Messages() {
        std::fflush(messages);
        std::rewind(messages);
        std::string text;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, messages)) text += buffer;
        return text;
    }

    GlOffscreen gl{kWidth, kHeight};
    System system;
    TempDir dir;
    testeditor::TestEditor editor;
    std::FILE* messages = nullptr;
    std::unique_ptr<FileSystem> files;
    std::unique_ptr<syncdemo::SyncDemo> demo;
};

TEST_F(SyncDemoPlay, PartFadeFlashAndAnItemChannelFollowTheEditorsKeys) {
    // The document names the cube's position x, so the demo asks for it.
    syncdemotest::WriteDemo(dir, syncdemotest::Manifest(), RocketDocument({{"cube:cube.position.x", {}}}));
    ASSERT_TRUE(Load()) << demo->Error();
    ASSERT_NO_FATAL_FAILURE(Edit(kFirstItemChannel + 1));
    EXPECT_EQ(editor.TracksAsked(), (std::vector<std::string>{"part", "time", "fade", "flash", "volume",
                                                               "cube:cube.position.x"}));

    // No part keys: part 0, the cube.
    const Coverage start = Count(At(10));
    EXPECT_EQ(demo->ShownPart(), 0);
    EXPECT_GT(start.red, 200) << "the cube";
    EXPECT_EQ(start.green, 0);

    // The picture from row 20 on: the row before still the cube, row 20 the picture.
    editor.SendSetKey(kPart, 0, 0.0f);
    editor.SendSetKey(kPart, 20, 1.0f);
    EXPECT_GT(Count(At(19)).red, 200);
    EXPECT_EQ(demo->ShownPart(), 0);
    const Coverage picture = Count(At(20));
    EXPECT_EQ(demo->ShownPart(), 1);
    EXPECT_EQ(picture.green, kWidth * kHeight) << "the whole picture green";
    // A part beyond the list: black.
    editor.SendSetKey(kPart, 30, 7.0f);
    const Coverage none = Count(At(30));
    EXPECT_EQ(demo->ShownPart(), -1);
    EXPECT_EQ(none.black, kWidth * kHeight);

    // Fade 1: black over the picture; flash 1 over the fade: white; both 0: the picture.
    At(20);
    EXPECT_EQ(Keyed(kFade, 0, 1.0f, [](const Coverage& c) { return c.black == kWidth * kHeight; }).width, kWidth);
    Keyed(kFlash, 0, 1.0f, [](const Coverage& c) { return c.white == kWidth * kHeight; });
    Keyed(kFlash, 0, 0.0f, [](const Coverage& c) { return c.black == kWidth * kHeight; });
    Keyed(kFade, 0, 0.0f, [](const Coverage& c) { return c.green == kWidth * kHeight; });
    // Half a fade: the green halved.
    const PixelImage half = Keyed(kFade, 0, 0.5f, [](const Coverage& c) { return c.green == 0; });
    EXPECT_NEAR(half.At(kWidth / 2, kHeight / 2).g, 128, 3);
    Keyed(kFade, 0, 0.0f, [](const Coverage& c) { return c.green == kWidth * kHeight; });

    // The cube's position x keyed to 1.5: its pixels move right.
    const Coverage before = Count(At(10));
    ASSERT_GT(before.red, 200);
    const PixelImage moved =
        Keyed(kFirstItemChannel, 0, 1.5f, [&](const Coverage& c) { return c.red > 0 && c.redX > before.redX + 10; });
    EXPECT_GT(Count(moved).redX, before.redX + 10);
    // Its key deleted: the scene's own channel again.
    editor.SendDeleteKey(kFirstItemChannel, 0);
    EXPECT_TRUE(editor.WaitFor(
        [&] {
            demo->DrawFrame();
            return std::abs(Count(gl.ReadPixels()).redX - before.redX) < 1.0;
        },
        {}, 5.0));
}

TEST_F(SyncDemoPlay, TheVolumeTrackSilencesTheMusic) {
    syncdemotest::WriteDemo(dir, syncdemotest::Manifest(), "");
    ASSERT_TRUE(Load()) << demo->Error();
    ASSERT_NO_FATAL_FAILURE(Edit(kFirstItemChannel));
    At(0);
    editor.SendPause(false);
    ASSERT_TRUE(editor.WaitFor([&] { return !demo->Paused(); }, [&] { demo->DrawFrame(); }));
    // The mix's loudest sample over a tenth of a second (after a frame that
    // read the tracks).
    const auto loudest = [&] {
        demo->DrawFrame();
        std::vector<float> out(kRate / 10 * 2);
        EXPECT_TRUE(snd::MixOffline(out.data(), kRate / 10));
        float peak = 0.0f;
        for (size_t i = out.size() / 2; i < out.size(); ++i) peak = std::max(peak, std::abs(out[i]));
        return peak;
    };
    EXPECT_GT(loudest(), 0.01f) << "the module's note, at full volume without a volume track";
    editor.SendSetKey(kVolume, 0, 0.0f);
    float silent = 1.0f;
    ASSERT_TRUE(editor.WaitFor([&] { return (silent = loudest()) == 0.0f; }, {}, 5.0)) << silent;
    editor.SendSetKey(kVolume, 0, 1.0f);
    EXPECT_TRUE(editor.WaitFor([&] { return loudest() > 0.01f; }, {}, 5.0));
}

TEST_F(SyncDemoPlay, WithoutATimeTrackASceneStartsFromItsFirstFrameAtTheRowItsPartBegan) {
    // The picture until row 50 (6 s into the song), then the cube, which
    // turns once in 60 frames: on its own clock it shows frame 0 at row 50
    // and, five 120 ms rows later, the frame 600 ms in.
    syncdemotest::WriteDemo(dir, syncdemotest::Manifest(), "");
    ASSERT_TRUE(Load()) << demo->Error();
    ASSERT_NO_FATAL_FAILURE(Edit(kFirstItemChannel));
    editor.SendSetKey(kPart, 0, 1.0f);
    editor.SendSetKey(kPart, 50, 0.0f);
    const PixelImage atStart = At(50);
    const PixelImage later = At(55);
    ASSERT_GT(Count(atStart).red, 200);
    EXPECT_NE(later.pixels, atStart.pixels) << "the cube turned";
    // The time track, keyed, gives the frame instead.
    Keyed(kTime, 0, 0.0f, [&](const Coverage&) { return gl.ReadPixels().pixels == atStart.pixels; });
    const float frames = 600.0f / static_cast<float>(system.msPerFrame);
    const Coverage turned = Count(later);
    const PixelImage keyed = Keyed(kTime, 0, frames, [&](const Coverage& c) { return std::abs(c.red - turned.red) <= 5; });
    EXPECT_NEAR(Count(keyed).red, turned.red, 5);
}

TEST_F(SyncDemoPlay, AReloadKeepsTheRowAndARefusedSceneKeepsTheLastGoodDemo) {
    syncdemotest::WriteDemo(dir, syncdemotest::Manifest(),
                            RocketDocument({{"nowhere:cube.position.x", {{0, 1.0f, 0}}},
                                            {"cube:nothing.heading", {{0, 1.0f, 0}}},
                                            {"cube:Camera.scale.x", {{0, 1.0f, 0}}}}));
    ASSERT_TRUE(Load()) << demo->Error();
    ASSERT_NO_FATAL_FAILURE(Edit(kFirstItemChannel));
    const Coverage cube = Count(At(40));
    ASSERT_GT(cube.red, 200);

    // A broken scene: its line, and the cube stays.
    dir.Write("cube.lws", std::string("not a scene\n"));
    FileSystem broken(&system);
    ASSERT_TRUE(broken.Mount(SourceKind::Directory, dir.path().c_str(), nullptr, 0));
    EXPECT_FALSE(demo->Reload(broken));
    demo->DrawFrame();
    EXPECT_EQ(Count(gl.ReadPixels()).red, cube.red);
    EXPECT_EQ(std::floor(demo->Row()), 40.0);

    // A good one: read, at the same row; the tracks that name nothing are
    // reported once however often the demo is read.
    dir.Write("cube.lws", CubeScene(600));
    dir.Write("demo.manifest", syncdemotest::Manifest() + "part second picture green.bmp\n");
    FileSystem good(&system);
    ASSERT_TRUE(good.Mount(SourceKind::Directory, dir.path().c_str(), nullptr, 0));
    EXPECT_TRUE(demo->Reload(good));
    demo->DrawFrame();
    EXPECT_EQ(std::floor(demo->Row()), 40.0);
    EXPECT_EQ(demo->GetManifest().parts.size(), 3u);
    EXPECT_EQ(Count(gl.ReadPixels()).red, cube.red);

    const std::string text = Messages();
    const auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("demo.manifest:3: cube.lws: the scene reader refused it"), 1u) << text;
    EXPECT_EQ(count("the last good demo stays"), 1u) << text;
    EXPECT_EQ(count("track nowhere:cube.position.x: no part named \"nowhere\" in the manifest; the track is "
                    "ignored"),
              1u)
        << text;
    EXPECT_EQ(count("track cube:nothing.heading: no item named \"nothing\" in the scene"), 1u) << text;
    EXPECT_EQ(count("track cube:Camera.scale.x: a camera has no scale.x channel"), 1u) << text;
}

}  // namespace
