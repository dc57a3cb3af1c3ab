// The inspector's JSON writer: string escaping for every awkward byte, and
// documents that a strict reader accepts.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "json_value.h"
#include "json_writer.h"

namespace {

using lwinspect::JsonString;
using lwinspect::JsonWriter;

// One input with the literal it must become. The field what is the label that test output shows.
struct EscapeCase {
    const char* what;
    std::string input;
    std::string literal;  // the JSON string literal expected
};

// GoogleTest finds this by argument lookup and prints the label; without it the raw bytes of the
// struct would be printed.
void PrintTo(const EscapeCase& c, std::ostream* out) { *out << c.what; }

class JsonStringEscaping : public testing::TestWithParam<EscapeCase> {};

// Compares the literal exactly and then only checks that the reader takes it as a string. The
// decoded text is not compared with the input, because replaced bytes cannot come back.
TEST_P(JsonStringEscaping, WritesTheExpectedLiteralThatAStrictReaderAccepts) {
    const EscapeCase& c = GetParam();
    const std::string literal = JsonString(c.input);
    EXPECT_EQ(literal, c.literal);
    std::string error;
    auto parsed = JsonValue::Parse(literal, &error);
    ASSERT_NE(parsed, nullptr) << error;
    EXPECT_EQ(parsed->type(), JsonValue::Type::String);
}

// The six ASCII characters of the escape, not the replacement character itself: the writer is
// expected to escape it.
const std::string kFffd = "\\ufffd";

// Bytes that can begin no valid sequence are replaced one by one, so the overlong C0 AF gives two
// replacements. A valid beginning that breaks off gives one in all: E2 82 before z becomes a
// single replacement and the z stays. The control-byte and NUL cases pass their length to
// std::string; without it the NUL case would end after the a.
INSTANTIATE_TEST_SUITE_P(
    Bytes, JsonStringEscaping,
    testing::Values(
        EscapeCase{"plain", "Skin", "\"Skin\""}, EscapeCase{"empty", "", "\"\""},
        EscapeCase{"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        EscapeCase{"short escapes", "\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
        EscapeCase{"other control bytes", std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\\u007f\""},
        EscapeCase{"NUL inside", std::string("a\0b", 3), "\"a\\u0000b\""},
        EscapeCase{"slash kept", "C:/x", "\"C:/x\""},
        EscapeCase{"valid two, three and four byte sequences", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
                   "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\""},
        EscapeCase{"lone continuation byte", "a\x80z", "\"a" + kFffd + "z\""},
        EscapeCase{"bytes that never start a sequence", "\xc0\xc1\xf5\xff", "\"" + kFffd + kFffd + kFffd + kFffd + "\""},
        EscapeCase{"overlong two-byte form", "\xc0\xaf", "\"" + kFffd + kFffd + "\""},
        EscapeCase{"overlong three-byte form", "\xe0\x80\xaf", "\"" + kFffd + kFffd + kFffd + "\""},
        EscapeCase{"surrogate", "\xed\xa0\x80", "\"" + kFffd + kFffd + kFffd + "\""},
        EscapeCase{"above U+10FFFF", "\xf4\x90\x80\x80", "\"" + kFffd + kFffd + kFffd + kFffd + "\""},
        EscapeCase{"truncated sequence then ASCII", "\xe2\x82z", "\"" + kFffd + "z\""},
        EscapeCase{"truncated sequence at the end", "x\xf0\x9f\x98", "\"x" + kFffd + "\""},
        EscapeCase{"Latin-1 name", "caf\xe9", "\"caf" + kFffd + "\""}));

TEST(JsonWriter, NestedDocumentReadsBackWithItsValues) {
    std::string out;
    // The writer appends to out, so out must stay alive while json is in use.
    JsonWriter json(&out);
    json.BeginObject();
    json.Key("name");
    json.String("a\"b");
    json.Key("none");
    json.StringOrNull(std::nullopt);
    json.Key("count");
    json.Int(-7);
    json.Key("big");
    // Too large for a signed 32-bit integer, so it shows that Int keeps the wider range.
    json.Int(4294967295LL);
    json.Key("vector");
    // A value with no exact binary form, an exact one, and one large enough to need an exponent.
    const float v[3] = {0.1f, -2.5f, 1e20f};
    json.Floats(v, 3);
    json.Key("empty");
    json.BeginArray();
    json.EndArray();
    json.Key("items");
    json.BeginArray();
    json.BeginObject();
    json.Key("flag");
    json.Bool(true);
    json.EndObject();
    // A null straight after an object in the same array checks the comma between elements of
    // different kinds.
    json.Null();
    json.EndArray();
    json.EndObject();
    // Stops here when a container is still open, before the text is parsed.
    ASSERT_TRUE(json.Complete());

    std::string error;
    auto doc = JsonValue::Parse(out, &error);
    ASSERT_NE(doc, nullptr) << error << "\n" << out;
    EXPECT_EQ((*doc)["name"].AsString(), "a\"b");
    EXPECT_TRUE((*doc)["none"].IsNull());
    EXPECT_EQ((*doc)["count"].AsNumber(), -7);
    EXPECT_EQ((*doc)["big"].AsNumber(), 4294967295.0);
    ASSERT_EQ((*doc)["vector"].size(), 3u);
    // Shortest round-trip form: reading the text back gives the same float.
    EXPECT_EQ(static_cast<float>((*doc)["vector"][0].AsNumber()), 0.1f);
    EXPECT_EQ(static_cast<float>((*doc)["vector"][1].AsNumber()), -2.5f);
    EXPECT_EQ(static_cast<float>((*doc)["vector"][2].AsNumber()), 1e20f);
    // Fixes the written form as well: a comma and a space between numbers, and the short digits
    // 0.1 instead of the float's long decimal expansion.
    EXPECT_NE(out.find("[0.1, -2.5, 1e+20]"), std::string::npos) << out;
    EXPECT_EQ((*doc)["empty"].size(), 0u);
    EXPECT_TRUE((*doc)["items"][0]["flag"].AsBool());
    EXPECT_TRUE((*doc)["items"][1].IsNull());
    // Keys are compared in document order, so the writer must keep the order of the calls.
    EXPECT_EQ((*doc).Keys(), (std::vector<std::string>{"name", "none", "count", "big", "vector", "empty", "items"}));
}

// JSON has no NaN or infinity. Each one becomes null in its own place, so the finite 1.0 is still
// the fourth element. The array alone is a complete document.
TEST(JsonWriter, NonFiniteFloatsBecomeNull) {
    const float values[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), 1.0f};
    std::string out;
    JsonWriter json(&out);
    json.Floats(values, 4);
    ASSERT_TRUE(json.Complete());
    auto doc = JsonValue::Parse(out);
    ASSERT_NE(doc, nullptr) << out;
    EXPECT_TRUE((*doc)[0].IsNull());
    EXPECT_TRUE((*doc)[1].IsNull());
    EXPECT_TRUE((*doc)[2].IsNull());
    EXPECT_EQ((*doc)[3].AsNumber(), 1.0);
}

TEST(JsonReaderForTests, RejectsWhatIsNotJson) {
    // The checks above lean on this reader being strict.
    const std::string bad[] = {"", "{", "{\"a\":1,}", "[1 2]", "\"raw\ncontrol\"", "\"\xff\"", "01", "nan",
                               "{\"a\":1} x", "\"\\ud800\""};
    for (const std::string& text : bad) EXPECT_EQ(JsonValue::Parse(text), nullptr) << text;
}

}  // namespace
