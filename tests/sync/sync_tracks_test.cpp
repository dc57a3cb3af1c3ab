// SyncTracks with its files: player track files read as their tracks are
// asked for, the editor's document from disk and from a packed data file,
// and refusals that name the file and change nothing.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sync/rocket_files.h"
#include "sync/sync_tracks.h"
#include "system/system.h"
#include "captured_lines.h"
#include "temp_dir.h"
#include "tpf/writer.h"
#include "vfs/file_system.h"

namespace {

namespace fs = std::filesystem;
using synctrack::Interpolation;
using synctrack::Key;
using synctrack::SyncTracks;
using synctrack::Track;

using Messages = testeditor::CapturedLines;

// Binary mode writes each byte unchanged, which the raw track files need. An existing file is
// replaced.
void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Copies the characters without a terminating zero, so a document on disk ends with its last
// newline.
std::vector<uint8_t> Text(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

const char* const Document = R"(<?xml version="1.0" encoding="utf-8"?>
<sync rows="128">
  <tracks>
    <track name="fade" folded="0" muteKeyCount="0" color="ff8080ff">
      <key row="0" value="0" interpolation="1"/>
      <key row="8" value="1" interpolation="0"/>
    </track>
    <track name="cam:zoom">
      <key row="4" value="2.5" interpolation="2"/>
      <key row="12" value="0.5" interpolation="0"/>
    </track>
  </tracks>
  <bookmarks><bookmark row="8"/></bookmarks>
</sync>
)";

// Shared by the disk, data file and refusal tests, so that each proves the same values.
void ExpectDocumentValues(SyncTracks& tracks) {
    const Track& fade = tracks.GetTrack("fade");
    const Track& zoom = tracks.GetTrack("cam:zoom");
    // Linear from 0 to 1 over rows 0..8: at row 2, t = 2/8 = 0.25.
    EXPECT_DOUBLE_EQ(fade.Value(2.0), 0.25);
    // Row 20 lies past the last key at row 8, whose value holds.
    EXPECT_DOUBLE_EQ(fade.Value(20.0), 1.0);
    // Smooth from 2.5 to 0.5 over rows 4..12: at row 8, t = 0.5, 3t² - 2t³ = 0.5.
    EXPECT_DOUBLE_EQ(zoom.Value(8.0), 1.5);
    // A name the document lacks gives an empty track, not an error.
    EXPECT_TRUE(tracks.GetTrack("absent").Empty());
}

TEST(SyncTracksFiles, TrackFilesAreReadAsTheirTracksAreAskedFor) {
    TempDir dir;
    Track fade("fade");
    fade.SetKey({0, 0.0f, Interpolation::Linear});
    fade.SetKey({10, 1.0f, Interpolation::Step});
    WriteBytes(dir.path() / "sync_fade.track", synctrack::WriteTrackFile(fade));
    // The count 1 is stored low byte first.
    WriteBytes(dir.path() / "sync_broken.track", {1, 0, 0, 0, 7});  // one key promised, one byte given
    Messages messages;
    SyncTracks tracks(messages.File());
    tracks.OpenTrackFiles((dir.path() / "sync").string());
    const Track& read = tracks.GetTrack("fade");
    EXPECT_EQ(read.Keys().size(), 2u);
    // Linear from 0 to 1 over rows 0..10, so half way is 0.5.
    EXPECT_DOUBLE_EQ(read.Value(5.0), 0.5);
    // Compares addresses, not keys: callers hold references, so a second request must not make
    // another track.
    EXPECT_EQ(&tracks.GetTrack("fade"), &read) << "asked twice, the same track";
    EXPECT_TRUE(tracks.GetTrack("missing").Empty());
    // Checked before "broken" is asked for, because asking for that track is what adds a message.
    EXPECT_EQ(messages.Text(), "") << "a track without a file is a track without keys";
    EXPECT_TRUE(tracks.GetTrack("broken").Empty());
    // The complaint appears only now, which shows that opening the prefix did not read the file.
    EXPECT_NE(messages.Text().find("sync_broken.track"), std::string::npos) << messages.Text();
    EXPECT_EQ(tracks.SavePrefix(), (dir.path() / "sync").string());
}

TEST(SyncTracksFiles, TheDocumentReadsTheSameFromDiskAndFromTheDataFile) {
    TempDir dir;
    WriteBytes(dir.path() / "demo.rocket", Text(Document));
    {
        // The scope ends this instance first, so the data file run below starts without its
        // tracks.
        SyncTracks tracks;
        ASSERT_TRUE(tracks.OpenDocument((dir.path() / "demo.rocket").string()));
        ExpectDocumentValues(tracks);
        // The prefix takes the document's directory and the stem "sync", not the document's own
        // name "demo".
        EXPECT_EQ(tracks.SavePrefix(), (dir.path() / "sync").string()) << "the editor saves beside it";
    }
    tpf::Entry entry;
    entry.name = "demo.rocket";
    entry.content = Text(Document);
    const tpf::Image image = tpf::Build({entry});
    std::string error;
    ASSERT_TRUE(tpf::WriteFile(dir.path() / "A.DAT", image.bytes, &error)) << error;
    System system;
    FileSystem files(&system);
    ASSERT_TRUE(files.Mount(SourceKind::DataFile, (dir.path() / "A.DAT").c_str(), nullptr, 0));
    SyncTracks tracks;
    // The name is the entry's name inside the data file, without a directory, because the mounted
    // files do the lookup.
    ASSERT_TRUE(tracks.OpenDocument("demo.rocket", SyncTracks::MountedFiles(files)));
    ExpectDocumentValues(tracks);
    files.Close();
}

TEST(SyncTracksFiles, ARefusedDocumentIsNamedAndChangesNothing) {
    TempDir dir;
    WriteBytes(dir.path() / "good.rocket", Text(Document));
    std::string bad = Document;
    bad.replace(bad.find("interpolation=\"2\""), 17, "interpolation=\"9\"");
    WriteBytes(dir.path() / "bad.rocket", Text(bad));
    Messages messages;
    SyncTracks tracks(messages.File());
    // A good document comes first, so there are keys that a refusal could damage.
    ASSERT_TRUE(tracks.OpenDocument((dir.path() / "good.rocket").string()));
    // Taken before the refused opens, so the check at the end also covers references already held.
    const Track& fade = tracks.GetTrack("fade");
    EXPECT_FALSE(tracks.OpenDocument((dir.path() / "bad.rocket").string()));
    EXPECT_FALSE(tracks.OpenDocument((dir.path() / "none.rocket").string()));
    const std::string text = messages.Text();
    EXPECT_NE(text.find("bad.rocket:9"), std::string::npos) << text;
    EXPECT_NE(text.find("none.rocket"), std::string::npos) << text;
    EXPECT_EQ(fade.Keys().size(), 2u) << "the last good keys stay";
    ExpectDocumentValues(tracks);
}

TEST(SyncTracksFiles, ReopeningADocumentKeepsTheTracksTheProgramHolds) {
    TempDir dir;
    WriteBytes(dir.path() / "a.rocket", Text(Document));
    std::string other = Document;
    // The first match is fade's key at row 8; its key at row 0 has value 0.
    other.replace(other.find("value=\"1\""), 9, "value=\"3\"");
    other.replace(other.find("name=\"cam:zoom\""), 15, "name=\"cam:roll\"");
    WriteBytes(dir.path() / "b.rocket", Text(other));
    SyncTracks tracks;
    ASSERT_TRUE(tracks.OpenDocument((dir.path() / "a.rocket").string()));
    // Both references are taken before the second open and read after it, so the track objects
    // must outlive the change of document.
    const Track& fade = tracks.GetTrack("fade");
    const Track& zoom = tracks.GetTrack("cam:zoom");
    ASSERT_TRUE(tracks.OpenDocument((dir.path() / "b.rocket").string()));
    // Row 20 is past the last key at row 8, so it shows that key's new value, 3.
    EXPECT_DOUBLE_EQ(fade.Value(20.0), 3.0) << "the same track, its new keys";
    EXPECT_TRUE(zoom.Empty()) << "no longer in the document";
    EXPECT_FALSE(tracks.GetTrack("cam:roll").Empty());
}

}  // namespace
