// roroz's command line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/roroz_options.h"

namespace {

// Runs argument lists through ParseRorozArguments and checks the options they set or the one-line
// error they give. Parse puts a program name in front, since the parser takes a main-style count
// and array, and works on its own copy of the list. One test covers accepted lists, the other a
// table of refused ones.
bool Parse(std::vector<const char*> arguments, RorozOptions* options, std::string* error) {
    arguments.insert(arguments.begin(), "roroz");
    return ParseRorozArguments(static_cast<int>(arguments.size()), arguments.data(), options, error);
}

TEST(RorozOptions, NothingPlaysTheDataFileAndEditTakesItsFolderEditorAndSize) {
    RorozOptions options;
    std::string error;
    ASSERT_TRUE(Parse({}, &options, &error)) << error;
    EXPECT_FALSE(options.edit);
    // The brackets keep the colons of the IPv6 address apart from the one before the port; the
    // stored host has none.
    ASSERT_TRUE(Parse({"--edit", "my demo", "--size", "800x450", "--sync", "[::1]:2000"}, &options, &error)) << error;
    EXPECT_TRUE(options.edit);
    EXPECT_EQ(options.directory, "my demo");
    EXPECT_EQ(options.width, 800);
    EXPECT_EQ(options.height, 450);
    EXPECT_EQ(options.editorHost, "::1");
    EXPECT_EQ(options.editorPort, 2000);
    // The same options object is used again, so the defaults expected here also prove that values
    // from the previous parse do not linger.
    ASSERT_TRUE(Parse({"--edit", "d"}, &options, &error)) << error;
    EXPECT_EQ(options.editorHost, "127.0.0.1");
    EXPECT_EQ(options.editorPort, 1338);
    EXPECT_EQ(options.width, 640);
    ASSERT_TRUE(Parse({"--help"}, &options, &error));
    EXPECT_TRUE(options.help);
}

TEST(RorozOptions, RefusesWithOneLine) {
    struct Case {
        std::vector<const char*> arguments;
        const char* error;
    };
    // "0x10" is read as width 0 and height 10, not as a hexadecimal number, and fails because
    // sizes start at 1.
    const Case cases[] = {
        {{"--edit"}, "--edit needs a value"},
        {{"--edit", ""}, "--edit needs a folder"},
        {{"--edit", "a", "--edit", "b"}, "--edit is given twice"},
        {{"--size", "800x600"}, "--sync and --size go with --edit"},
        {{"--edit", "a", "--size", "800"}, "--size wants WxH, two whole numbers from 1 to 8192 (got \"800\")"},
        {{"--edit", "a", "--size", "0x10"}, "--size wants WxH, two whole numbers from 1 to 8192 (got \"0x10\")"},
        {{"--edit", "a", "--size", "10x99999"},
         "--size wants WxH, two whole numbers from 1 to 8192 (got \"10x99999\")"},
        {{"--edit", "a", "--sync", "host:0"}, nullptr},
        {{"--fullscreen"}, "unknown option --fullscreen"},
        {{"demo"}, "unexpected argument \"demo\""},
    };
    for (const Case& c : cases) {
        RorozOptions options;
        std::string error;
        EXPECT_FALSE(Parse(c.arguments, &options, &error)) << c.arguments.size();
        // A null error marks a row where only the "--sync: " prefix is checked, leaving the rest
        // of the message free to change.
        if (c.error != nullptr)
            EXPECT_EQ(error, c.error);
        else
            EXPECT_EQ(error.rfind("--sync: ", 0), 0u) << error;
    }
}

}  // namespace
