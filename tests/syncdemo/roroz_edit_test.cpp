// roroz --edit under a virtual X server: the folder's demo in a window,
// paused and seeked with the keys, and every kind of file it reads picked up
// within a second of a change, at the same row; a broken file keeps the last
// good demo and says why.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "sync_demo_folder.h"
#include "tpf/writer.h"
#include "x11_session.h"

namespace {

using syncdemotest::RocketDocument;

// Waits up to `ms` for `text` in the program's output after `from`.
bool OutputShows(const ChildProcess& program, const std::string& text, size_t from, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (program.Output().find(text, from) != std::string::npos) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The "row N" of a title, or -1.
long RowOf(const std::string& title) {
    const size_t at = title.find(" row ");
    return at == std::string::npos ? -1 : std::stol(title.substr(at + 5));
}

TEST(RorozEdit, ReloadsEachChangedFileAtTheSameRowAndKeepsTheLastGoodDemo) {
    TempDir folder;
    syncdemotest::WriteDemo(folder, syncdemotest::Manifest(), RocketDocument({{"part", {{0, 0.0f, 0}}}}));
    X11Session x11;
    ASSERT_TRUE(x11.ok()) << "no X display";
    // No editor listens on port 1: the demo plays its files' tracks.
    // Its output goes elsewhere: every file of the folder is watched.
    TempDir work;
    ChildProcess roroz(ROROZ_EXE,
                       {"--edit", folder.path().string(), "--size", "320x240", "--sync", "127.0.0.1:1"},
                       work.path(), {{"SDL_AUDIODRIVER", "dummy"}});
    const unsigned long window = x11.WaitForWindowStartingWith("roroz: cube (part 0) row ", 30000);
    int exitCode = -1;
    ASSERT_NE(window, 0u) << "no window; ended: " << roroz.WaitForExit(0, &exitCode) << "\n" << roroz.Output();
    int width = 0, height = 0;
    x11.Size(window, &width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);

    // Space pauses; Home goes to the start and Right a second on (8 rows of 120 ms).
    x11.PressKey(window, "space");
    x11.PressKey(window, "Home");
    x11.PressKey(window, "Right");
    const std::string paused = "roroz: cube (part 0) row 8 order 0/8 (paused)";
    ASSERT_EQ(x11.WaitForTitle(window, paused, 5000), paused) << roroz.Output();

    struct Change {
        const char* file;
        std::string bytes;
        const char* said;
        std::string title;
    };
    const Change changes[] = {
        // A scene with a second object, a picture of another colour, a
        // manifest with one more part, a document that shows the picture.
        {"cube.lws",
         [] {
             std::string text = CubeScene(600);
             const std::string load = "LoadObjectLayer 1 cube.lwo";
             return text.insert(text.find(load), load + "\r\n");
         }(),
         "roroz: reloaded the demo (cube.lws)", paused},
        {"green.bmp",
         [] {
             const std::vector<uint8_t> bmp = syncdemotest::SolidBmp(8, 8, 0, 0, 255);
             return std::string(bmp.begin(), bmp.end());
         }(),
         "roroz: reloaded the demo (green.bmp)", paused},
        {"demo.manifest", syncdemotest::Manifest() + "part again scene cube.lws\n",
         "roroz: reloaded the demo (demo.manifest)", paused},
        {"demo.rocket", RocketDocument({{"part", {{0, 2.0f, 0}}}}), "roroz: reloaded demo.rocket",
         "roroz: again (part 2) row 8 order 0/8 (paused)"},
    };
    for (const Change& change : changes) {
        const size_t before = roroz.Output().size();
        folder.Write(change.file, change.bytes);
        EXPECT_TRUE(OutputShows(roroz, change.said, before, 1000))
            << change.file << " not read again within a second:\n" << roroz.Output();
        EXPECT_EQ(x11.WaitForTitle(window, change.title, 2000), change.title) << change.file;
    }

    // Broken files: each says why, and the demo stays as it was.
    const std::string last = changes[3].title;
    const struct {
        const char* file;
        const char* bytes;
        const char* said;
    } broken[] = {
        {"cube.lws", "not a scene\n", "demo.manifest:3: cube.lws: the scene reader refused it"},
        {"demo.manifest", "music song.mod\npart cube scene\n",
         "demo.manifest:2: part: expected \"part NAME scene FILE\" or \"part NAME picture FILE\"; the last good "
         "demo stays"},
        {"demo.rocket", "<sync><tracks><track name=\"part\"><key row=\"x\"", "/demo.rocket:1: "},
    };
    for (const auto& change : broken) {
        const size_t before = roroz.Output().size();
        folder.Write(change.file, std::string(change.bytes));
        EXPECT_TRUE(OutputShows(roroz, change.said, before, 1000)) << change.file << ":\n" << roroz.Output();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(x11.Title(window), last) << change.file;
        EXPECT_FALSE(roroz.WaitForExit(0, &exitCode)) << roroz.Output();
    }
    EXPECT_EQ(RowOf(x11.Title(window)), 8);

    x11.PressKey(window, "Escape");
    ASSERT_TRUE(roroz.WaitForExit(30000, &exitCode));
    EXPECT_EQ(exitCode, 0) << roroz.Output();
}

TEST(RorozEdit, AFolderWithoutADemoEndsWithItsReason) {
    TempDir folder;
    syncdemotest::WriteDemo(folder, "music song.mod\npart cube scene missing.lws\n", "");
    X11Session x11;
    ASSERT_TRUE(x11.ok()) << "no X display";
    ChildProcess roroz(ROROZ_EXE, {"--edit", folder.path().string(), "--sync", "127.0.0.1:1"}, folder.path(),
                       {{"SDL_AUDIODRIVER", "dummy"}});
    int exitCode = -1;
    ASSERT_TRUE(roroz.WaitForExit(30000, &exitCode)) << roroz.Output();
    EXPECT_EQ(exitCode, 1);
    EXPECT_NE(roroz.Output().find("demo.manifest:2: missing.lws: no such file in the demo"), std::string::npos)
        << roroz.Output();
    ChildProcess none(ROROZ_EXE, {"--edit", (folder.path() / "nowhere").string()}, folder.path());
    ASSERT_TRUE(none.WaitForExit(30000, &exitCode));
    EXPECT_EQ(exitCode, 1);
    EXPECT_NE(none.Output().find("nowhere: no such folder"), std::string::npos) << none.Output();
}

}  // namespace

namespace {

// roroz in a folder whose A.DAT holds a sync demo: full screen, to its end
// by itself, or until Escape; exit code 0 both ways.
TEST(RorozSyncDemo, PlaysTheDataFilesDemoToItsEndOrUntilEscape) {
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "to its end");
        TempDir folder;
        // 12 rows of 120 ms, or the whole song (two orders: 15 s) to be ended with Escape.
        syncdemotest::WriteDemo(folder, syncdemotest::Manifest(escape ? "" : "end 12\n"),
                                RocketDocument({{"part", {{0, 1.0f, 0}}}}), 2);
        TempDir work;
        std::string error;
        ASSERT_TRUE(tpf::WriteFile(work.path() / "A.DAT", syncdemotest::PackFolder(folder.path()), &error)) << error;
        X11Session x11;
        ASSERT_TRUE(x11.ok()) << "no X display";
        ChildProcess roroz(ROROZ_EXE, {}, work.path(), {{"SDL_AUDIODRIVER", "dummy"}});
        const unsigned long window = x11.WaitForWindowStartingWith("Roroz", 30000);
        int exitCode = -1;
        ASSERT_NE(window, 0u) << "no window; ended: " << roroz.WaitForExit(0, &exitCode) << "\n" << roroz.Output();
        if (escape) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            EXPECT_FALSE(roroz.WaitForExit(0, &exitCode)) << "still playing:\n" << roroz.Output();
            x11.PressKey(window, "Escape");
        }
        ASSERT_TRUE(roroz.WaitForExit(30000, &exitCode)) << roroz.Output();
        EXPECT_EQ(exitCode, 0) << roroz.Output();
    }
}

}  // namespace
