// The Rocket editor's files: .rocket documents in both of their forms, the
// player track files written and read back, the names of those files, and
// every refusal with the line it names.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "sync/rocket_files.h"

namespace {

namespace fs = std::filesystem;
using synctrack::Interpolation;
using synctrack::Key;
using synctrack::Track;
using Bytes = std::vector<uint8_t>;

// The size comes from the string, not from a terminator, so a zero byte inside the text reaches
// the reader. The name "demo.rocket" passed here is the one every expected error starts with.
bool ReadText(const std::string& text, std::vector<Track>* tracks, std::string* error) {
    return synctrack::ReadDocument(reinterpret_cast<const uint8_t*>(text.data()), text.size(), "demo.rocket", tracks,
                                   error);
}

// EXPECT rather than ASSERT, as gtest's ASSERT needs a function returning void. After a failure
// the caller still runs on, so it has to assert the sizes before it indexes the result.
std::vector<Track> ReadOk(const std::string& text) {
    std::vector<Track> tracks;
    std::string error;
    EXPECT_TRUE(ReadText(text, &tracks, &error)) << error;
    return tracks;
}

// Values are compared exactly: the text "0.1" has to come out as the same float as the literal
// 0.1f. This comparison takes -0.0f and 0.0f as equal; where that matters, compare Bits.
void ExpectKey(const Key& key, uint32_t row, float value, Interpolation interpolation) {
    EXPECT_EQ(key.row, row);
    EXPECT_EQ(key.value, value);
    EXPECT_EQ(key.interpolation, interpolation);
}

// Gives the float's bit pattern, so that 0.0f (0x00000000) and -0.0f (0x80000000) differ, though
// == calls them equal. The memcpy avoids the undefined behaviour of reading a float through an
// integer pointer.
uint32_t Bits(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The editor's present form, with what it writes besides the keys.
TEST(RocketDocument, SyncRootWithTracksAndUnknownParts) {
    const std::vector<Track> tracks = ReadOk(R"(<?xml version="1.0" encoding="utf-8"?>
<sync rows="10000" version="3">
    <!-- a comment -->
    <tracks>
        <track name="cam:x" folded="1" muteKeyCount="0" color="ffb27474">
            <key row="32" value="-2.5" interpolation="3" selected="1"/>
            <key row="4294967295" value="1e-3"/>
            <key row="0" value="0.1" interpolation="1"/>
            <note>ignored</note>
        </track>
        <group name="not a track"><track name="nested, ignored"/></group>
        <track name="empty"/>
    </tracks>
    <bookmarks><bookmark row="16"/></bookmarks>
</sync>
)");
    // Two, because a track counts as a direct child of <tracks>: the one nested in <group> is
    // passed over with its group, without an error.
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0].Name(), "cam:x");
    // The document lists rows 32, 4294967295 and 0; the keys are held in row order, so the indexes
    // below follow the rows and not the text. The last row is the largest a uint32_t holds.
    ASSERT_EQ(tracks[0].Keys().size(), 3u);
    ExpectKey(tracks[0].Keys()[0], 0, 0.1f, Interpolation::Linear);
    ExpectKey(tracks[0].Keys()[1], 32, -2.5f, Interpolation::Ramp);
    // No interpolation: step, the editor's default.
    ExpectKey(tracks[0].Keys()[2], 4294967295u, 1e-3f, Interpolation::Step);
    EXPECT_EQ(tracks[1].Name(), "empty");
    // A track without keys is still a track: it is kept with its name and is not dropped as empty.
    EXPECT_TRUE(tracks[1].Empty());
}

TEST(RocketDocument, OlderTracksRoot) {
    const std::vector<Track> tracks = ReadOk(
        "<tracks rows=\"128\">\n"
        "  <track name=\"b\"><key row=\"8\" value=\"3\" interpolation=\"2\"/></track>\n"
        "  <bookmark row=\"1\"/>\n"
        "  <track name=\"a\" color=\"ff00ff00\"><key row=\"2\" value=\"-1\" interpolation=\"0\"/></track>\n"
        "</tracks>\n");
    ASSERT_EQ(tracks.size(), 2u);  // in the document's order
    EXPECT_EQ(tracks[0].Name(), "b");
    ASSERT_EQ(tracks[0].Keys().size(), 1u);
    // Together with the cases above, this fixes the numbers of the file format: 0 step, 1 linear,
    // 2 smooth, 3 ramp.
    ExpectKey(tracks[0].Keys()[0], 8, 3.0f, Interpolation::Smooth);
    EXPECT_EQ(tracks[1].Name(), "a");
    ASSERT_EQ(tracks[1].Keys().size(), 1u);
    ExpectKey(tracks[1].Keys()[0], 2, -1.0f, Interpolation::Step);
}

struct Refusal {
    std::string input;
    std::string error;  // a part of the one line
};

std::string Doc(const std::string& keysOfTrackA) {
    // Line 1 <sync>, 2 <tracks>, 3 <track name="a">, the keys from line 4.
    return "<sync rows=\"64\">\n<tracks>\n<track name=\"a\">\n" + keysOfTrackA + "</track>\n</tracks>\n</sync>\n";
}

TEST(RocketDocument, RefusesWithFileLineAndReason) {
    const std::vector<Refusal> cases = {
        {"", "demo.rocket:1: malformed XML"},
        {"<sync>\n<tracks>\n</sync>\n", "demo.rocket:2: malformed XML (mismatched element)"},
        {"<sync>\n<tracks>\n</tracks>\n</sync>\n<sync/>\n", "demo.rocket:5: malformed XML (a second root element)"},
        {"<sync>\n<tracks>\n<track name=\"a\">\n<key row=\"1\" value=\"2\"", "demo.rocket:4: malformed XML"},
        {std::string("<sync>\n<tracks/>\n\0</sync>\n", 22), "demo.rocket:3: malformed XML (a zero byte)"},
        {"<?xml version=\"1.0\"?>\n<song rows=\"8\"/>\n", "demo.rocket:2: root element \"song\" is neither"},
        {"<sync>\n<tracks>\n<track folded=\"1\"/>\n</tracks>\n</sync>\n", "demo.rocket:3: track without a name"},
        {"<sync>\n<tracks>\n<track name=\"\"/>\n</tracks>\n</sync>\n", "demo.rocket:3: track without a name"},
        {"<tracks>\n<track name=\"a\"/>\n<track name=\"b\"/>\n<track name=\"a\"/>\n</tracks>\n",
         "demo.rocket:4: track \"a\" twice"},
        {Doc("<key row=\"0\" value=\"1\"/>\n<key value=\"2\"/>\n"), "demo.rocket:5: key without a row"},
        {Doc("<key row=\"-1\" value=\"1\"/>\n"),
         "demo.rocket:4: key row \"-1\" is not a whole number in 0..4294967295"},
        {Doc("<key row=\"1.5\" value=\"1\"/>\n"), "demo.rocket:4: key row \"1.5\" is not a whole number"},
        {Doc("<key row=\"4294967296\" value=\"1\"/>\n"), "demo.rocket:4: key row \"4294967296\" is not"},
        {Doc("<key row=\"99999999999999999999999\" value=\"1\"/>\n"), "demo.rocket:4: key row"},
        {Doc("<key row=\"\" value=\"1\"/>\n"), "demo.rocket:4: key row \"\" is not"},
        {Doc("<key row=\" 3\" value=\"1\"/>\n"), "demo.rocket:4: key row \" 3\" is not"},
        {Doc("<key row=\"+3\" value=\"1\"/>\n"), "demo.rocket:4: key row \"+3\" is not"},
        {Doc("<key row=\"3\" value=\"1\" interpolation=\"4\"/>\n"),
         "demo.rocket:4: key interpolation \"4\" is not 0..3"},
        {Doc("<key row=\"3\" value=\"1\" interpolation=\"-1\"/>\n"), "demo.rocket:4: key interpolation \"-1\""},
        {Doc("<key row=\"3\" value=\"1\" interpolation=\"linear\"/>\n"), "demo.rocket:4: key interpolation"},
        {Doc("<key row=\"3\"/>\n"), "demo.rocket:4: key without a value"},
        {Doc("<key row=\"3\" value=\"nan\"/>\n"), "demo.rocket:4: key value \"nan\" is not a finite number"},
        {Doc("<key row=\"3\" value=\"-inf\"/>\n"), "demo.rocket:4: key value \"-inf\" is not a finite"},
        {Doc("<key row=\"3\" value=\"1e39\"/>\n"), "demo.rocket:4: key value \"1e39\" is not a finite"},
        {Doc("<key row=\"3\" value=\"1,5\"/>\n"), "demo.rocket:4: key value \"1,5\" is not"},
        {Doc("<key row=\"3\" value=\"2 \"/>\n"), "demo.rocket:4: key value \"2 \" is not"},
        {Doc("<key row=\"3\" value=\" 2\"/>\n"), "demo.rocket:4: key value \" 2\" is not"},
        {Doc("<key row=\"3\" value=\"\"/>\n"), "demo.rocket:4: key value \"\" is not"},
        // Control bytes shown escaped and long values cut: the error stays one short line.
        {Doc("<key row=\"3\" value=\"1\n\t2\"/>\n"), "demo.rocket:4: key value \"1\\x0A\\x092\" is not"},
        {Doc("<key row=\"3\" value=\"" + std::string(50, '9') + "x\"/>\n"),
         "demo.rocket:4: key value \"" + std::string(40, '9') + "\"... is not"},
        {"<tracks>\n<track name=\"a\nb\"/>\n<track name=\"a\nb\"/>\n</tracks>\n",
         "demo.rocket:4: track \"a\\x0Ab\" twice"},
        {Doc("<key row=\"7\" value=\"1\"/>\n<key row=\"2\" value=\"1\"/>\n<key row=\"7\" value=\"5\"/>\n"),
         "demo.rocket:6: row 7 twice in track \"a\""},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.input);
        // Whatever was there stays: a refused file gives no tracks at all.
        std::vector<Track> tracks(1, Track("kept"));
        // Made afresh for each case, so an error left by one refusal cannot satisfy the next.
        std::string error;
        EXPECT_FALSE(ReadText(c.input, &tracks, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // Holds even where the quoted name or value contains a newline, since that is shown as
        // \x0A.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        ASSERT_EQ(tracks.size(), 1u);
        EXPECT_EQ(tracks[0].Name(), "kept");
    }
}

struct NameCase {
    std::string name;
    std::string encoded;  // between "PREFIX_" and ".track"
};

TEST(TrackFileNames, EncodeAndDecode) {
    // In these cases letters, digits, '.', '_' and '/' stand as they are; other bytes become '-'
    // and two upper-case hex digits, so ':' (0x3A) gives "-3A". The '-' itself is escaped to
    // "-2D", or a decoder could not tell it from the start of an escape. The work is done byte by
    // byte: a two-byte UTF-8 letter gives two escapes, and bytes that are not valid UTF-8 survive
    // too.
    const std::vector<NameCase> cases = {
        {"fade", "fade"},
        {"camera:pos.x", "camera-3Apos.x"},
        {"glow level", "glow-20level"},
        {"a-b", "a-2Db"},
        {"group/x_Y.9", "group/x_Y.9"},
        {"\xC3\xA9t\xC3\xA9", "-C3-A9t-C3-A9"},
        {std::string("\x80\xFF\x01", 3), "-80-FF-01"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.encoded);
        EXPECT_EQ(synctrack::TrackFileName("data/sync", c.name), "data/sync_" + c.encoded + ".track");
        std::string name;
        // Decoding takes the file name without its directory, and the prefix likewise, while
        // TrackFileName above takes the prefix with its directory.
        EXPECT_TRUE(synctrack::TrackNameFromFileName("sync_" + c.encoded + ".track", "sync", &name));
        EXPECT_EQ(name, c.name);
    }
}

TEST(TrackFileNames, RefusesNamesItNeverWrites) {
    // In turn: an escape cut short, lower-case hex, digits that are not hex, an escape with
    // nothing after it, a raw space, an empty name, no name part, then wrong prefixes and endings.
    // Refusing "-3a" as well as accepting "-3A" keeps one spelling for each name, so two files
    // cannot stand for the same track.
    for (const char* file : {"sync_a-3.track", "sync_a-3a.track", "sync_a-ZZ.track", "sync_a-.track",
                             "sync_a b.track", "sync_.track", "sync.track", "other_a.track", "sync_a.trak",
                             "sync_a.track.part", "xsync_a.track"}) {
        std::string name = "unchanged";
        EXPECT_FALSE(synctrack::TrackNameFromFileName(file, "sync", &name)) << file;
        EXPECT_EQ(name, "unchanged");
    }
}

Track ManyKeys() {
    Track track("values");
    // Values that a detour through text or a flush to zero could change: the sign of zero, a
    // subnormal and both ends of the float range.
    const float values[] = {0.1f, -0.0f, 1e-40f /* subnormal */, FLT_MAX, -FLT_MAX, 3.0f};
    uint32_t rows[] = {0, 1, 77, 65536, 4294967294u, 4294967295u};
    // The modulo runs through the interpolations as 0, 1, 2, 3, 0, 1, so each of the four is
    // written at least once.
    for (size_t i = 0; i < 6; ++i) track.SetKey({rows[i], values[i], static_cast<Interpolation>(i % 4)});
    return track;
}

TEST(TrackFile, WrittenBytesAreLittleEndian) {
    Track track("t");
    track.SetKey({0x01020304, 1.0f, Interpolation::Smooth});  // 1.0f = 0x3F800000
    track.SetKey({5, -2.0f, Interpolation::Ramp});            // -2.0f = 0xC0000000
    // Four bytes of count, then nine for each key: row, float bits, interpolation. The row set
    // last comes first, as keys are written in row order and not in the order they were set.
    const Bytes expected = {2, 0, 0, 0,                                    // key count
                            5, 0, 0, 0, 0x00, 0x00, 0x00, 0xC0, 3,          // row 5
                            4, 3, 2, 1, 0x00, 0x00, 0x80, 0x3F, 2};         // row 0x01020304
    EXPECT_EQ(synctrack::WriteTrackFile(track), expected);
    EXPECT_EQ(synctrack::WriteTrackFile(Track("none")), Bytes({0, 0, 0, 0}));
}

TEST(TrackFile, SavedAndReadBackBitExact) {
    TempDir temp;
    const Track values = ManyKeys();
    const Track empty("glow level");
    const std::string prefix = (temp.path() / "sync").string();
    std::string error;
    ASSERT_TRUE(synctrack::SaveTrackFiles(prefix, {&values, &empty}, &error)) << error;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(temp.path())) names.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no specified order, so the names are sorted before
    // they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"sync_glow-20level.track", "sync_values.track"}));  // no .part left
    for (const Track* track : {&values, &empty}) {
        std::ifstream in(synctrack::TrackFileName(prefix, track->Name()), std::ios::binary);
        // Stream buffer iterators take the raw bytes; formatted reading would skip those that look
        // like white space.
        const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // The six keys of "values" make 4 + 9 * 6 = 58 bytes; the empty track is the count alone,
        // 4 bytes.
        ASSERT_EQ(bytes.size(), 4 + 9 * track->Keys().size());
        std::vector<Key> keys;
        ASSERT_TRUE(synctrack::ReadTrackFile(bytes.data(), bytes.size(), "x.track", &keys, &error)) << error;
        ASSERT_EQ(keys.size(), track->Keys().size());
        for (size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(keys[i].row, track->Keys()[i].row);
            // Bits and not values: with == a lost sign on -0.0f would pass unnoticed.
            EXPECT_EQ(Bits(keys[i].value), Bits(track->Keys()[i].value));
            EXPECT_EQ(keys[i].interpolation, track->Keys()[i].interpolation);
        }
    }
}

TEST(TrackFile, SaveIntoAMissingDirectoryFailsNamingTheFile) {
    TempDir temp;
    const Track track("a");
    // Nothing creates "missing", and the save is expected to fail there rather than make the
    // directory itself.
    const std::string prefix = (temp.path() / "missing" / "sync").string();
    std::string error;
    EXPECT_FALSE(synctrack::SaveTrackFiles(prefix, {&track}, &error));
    EXPECT_NE(error.find(prefix + "_a.track: cannot write"), std::string::npos) << error;
}

// The names come from the editor: none may place a file outside the
// prefix's directory, even where the directories it climbs through exist.
TEST(TrackFile, ANameThatWouldClimbOutOfTheDirectoryIsNotSaved) {
    TempDir temp;
    // With in/sync_a present, the name "a/../../out" gives in/sync_a/../../out.track, which the
    // file system would resolve to out.track beside "in". Without the directory the open could
    // fail by itself and the test would prove nothing about the name check.
    std::filesystem::create_directories(temp.path() / "in" / "sync_a");
    const std::string prefix = (temp.path() / "in" / "sync").string();
    // Besides "..", the names with a "." part or an empty part (a leading, trailing or doubled
    // slash) are refused too.
    for (const char* name : {"a/../../out", "../x", "a/./b", "/abs", "group/", "a//b", ".."}) {
        SCOPED_TRACE(name);
        const Track bad(name);
        const Track good("fine");
        std::string error;
        // The good track stands first on purpose: its file must not exist afterwards, so all names
        // have to be checked before the first file is written.
        EXPECT_FALSE(synctrack::SaveTrackFiles(prefix, {&good, &bad}, &error));
        EXPECT_NE(error.find("outside"), std::string::npos) << error;
        EXPECT_FALSE(std::filesystem::exists(temp.path() / "out.track"));
        EXPECT_FALSE(std::filesystem::exists(temp.path() / "in" / "sync_fine.track")) << "nothing is written";
    }
    // A slash between two ordinary parts is allowed and leads into a subdirectory, here the
    // in/sync_a made at the top of the test.
    const Track grouped("a/b");
    std::string error;
    EXPECT_TRUE(synctrack::SaveTrackFiles(prefix, {&grouped}, &error)) << error;
    EXPECT_TRUE(std::filesystem::exists(temp.path() / "in" / "sync_a" / "b.track"));
}

TEST(TrackFile, KeysInAnyOrderAreSorted) {
    // Row 9 with 1.0f and linear, then row 3 with 2.0f and step: the larger row first, unlike what
    // WriteTrackFile gives.
    const Bytes bytes = {2, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0x80, 0x3F, 1, 3, 0, 0, 0, 0, 0, 0, 0x40, 0};
    std::vector<Key> keys;
    std::string error;
    ASSERT_TRUE(synctrack::ReadTrackFile(bytes.data(), bytes.size(), "t.track", &keys, &error)) << error;
    ASSERT_EQ(keys.size(), 2u);
    ExpectKey(keys[0], 3, 2.0f, Interpolation::Step);
    ExpectKey(keys[1], 9, 1.0f, Interpolation::Linear);
}

struct TrackRefusal {
    Bytes bytes;
    std::string error;
};

TEST(TrackFile, Refusals) {
    // One key: row 7, 1.0f, linear; changed per case.
    const Bytes key = {7, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F, 1};
    // The count is given apart from the keys, so that a case can make the two disagree.
    auto file = [&](uint32_t count, std::vector<Bytes> keys) {
        Bytes bytes = {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count >> 16),
                       static_cast<uint8_t>(count >> 24)};
        for (const Bytes& k : keys) bytes.insert(bytes.end(), k.begin(), k.end());
        return bytes;
    };
    auto with = [&](size_t at, uint8_t value) {
        Bytes changed = key;
        changed[at] = value;
        return changed;
    };
    Bytes nan = key, inf = key, minusInf = key, row8 = key;
    // Bytes 7 and 6 are the top of the float. The infinities below change byte 7 alone, as byte 6
    // already holds the 0x80 they need.
    nan[7] = 0x7F, nan[6] = 0xC0;            // 0x7FC00000
    inf[7] = 0x7F;                           // 0x7F800000
    minusInf[7] = 0xFF;                      // 0xFF800000
    row8[0] = 8;
    Bytes oneShort = file(1, {key});
    oneShort.pop_back();
    // Key numbers in the errors count from 0. The size needed is 4 + 9 * count; for 4294967295
    // keys that is 38654705659, which does not fit in 32 bits, so the sum has to be made in a
    // wider type. In the "row 7 twice" case with(4, 1) alters the value alone: the same row is
    // refused whatever its value, and with row 8 between the two.
    const std::vector<TrackRefusal> cases = {
        {{}, "t.track: too short for a key count (0 bytes)"},
        {{1, 0, 0}, "t.track: too short for a key count (3 bytes)"},
        {file(2, {key}), "t.track: truncated: 2 keys need 22 bytes, the file has 13"},
        {oneShort, "t.track: truncated: 1 keys need 13 bytes, the file has 12"},
        {file(1, {key, row8}), "t.track: oversized: 1 keys need 13 bytes, the file has 22"},
        {file(0, {key}), "t.track: oversized: 0 keys need 4 bytes"},
        // A count of four billion keys in a file of 13 bytes: refused before
        // anything is made from it.
        {file(0xFFFFFFFF, {key}), "t.track: truncated: 4294967295 keys need 38654705659 bytes, the file has 13"},
        {file(2, {row8, with(8, 4)}), "t.track: key 1 (row 7): interpolation 4 is not 0..3"},
        {file(1, {with(8, 255)}), "interpolation 255 is not 0..3"},
        {file(3, {key, row8, with(4, 1)}), "t.track: row 7 twice"},
        {file(1, {nan}), "t.track: key 0 (row 7): value is not a finite number"},
        {file(2, {row8, inf}), "t.track: key 1 (row 7): value is not a finite number"},
        {file(1, {minusInf}), "value is not a finite number"},
    };
    for (const TrackRefusal& c : cases) {
        SCOPED_TRACE(c.error);
        std::vector<Key> keys(1);
        // A key no case contains, so that a partly filled or cleared result shows in the checks
        // after the call.
        keys[0].row = 42;
        std::string error;
        // For the empty case data() may be null with a size of 0, so the reader has to check the
        // size before it touches a byte.
        EXPECT_FALSE(synctrack::ReadTrackFile(c.bytes.data(), c.bytes.size(), "t.track", &keys, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        ASSERT_EQ(keys.size(), 1u);  // unchanged
        EXPECT_EQ(keys[0].row, 42u);
    }
}

}  // namespace
