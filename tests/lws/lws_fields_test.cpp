// The field reader behind every number of a scene file line: integers as
// %i and %x read them, with the low 32 bits of the 64-bit value (held at
// the 64-bit ends) for numbers that do not fit, and sscanf's way of
// stopping at the first field that does not match.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

#include "loaders/lws/lws_fields.h"
#include "lws_test_support.h"

namespace {

struct IntCase {
    const char* text;
    bool read;
    int32_t value;     // when read
    const char* rest;  // the word that follows the number, "" for none
};

// Numbers that fit 32 bits, and no numbers at all.
const IntCase kFitting[] = {
    {"0", true, 0, ""},
    {"+7", true, 7, ""},
    {"  \t-5", true, -5, ""},
    {"2147483647", true, INT_MAX, ""},
    {"-2147483648", true, INT_MIN, ""},
    {"0x7fffffff", true, INT_MAX, ""},
    {"0X1f", true, 31, ""},
    {"-0x10", true, -16, ""},
    {"010", true, 8, ""},
    {"-010", true, -8, ""},
    {"08", true, 0, "8"},  // 8 is no octal digit
    {"0x", true, 0, ""},
    {"0xg", true, 0, "g"},  // the prefix is taken, the number is its 0
    {"12abc", true, 12, "abc"},
    {"3 4", true, 3, "4"},
    {"", false, 0, ""},
    {"   ", false, 0, ""},
    {"abc", false, 0, ""},
    {"x10", false, 0, ""},
    {"-", false, 0, ""},
    {"+", false, 0, ""},
    {"- 5", false, 0, ""},
    {"+-5", false, 0, ""},
};

const IntCase kBeyond[] = {
    // Beyond 32 bits: the low 32 bits of the 64-bit value.
    {"2147483648", true, INT_MIN, ""},
    {"-2147483649", true, INT_MAX, ""},
    {"4294967295", true, -1, ""},
    {"4294967296", true, 0, ""},
    {"4294967301", true, 5, ""},
    {"0x80000000", true, INT_MIN, ""},
    {"0xffffffff", true, -1, ""},
    {"0x100000010", true, 16, ""},
    {"9223372036854775807", true, -1, ""},
    {"-9223372036854775808", true, 0, ""},
    // Beyond 64 bits: held at 2^63 - 1 or -2^63 first.
    {"9223372036854775808", true, -1, ""},
    {"99999999999999999999999999", true, -1, ""},
    {"-99999999999999999999999999", true, 0, ""},
    {"0x10000000000000005", true, -1, ""},
    {"0777777777777777777777777", true, -1, ""},
    {"4294967296 7", true, 0, "7"},
};

void CheckInt(const IntCase& c) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    LineFields fields(c.text);
    int32_t value = 1234;
    EXPECT_EQ(fields.Int(value), c.read);
    EXPECT_EQ(value, c.read ? c.value : 1234) << "a failed field keeps its target";
    char rest[16] = "unchanged";
    const bool more = fields.Word(rest, sizeof rest);
    if (!c.read) {
        EXPECT_FALSE(more) << "nothing is read after a field that does not match";
        EXPECT_STREQ(rest, "unchanged");
    } else {
        EXPECT_EQ(more, *c.rest != '\0');
        if (more) {
            EXPECT_STREQ(rest, c.rest);
        }
    }
    EXPECT_EQ(fields.stored(), c.read ? (more ? 2 : 1) : 0);
}

TEST(LineFields, IntegersAtAndBeyondTheIntRange) {
    for (const IntCase& c : kFitting) CheckInt(c);
    for (const IntCase& c : kBeyond) CheckInt(c);
}

// Numbers that fit read exactly as sscanf reads them, up to where the next
// field starts, so files of ordinary numbers load as they always did.
TEST(LineFields, NumbersThatFitReadAsSscanfReadsThem) {
    for (const IntCase& c : kFitting) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        int32_t expected = 1234;
        char expectedRest[16] = "";
        const int scanned = std::sscanf(c.text, "%i%15s", &expected, expectedRest);
        LineFields fields(c.text);
        int32_t value = 1234;
        char rest[16] = "";
        fields.Int(value);
        fields.Word(rest, sizeof rest);
        EXPECT_EQ(value, expected);
        EXPECT_STREQ(rest, expectedRest);
        EXPECT_EQ(fields.stored(), std::max(scanned, 0)) << "sscanf says EOF for a line without fields";
    }
}

TEST(LineFields, HexadecimalIdentifiers) {
    struct Case {
        const char* text;
        bool read;
        uint32_t value;
    };
    const Case cases[] = {
        {"10000000", true, 0x10000000u},  {"30000002", true, 0x30000002u}, {"0x1F", true, 0x1Fu},
        {"ffffffff", true, 0xFFFFFFFFu},  {"-1", true, 0xFFFFFFFFu},       {"+a", true, 10u},
        {"123456789", true, 0x23456789u},  // low 32 bits
        {"1FFFFFFFF", true, 0xFFFFFFFFu},
        {"10000000000000000", true, 0xFFFFFFFFu},  // beyond 64 bits: held at 2^64 - 1
        {"-10000000000000000", true, 0xFFFFFFFFu},
        {"", false, 0}, {"g1", false, 0}, {"-", false, 0}, {"x1", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        uint32_t value = 77;
        EXPECT_EQ(LineFields(c.text).Hex(value), c.read);
        EXPECT_EQ(value, c.read ? c.value : 77u);
    }
}

TEST(LineFields, FieldsInOrderStopAtTheFirstThatDoesNotMatch) {
    LineFields fields("Key 1.5 -2 3 0.25 x 9");
    float value = 0, time = 0, tension = 0, next = -1;
    int32_t span = 0;
    EXPECT_TRUE(fields.Skip());
    EXPECT_TRUE(fields.Float(value));
    EXPECT_TRUE(fields.Float(time));
    EXPECT_TRUE(fields.Int(span));
    EXPECT_TRUE(fields.Float(tension));
    EXPECT_FALSE(fields.Float(next));
    int32_t after = -1;
    EXPECT_FALSE(fields.Int(after)) << "9 comes after the field that failed";
    EXPECT_EQ(value, 1.5f);
    EXPECT_EQ(time, -2.0f);
    EXPECT_EQ(span, 3);
    EXPECT_EQ(tension, 0.25f);
    EXPECT_EQ(next, -1.0f);
    EXPECT_EQ(after, -1);
    EXPECT_EQ(fields.stored(), 4) << "the skipped word does not count";
}

TEST(LineFields, WordsAreCutToTheirBufferAndTheRestIsTheNextField) {
    LineFields fields("  abcdef 12");
    char word[4] = "";
    char more[8] = "";
    int32_t number = 0;
    EXPECT_TRUE(fields.Word(word, sizeof word));
    EXPECT_TRUE(fields.Word(more, sizeof more));
    EXPECT_TRUE(fields.Int(number));
    EXPECT_STREQ(word, "abc");
    EXPECT_STREQ(more, "def");
    EXPECT_EQ(number, 12);
}

// The same numbers arriving through scene lines.
TEST_F(LwsTest, SceneNumbersBeyondTheIntRangeTakeTheirLow32Bits) {
    PutObject();
    lws::SceneWriter writer;
    writer.Line("PreviewFirstFrame 4294967296")
        .Line("PreviewLastFrame 4294967295")
        .Line("FramesPerSecond 0x1E")
        .LoadObjectLayer(1, "cube.lwo")
        .Line("ShadowOptions 0x104")          // low byte 4: unlit
        .Line("MorphTarget 99999999999999999999")  // held at 2^63 - 1: low byte 255, no target
        .AddLight()
        .Line("LightType 4294967298")  // 2: distant
        .Line("LightFalloffType -4294967295");
    ASSERT_TRUE(Load(writer));
    EXPECT_EQ(scene.firstFrame, 0.0f);
    EXPECT_EQ(scene.lastFrame, 4294967295.0f);
    EXPECT_EQ(scene.framesPerSecond, 30.0f);
    ASSERT_EQ(scene.objectCount(), 1u);
    EXPECT_TRUE(scene.objects[0]->flags & Unlit);
    EXPECT_EQ(scene.objects[0]->morphTargetId, -2);
    ASSERT_EQ(scene.lightCount(), 1u);
    EXPECT_EQ(scene.lights[0]->lightType, Directional);
    EXPECT_EQ(scene.lights[0]->falloff, 1);
}

}  // namespace
