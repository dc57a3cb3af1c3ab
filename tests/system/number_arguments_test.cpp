// Numbers from a command line or a page's address: what is taken, what is
// refused, and that a refusal leaves the outputs as they were.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/number_arguments.h"

namespace {

// The long cases fail for different reasons: 999999999 fits an int and is merely above the range,
// while the last two do not fit 32 bits and must not wrap back into it.
TEST(NumberArguments, AWholeNumberIsDigitsOnlyWithinItsRange) {
    struct Case {
        const char* text;
        bool taken;
        int value;
    };
    const Case cases[] = {
        {"0", true, 0},         {"7", true, 7},       {"007", true, 7},
        {"1000000", true, 1000000},                   {"1000001", false, 0},
        {"", false, 0},         {"-1", false, 0},     {"+1", false, 0},
        {" 1", false, 0},       {"1 ", false, 0},     {"1e3", false, 0},
        {"0x10", false, 0},     {"999999999", false, 0},
        {"4294967297", false, 0},  // wraps to 1 in 32 bits
        {"99999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        // No accepted text can give -5, since the range starts at 0, so finding it afterwards
        // shows that a refusal wrote nothing.
        int value = -5;
        EXPECT_EQ(ParseWholeNumber(c.text, 0, 1000000, &value), c.taken);
        EXPECT_EQ(value, c.taken ? c.value : -5);
    }
    int value = -5;
    EXPECT_FALSE(ParseWholeNumber("0", 1, 10, &value)) << "below the range";
    EXPECT_EQ(value, -5);
}

TEST(NumberArguments, APairNeedsBothNumbersAndItsSeparator) {
    int a = -1, b = -1;
    EXPECT_TRUE(ParseNumberPair("640x480", 'x', 1, 8192, &a, &b));
    EXPECT_EQ(a, 640);
    EXPECT_EQ(b, 480);
    EXPECT_TRUE(ParseNumberPair("0:250", ':', 0, 999999, &a, &b));
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 250);
    // 0x480 has its separator but its first number is below 1. In 640x8193 the first number is
    // good and the second too large, so neither may be stored until both have passed.
    for (const char* text : {"640", "640x", "x480", "640x480x2", "640:480", "640X480", "0x480", "640x8193"}) {
        SCOPED_TRACE(text);
        a = b = -1;
        EXPECT_FALSE(ParseNumberPair(text, 'x', 1, 8192, &a, &b));
        EXPECT_EQ(a, -1) << "a refused pair changes neither number";
        EXPECT_EQ(b, -1);
    }
}

TEST(NumberArguments, AListIsSortedWithoutRepeats) {
    struct Case {
        const char* text;
        bool taken;
        std::vector<int> numbers;
    };
    const Case cases[] = {
        {"5", true, {5}},
        {"120,10,45", true, {10, 45, 120}},
        {"3,3,1,3", true, {1, 3}},
        {"0,200", true, {0, 200}},
        {"", false, {}},
        {",", false, {}},
        {"1,", false, {}},
        {",1", false, {}},
        {"1,,2", false, {}},
        {"1, 2", false, {}},
        {"1,-2", false, {}},
        {"1,201", false, {}},
        {"1;2", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        // The old content tells replacing from appending: "5" must give {5}, not {-7, 5}. After a
        // refusal it must still be there, even for "1,201", whose first number was in range.
        std::vector<int> numbers = {-7};
        EXPECT_EQ(ParseNumberList(c.text, 0, 200, &numbers), c.taken);
        EXPECT_EQ(numbers, c.taken ? c.numbers : std::vector<int>{-7});
    }
}

}  // namespace
