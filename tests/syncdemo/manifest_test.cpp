// The manifest: what it takes, and one line naming the line and the fault
// for everything it refuses.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "syncdemo/manifest.h"

namespace {

using syncdemo::Manifest;
using syncdemo::ParseManifest;
using syncdemo::PartKind;

// Feeds manifest text to ParseManifest and checks either the music, rate, end row and parts it
// yields or the exact message it gives. Parse passes a string's bytes along with their length, and
// each test hands it a Manifest and an error string of its own. Faults that fit a C string sit in
// kRefusals, which ManifestRefusal runs row by row; a NUL byte and generated text get a separate
// test. PartIndex, which turns a track value into a part number, is called directly.
bool Parse(const std::string& text, Manifest* manifest, std::string* error) {
    return ParseManifest(reinterpret_cast<const uint8_t*>(text.data()), text.size(), manifest, error);
}

TEST(Manifest, ReadsMusicEndAndPartsInOrderWithCommentsBlanksAndCrlf) {
    const std::string text =
        "\xEF\xBB\xBF# my demo\r\n"
        "\r\n"
        "music  Borva Drum.it \r\n"
        "end 384\r\n"
        "\t# the parts\r\n"
        "part intro picture title screen.png\r\n"
        "part city_2 scene Scenes/City.lws\r\n"
        "part x-1\tscene\ta.lws";
    Manifest manifest;
    std::string error;
    ASSERT_TRUE(Parse(text, &manifest, &error)) << error;
    // Blanks around the file name are dropped but the one inside stays, so a name may hold spaces.
    EXPECT_EQ(manifest.music, "Borva Drum.it");
    EXPECT_EQ(manifest.musicLine, 3);
    ASSERT_TRUE(manifest.endRow.has_value());
    EXPECT_EQ(*manifest.endRow, 384u);
    ASSERT_EQ(manifest.parts.size(), 3u);
    EXPECT_EQ(manifest.parts[0].name, "intro");
    EXPECT_EQ(manifest.parts[0].kind, PartKind::Picture);
    EXPECT_EQ(manifest.parts[0].file, "title screen.png");
    EXPECT_EQ(manifest.parts[0].line, 6);
    EXPECT_EQ(manifest.parts[1].name, "city_2");
    EXPECT_EQ(manifest.parts[1].kind, PartKind::Scene);
    EXPECT_EQ(manifest.parts[1].file, "Scenes/City.lws");
    EXPECT_EQ(manifest.parts[2].name, "x-1");
    EXPECT_EQ(manifest.parts[2].file, "a.lws");
}

TEST(Manifest, ADemoWithoutMusicRunsItsRate) {
    Manifest manifest;
    std::string error;
    ASSERT_TRUE(Parse("rows-per-second 7.5\nend 100\npart a picture a.bmp\n", &manifest, &error)) << error;
    EXPECT_TRUE(manifest.music.empty());
    EXPECT_EQ(manifest.rowsPerSecond, 7.5);
    EXPECT_EQ(*manifest.endRow, 100u);
}

struct Refusal {
    const char* text;
    const char* error;
};

class ManifestRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(ManifestRefusal, NamesTheLineAndTheFault) {
    Manifest manifest;
    // Set beforehand to show whether a failing parse wrote anything into the caller's manifest.
    manifest.music = "kept";
    std::string error;
    EXPECT_FALSE(Parse(GetParam().text, &manifest, &error));
    EXPECT_EQ(error, GetParam().error);
    EXPECT_EQ(manifest.music, "kept") << "a refused manifest changes nothing";
}

// A fault in one line names that line; something absent from the whole text gives no number. Line
// faults come first: "rows-per-second 0" also lacks an end and a part, yet the rate is reported.
// 4294967296 is 2^32, one more than 32 unsigned bits hold.
const Refusal kRefusals[] = {
    {"music a.it\npart a scene a.lws\npicture b.png\n",
     "demo.manifest:3: unknown keyword \"picture\" (music, rows-per-second, end, part; # starts a comment)"},
    {"music\npart a scene a.lws\n", "demo.manifest:1: music: no file named"},
    {"music a.it\nmusic b.it\npart a scene a.lws\n", "demo.manifest:2: music: a second music line (the first is line 1)"},
    {"rows-per-second 8\nmusic a.it\n",
     "demo.manifest:2: music: rows-per-second was given on line 1; a demo has music or a rate, not both"},
    {"music a.it\nrows-per-second 8\n",
     "demo.manifest:2: rows-per-second: music was given on line 1; a demo has music or a rate, not both"},
    {"rows-per-second 0\n", "demo.manifest:1: rows-per-second: \"0\" is not a number above 0 and at most 1000"},
    {"rows-per-second fast\n", "demo.manifest:1: rows-per-second: \"fast\" is not a number above 0 and at most 1000"},
    {"rows-per-second 1e9\n", "demo.manifest:1: rows-per-second: \"1e9\" is not a number above 0 and at most 1000"},
    {"rows-per-second nan\n", "demo.manifest:1: rows-per-second: \"nan\" is not a number above 0 and at most 1000"},
    {"rows-per-second 8 9\n", "demo.manifest:1: rows-per-second: \"8\" is not a number above 0 and at most 1000"},
    {"rows-per-second 8\nrows-per-second 9\n", "demo.manifest:2: rows-per-second: a second rate (the first is line 1)"},
    {"music a.it\nend -5\n", "demo.manifest:2: end: \"-5\" is not a row number (a whole number from 0)"},
    {"music a.it\nend 4294967296\n",
     "demo.manifest:2: end: \"4294967296\" is not a row number (a whole number from 0)"},
    {"music a.it\nend 1.5\n", "demo.manifest:2: end: \"1.5\" is not a row number (a whole number from 0)"},
    {"music a.it\nend 5\nend 6\n", "demo.manifest:3: end: a second end (the first is line 2)"},
    {"music a.it\npart a scene\n",
     "demo.manifest:2: part: expected \"part NAME scene FILE\" or \"part NAME picture FILE\""},
    {"music a.it\npart\n", "demo.manifest:2: part: expected \"part NAME scene FILE\" or \"part NAME picture FILE\""},
    {"music a.it\npart city:1 scene a.lws\n",
     "demo.manifest:2: part: \"city:1\" is not a part name (1 to 64 letters, digits, '_' and '-')"},
    {"music a.it\npart a movie a.avi\n", "demo.manifest:2: part: \"movie\" is neither scene nor picture"},
    {"music a.it\npart a scene a.lws\n\npart a picture b.png\n",
     "demo.manifest:4: part: the name \"a\" is taken by line 2"},
    {"# nothing\n", "demo.manifest: neither a music line nor a rows-per-second line"},
    {"rows-per-second 8\npart a scene a.lws\n",
     "demo.manifest: a demo without music needs an end line (the row it ends on)"},
    {"music a.it\nend 10\n", "demo.manifest: no part is listed"},
    {"", "demo.manifest: neither a music line nor a rows-per-second line"},
};

INSTANTIATE_TEST_SUITE_P(Table, ManifestRefusal, ::testing::ValuesIn(kRefusals));

TEST(Manifest, ALongNameTooManyPartsOrABinaryFileIsRefused) {
    Manifest manifest;
    std::string error;
    EXPECT_FALSE(Parse(std::string("music a.it\npart a scene a\0.lws\n", 26), &manifest, &error));
    EXPECT_EQ(error, "demo.manifest:2: a NUL byte: this is not a text file");
    const std::string longName(syncdemo::kMaxPartName + 1, 'n');
    EXPECT_FALSE(Parse("music a.it\npart " + longName + " scene a.lws\n", &manifest, &error));
    // The long name is quoted shortened, and rfind from position 0 returns 0 only if the message
    // starts with this text.
    EXPECT_EQ(error.rfind("demo.manifest:2: part: \"nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn...\" is not a part name", 0),
              0u)
        << error;
    std::string many = "music a.it\n";
    for (size_t i = 0; i <= syncdemo::kMaxParts; ++i) many += "part p" + std::to_string(i) + " picture a.png\n";
    EXPECT_FALSE(Parse(many, &manifest, &error));
    EXPECT_EQ(error, "demo.manifest:1002: part: more than 1000 parts");
}

TEST(Manifest, ThePartTracksValueSelectsByItsFloor) {
    struct Case {
        double value;
        int index;
    };
    // With 3 parts the valid values run from 0 up to but not including 3. Truncation would turn
    // -0.01 into part 0, where the floor gives -1. Converting 1e300, NaN or infinity to int is
    // undefined, so the range must be tested before the cast.
    for (const Case c : {Case{0.0, 0}, Case{0.99, 0}, Case{1.0, 1}, Case{2.5, 2}, Case{2.999, 2}, Case{3.0, -1},
                         Case{-0.01, -1}, Case{-1.0, -1}, Case{1e300, -1}, Case{std::nan(""), -1},
                         Case{HUGE_VAL, -1}}) {
        EXPECT_EQ(syncdemo::PartIndex(c.value, 3), c.index) << c.value;
    }
}

}  // namespace
