// synctool on an editor's document (tests/sync/fixtures/demo.rocket, with
// the bookmarks, folds and colours the editor writes): values, the list of
// tracks, the conversion into player track files and the same answers from
// those; exit codes 1 and 2 with their one line.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

class Synctool : public testing::Test {
protected:
    void SetUp() override {
        fs::copy_file(fs::path(SYNC_FIXTURES) / "demo.rocket", temp_.path() / "demo.rocket");
    }

    ChildResult Run(const std::vector<std::string>& arguments) {
        return RunChild(SYNCTOOL_EXE, arguments, temp_.path(), 60000);
    }

    // Runs a command that must succeed and returns what it printed.
    std::string Ok(const std::vector<std::string>& arguments) {
        const ChildResult run = Run(arguments);
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return run.output;
    }

    void ExpectRefused(const std::vector<std::string>& arguments, int exitCode, const std::string& part) {
        const ChildResult run = Run(arguments);
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.exitCode, exitCode) << run.output;
        EXPECT_NE(run.output.find(part), std::string::npos) << run.output;
    }

    TempDir temp_;
};

// camera:pos.x: row 0 value 0 linear, 16: 4 smooth, 32: -2.5 ramp, 48: 1 step.
const std::vector<std::string> kRows = {"-5", "0", "4.5", "8", "16", "24", "32", "40", "48", "100"};
const char* const kCameraX =
    "0\n"       // before the first key
    "0\n"       // on it
    "1.125\n"   // linear, t = 4.5/16: 4 * 0.28125
    "2\n"       // t = 1/2
    "4\n"       // on the key
    "0.75\n"    // smooth 4 -> -2.5, t = 1/2: s = 1/2, 4 - 3.25
    "-2.5\n"    // on the key
    "-1.625\n"  // ramp -2.5 -> 1, t = 1/2: t^2 = 1/4, -2.5 + 0.875
    "1\n"       // the last key
    "1\n";      // after it

std::vector<std::string> EvalArguments(const std::string& source, const std::string& track) {
    std::vector<std::string> arguments = {"eval", source, track};
    arguments.insert(arguments.end(), kRows.begin(), kRows.end());
    return arguments;
}

TEST_F(Synctool, EvalListConvertAndTheSameFromTrackFiles) {
    EXPECT_EQ(Ok(EvalArguments("demo.rocket", "camera:pos.x")), kCameraX);
    // fade: 64: 1 linear, 96: 0.25 step. 80 is half way: 1 - 0.375.
    EXPECT_EQ(Ok({"eval", "demo.rocket", "fade", "0", "80", "96.5"}), "1\n0.625\n0.25\n");
    // A track the document lacks has no keys: 0, as in the engine.
    EXPECT_EQ(Ok({"eval", "demo.rocket", "nothing", "3", "-1"}), "0\n0\n");
    // The document's order.
    EXPECT_EQ(Ok({"list", "demo.rocket"}), "fade\t2\ncamera:pos.x\t4\ncamera:pos.y\t2\nglow level\t0\n");

    EXPECT_EQ(Ok({"convert", "demo.rocket", "out"}), "");
    for (const char* file : {"sync_fade.track", "sync_camera-3Apos.x.track", "sync_camera-3Apos.y.track",
                             "sync_glow-20level.track"})
        EXPECT_TRUE(fs::is_regular_file(temp_.path() / "out" / file)) << file;
    EXPECT_EQ(Ok(EvalArguments("out/sync", "camera:pos.x")), kCameraX);
    // camera:pos.y: 0: 2 step, 8: 10 linear.
    EXPECT_EQ(Ok({"eval", "out/sync", "camera:pos.y", "4", "8", "9"}), "2\n10\n10\n");
    EXPECT_EQ(Ok({"eval", "out/sync", "nothing", "3"}), "0\n");
    // Track files by name.
    EXPECT_EQ(Ok({"list", "out/sync"}), "camera:pos.x\t4\ncamera:pos.y\t2\nfade\t2\nglow level\t0\n");

    // '/' stays in file names: a track "cam/x" lives in the directory sync_cam.
    // Other directories and files are not tracks.
    const fs::path out = temp_.path() / "out";
    fs::create_directories(out / "sync_cam");
    fs::create_directories(out / "other");
    fs::copy_file(out / "sync_fade.track", out / "sync_cam" / "x.track");
    fs::copy_file(out / "sync_fade.track", out / "other" / "sync_y.track");
    fs::copy_file(out / "sync_fade.track", out / "sync_z.track.part");
    EXPECT_EQ(Ok({"list", "out/sync"}), "cam/x\t2\ncamera:pos.x\t4\ncamera:pos.y\t2\nfade\t2\nglow level\t0\n");
    EXPECT_EQ(Ok({"eval", "out/sync", "cam/x", "80"}), "0.625\n");

    EXPECT_EQ(Ok({"convert", "demo.rocket", "out", "--prefix", "demo"}), "");
    EXPECT_EQ(Ok({"list", "out/demo"}), "camera:pos.x\t4\ncamera:pos.y\t2\nfade\t2\nglow level\t0\n");
    EXPECT_EQ(Ok({"eval", "out/demo", "fade", "80"}), "0.625\n");
}

TEST_F(Synctool, FilesItCannotUseExitWithOne) {
    temp_.Write("bad.rocket", std::string("<sync>\n<tracks>\n<track name=\"a\">\n<key value=\"1\"/>\n"
                                          "</track>\n</tracks>\n</sync>\n"));
    ExpectRefused({"list", "bad.rocket"}, 1, "bad.rocket:4: key without a row");
    ExpectRefused({"eval", "bad.rocket", "a", "0"}, 1, "bad.rocket:4: key without a row");
    ExpectRefused({"convert", "bad.rocket", "out"}, 1, "bad.rocket:4: key without a row");
    EXPECT_FALSE(fs::exists(temp_.path() / "out" / "sync_a.track"));
    ExpectRefused({"list", "missing.rocket"}, 1, "missing.rocket: cannot read");
    ExpectRefused({"list", "nowhere/sync"}, 1, "nowhere: cannot read");
    // A truncated track file.
    temp_.Write("sync_a.track", std::vector<uint8_t>{1, 0, 0, 0, 5, 0, 0, 0});
    ExpectRefused({"eval", "sync", "a", "0"}, 1, "sync_a.track: truncated");
    ExpectRefused({"list", "sync"}, 1, "sync_a.track: truncated");
    const ChildResult run = Run({"list", "sync"});
    EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << "one line: " << run.output;
}

TEST_F(Synctool, BadArgumentsExitWithTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"play", "demo.rocket"},
        {"eval", "demo.rocket", "fade"},
        {"eval", "demo.rocket", "fade", "1x"},
        {"eval", "demo.rocket", "fade", "nan"},
        {"list"},
        {"list", "demo.rocket", "extra"},
        {"convert", "demo.rocket"},
        {"convert", "demo.rocket", "out", "--prefix"},
        {"convert", "demo.rocket", "out", "--bogus"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        ExpectRefused(arguments, 2, "usage: synctool");
    }
    EXPECT_FALSE(fs::exists(temp_.path() / "out"));
    const std::string help = Ok({"--help"});
    EXPECT_NE(help.find("does not exist has no keys"), std::string::npos) << help;
}

}  // namespace
