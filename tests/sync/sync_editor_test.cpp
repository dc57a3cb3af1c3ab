// SyncTracks with a Rocket editor beside it (a stand-in editor on the
// loopback address): the editor's keys replace the files' and follow every
// edit, its cursor seeks the clock, Space pauses it, its save writes the
// player track files, and the program tells it the row while it plays.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <iterator>
#include <string>
#include <vector>

#include "sync/rocket_files.h"
#include "sync/row_clock.h"
#include "sync/sync_tracks.h"
#include "system/system.h"
#include "captured_lines.h"
#include "temp_dir.h"
#include "test_editor.h"

namespace {

namespace fs = std::filesystem;
using synctrack::Interpolation;
using synctrack::SyncTracks;
using synctrack::Track;
using testeditor::TestEditor;

std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SyncEditor : public ::testing::Test {
protected:
    void SetUp() override {
        system.SetFrameRate(50);  // 20 ms engine frames
        clock = std::make_unique<synctrack::FixedRateRowClock>(8.0, &system);
        tracks = std::make_unique<SyncTracks>(messages.File());
    }
    std::string Messages() { return messages.Text(); }
    void Frame() { tracks->Update(*clock); }
    bool Until(const std::function<bool()>& done) { return editor.WaitFor(done, [this] { Frame(); }); }
    void Connect() {
        tracks->ConnectEditor("127.0.0.1", editor.Port());
        ASSERT_TRUE(editor.WaitConnected([this] { Frame(); }));
        ASSERT_TRUE(Until([this] { return tracks->EditorConnected(); }));
    }

    TempDir dir;
    testeditor::CapturedLines messages;
    System system;
    std::unique_ptr<synctrack::FixedRateRowClock> clock;
    std::unique_ptr<SyncTracks> tracks;
    TestEditor editor;
};

TEST_F(SyncEditor, TheEditorsKeysReplaceTheFilesAndFollowEveryEdit) {
    Track fromFile("fade");
    fromFile.SetKey({0, 7.0f, Interpolation::Step});
    const std::vector<uint8_t> file = synctrack::WriteTrackFile(fromFile);
    std::ofstream(dir.path() / "sync_fade.track", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    tracks->OpenTrackFiles((dir.path() / "sync").string());
    const Track& fade = tracks->GetTrack("fade");
    const Track& zoom = tracks->GetTrack("cam:zoom");
    ASSERT_DOUBLE_EQ(fade.Value(0.0), 7.0) << "from its file";

    Connect();
    ASSERT_TRUE(editor.WaitTracks(2, [this] { Frame(); }));
    EXPECT_EQ(editor.TracksAsked(), (std::vector<std::string>{"fade", "cam:zoom"})) << "in the order asked";
    EXPECT_TRUE(fade.Empty()) << "the editor holds the keys now";

    editor.SendSetKey(0, 0, 1.0f, Interpolation::Linear);
    editor.SendSetKey(0, 10, 3.0f);
    editor.SendSetKey(1, 4, 0.5f);
    ASSERT_TRUE(Until([&] { return fade.Keys().size() == 2 && zoom.Keys().size() == 1; }));
    EXPECT_DOUBLE_EQ(fade.Value(5.0), 2.0);
    EXPECT_DOUBLE_EQ(zoom.Value(100.0), 0.5);

    // A key typed over: the new value at once.
    editor.SendSetKey(0, 10, 5.0f);
    ASSERT_TRUE(Until([&] { return fade.Value(5.0) == 3.0; }));
    editor.SendDeleteKey(0, 0);
    ASSERT_TRUE(Until([&] { return fade.Keys().size() == 1; }));
    EXPECT_DOUBLE_EQ(fade.Value(0.0), 5.0);

    // A track the program asks for later is asked of the editor at once.
    tracks->GetTrack("flash");
    ASSERT_TRUE(editor.WaitTracks(3, [this] { Frame(); }));
    EXPECT_EQ(editor.TracksAsked().back(), "flash");

    // The editor goes: the values stay as they were.
    editor.DropClient();
    ASSERT_TRUE(Until([this] { return !tracks->EditorConnected(); }));
    EXPECT_DOUBLE_EQ(fade.Value(0.0), 5.0);
    EXPECT_NE(Messages().find("sync:"), std::string::npos) << Messages();
}

TEST_F(SyncEditor, TheCursorSeeksSpacePausesAndThePlayingRowIsTold) {
    tracks->GetTrack("fade");
    Connect();
    // Playing, the program tells where it is.
    ASSERT_TRUE(editor.WaitRows(1, [this] { Frame(); }));
    EXPECT_EQ(editor.RowsReceived(), (std::vector<uint32_t>{0}));
    // The editor's cursor: the clock (engine clock included) goes there.
    editor.SendSetRow(40);
    ASSERT_TRUE(Until([this] { return tracks->Row() == 40.0; }));
    EXPECT_NEAR(system.GetTime(), 250.0f, 1e-3) << "5 s of 20 ms frames";

    // Playing on: each new whole row is told, the editor's own seek is not.
    system.SetTime(system.GetTime() + 10.0f);  // 0.2 s: 1.6 rows
    ASSERT_TRUE(editor.WaitRows(2, [this] { Frame(); }));
    EXPECT_EQ(editor.RowsReceived(), (std::vector<uint32_t>{0, 41}));
    Frame();
    editor.Pump();
    EXPECT_EQ(editor.RowsReceived().size(), 2u) << "the same row is told once";

    // Space: the clock stands, frames or not, and nothing is told.
    editor.SendPause(true);
    ASSERT_TRUE(Until([this] { return clock->Paused(); }));
    const double paused = tracks->Row();
    system.SetTime(system.GetTime() + 50.0f);
    Frame();
    EXPECT_EQ(tracks->Row(), paused);
    // A seek while paused moves it and it stays paused.
    editor.SendSetRow(8);
    ASSERT_TRUE(Until([this] { return tracks->Row() == 8.0; }));
    EXPECT_TRUE(clock->Paused());
    editor.SendPause(false);
    ASSERT_TRUE(Until([this] { return !clock->Paused(); }));
    system.SetTime(system.GetTime() + 25.0f);  // half a second: 4 rows
    ASSERT_TRUE(editor.WaitRows(3, [this] { Frame(); }));
    EXPECT_EQ(editor.RowsReceived(), (std::vector<uint32_t>{0, 41, 12})) << "nothing told while paused";
}

TEST_F(SyncEditor, TheEditorsSaveWritesThePlayerTrackFiles) {
    tracks->OpenTrackFiles((dir.path() / "sync").string());
    const Track& fade = tracks->GetTrack("fade");
    tracks->GetTrack("cam:zoom");
    Connect();
    ASSERT_TRUE(editor.WaitTracks(2, [this] { Frame(); }));
    editor.SendSetKey(0, 2, 0.25f, Interpolation::Smooth);
    editor.SendSetKey(0, 6, 1.5f, Interpolation::Ramp);
    editor.SendSetKey(1, 3, -4.0f);
    ASSERT_TRUE(Until([&] { return fade.Keys().size() == 2; }));
    editor.SendSaveTracks();
    ASSERT_TRUE(Until([&] { return fs::exists(dir.path() / "sync_cam-3Azoom.track"); }));
    for (const char* name : {"fade", "cam:zoom"}) {
        SCOPED_TRACE(name);
        const std::string file = synctrack::TrackFileName((dir.path() / "sync").string(), name);
        const std::vector<uint8_t> bytes = ReadBytes(file);
        std::vector<synctrack::Key> keys;
        std::string error;
        ASSERT_TRUE(synctrack::ReadTrackFile(bytes.data(), bytes.size(), file, &keys, &error)) << error;
        const Track& held = tracks->GetTrack(name);
        ASSERT_EQ(keys.size(), held.Keys().size());
        for (size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(keys[i].row, held.Keys()[i].row);
            EXPECT_EQ(keys[i].value, held.Keys()[i].value);
            EXPECT_EQ(keys[i].interpolation, held.Keys()[i].interpolation);
        }
    }
    // Read back by a program without the editor: the same values.
    SyncTracks later;
    later.OpenTrackFiles((dir.path() / "sync").string());
    EXPECT_DOUBLE_EQ(later.GetTrack("fade").Value(4.0), fade.Value(4.0));
}

}  // namespace
