// The big-endian readers on their own: widths, values, and what happens at
// the end of the content.

#include <string>

#include "lwo_test_helpers.h"

namespace {

using lwotest::MakeFile;

// Runs the readers directly on raw bytes, with no FORM or chunk around them. The loader is
// declared last and so destroyed first, while the scene and file it was given in Begin still
// exist.
struct Reader {
    explicit Reader(std::vector<uint8_t> bytes) : file(MakeFile(bytes)) { loader.Begin(file.get(), &scene); }
    Scene scene;
    std::unique_ptr<MemoryFile> file;
    LwoLoader loader;
};

struct VxCase {
    std::vector<uint8_t> bytes;
    uint32_t index;
    uint32_t consumed;
};

// A first byte of 0xFF marks the four-byte form, with the index in the other three bytes;
// otherwise two bytes are the index. So FE FF gives 0xFEFF and leaves the 99 unread, and an 0xFF
// further on marks nothing.
TEST(LwoPrimitives, ReadVXTakesTwoOrFourBytes) {
    const VxCase cases[] = {
        {{0xFF, 0x01, 0x02, 0x03}, 0x010203, 4},
        {{0x01, 0x02}, 0x0102, 2},
        {{0xFE, 0xFF, 0x99}, 0xFEFF, 2},
        {{0xFF, 0x00, 0x00, 0x05}, 5, 4},  // long form of a small index
        {{0x00, 0x00, 0xFF}, 0, 2},
    };
    for (const VxCase& c : cases) {
        Reader r(c.bytes);
        // Starts at a value no case expects, so a result that was never written would show.
        uint32_t index = 0xDEAD;
        EXPECT_EQ(r.loader.ReadVX(&index), c.consumed);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(r.loader.cursor, r.file->bytes.data() + c.consumed);
        EXPECT_FALSE(r.loader.outOfContent);
    }
}

// The cuts leave three of four bytes, one of two, and none. The index becomes 0 instead of keeping
// its 7 or a partial value, and the bytes left over count as used up.
TEST(LwoPrimitives, ReadVXCutByTheEndOfContentReadsNothing) {
    for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{0xFF, 0x01, 0x02}, std::vector<uint8_t>{0x01},
                                              std::vector<uint8_t>{}}) {
        Reader r(bytes);
        uint32_t index = 7;
        r.loader.ReadVX(&index);
        EXPECT_EQ(index, 0u);
        EXPECT_TRUE(r.loader.outOfContent);
        EXPECT_EQ(r.loader.Remaining(), 0u);
    }
}

struct S0Case {
    std::string bytes;  // may hold NULs
    std::string text;
    uint32_t consumed;
};

// The count covers text, zero byte and, if that sum is odd, a pad byte. "abc" takes 3 + 1 = 4 and
// no pad; the empty string takes 1 + 1 = 2. The X is the byte that must stay unread.
TEST(LwoPrimitives, ReadS0ConsumesAnEvenCount) {
    const S0Case cases[] = {
        {std::string("ab\0\0X", 5), "ab", 4},  // 3 plus the pad byte
        {std::string("abc\0X", 5), "abc", 4},
        {std::string("\0\0X", 3), "", 2},
        {std::string("a\0X", 3), "a", 2},
    };
    for (const S0Case& c : cases) {
        Reader r(std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()));
        char buffer[256];
        EXPECT_EQ(r.loader.ReadS0(buffer, sizeof buffer), c.consumed) << c.text;
        EXPECT_EQ(std::string(buffer), c.text);
        EXPECT_EQ(r.loader.cursor, r.file->bytes.data() + c.consumed);
        EXPECT_FALSE(r.loader.outOfContent);
    }
}

// The buffer limits what is kept, not what is consumed: 300 characters, the zero and a pad make
// 302, so the next read starts after the whole string. One byte of the buffer goes to the
// terminator, leaving 255 characters.
TEST(LwoPrimitives, ReadS0CutsLongTextToItsBuffer) {
    std::string text(300, 'n');
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    bytes.push_back(0);
    Reader r(bytes);
    char buffer[LwoLoader::kNameBuffer];
    EXPECT_EQ(r.loader.ReadS0(buffer, sizeof buffer), 302u);
    EXPECT_EQ(std::string(buffer), std::string(255, 'n'));
    EXPECT_FALSE(r.loader.outOfContent);
}

// The buffer must be terminated even though the content had no zero byte, so it can still be used
// as a string.
TEST(LwoPrimitives, ReadS0WithoutTerminatorStopsAtTheEndOfContent) {
    Reader r({'a', 'b', 'c'});
    char buffer[8];
    r.loader.ReadS0(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), "abc");
    EXPECT_TRUE(r.loader.outOfContent);
    EXPECT_EQ(r.loader.Remaining(), 0u);
}

// The four reads follow one another through 14 bytes, so a wrong width spoils the later values
// too. 3F C0 00 00 is the IEEE float 1.5.
TEST(LwoPrimitives, NumbersAreBigEndian) {
    Reader r({0x12, 0x34, 0x89, 0xAB, 0xCD, 0xEF, 0x3F, 0xC0, 0x00, 0x00, 'T', 'A', 'G', 'S'});
    uint16_t u2 = 0;
    uint32_t u4 = 0;
    float f4 = 0.0f;
    uint32_t id = 0;
    EXPECT_EQ(r.loader.ReadU2(&u2), 2u);
    EXPECT_EQ(r.loader.ReadU4(&u4), 4u);
    EXPECT_EQ(r.loader.ReadF4(&f4), 4u);
    EXPECT_EQ(r.loader.ReadID4(&id), 4u);
    EXPECT_EQ(u2, 0x1234);
    EXPECT_EQ(u4, 0x89ABCDEFu);
    EXPECT_EQ(f4, 1.5f);
    EXPECT_EQ(id, LwoId("TAGS"));
    EXPECT_FALSE(r.loader.outOfContent);
}

// Three bytes are there and eight are asked for. The result is still 8, so a caller learns of the
// failure from outOfContent and not from the returned count. No value is partly filled, and later
// reads give zeros too.
TEST(LwoPrimitives, AReadPastTheContentYieldsZerosAndIsRemembered) {
    Reader r({0x01, 0x02, 0x03});
    uint32_t values[2] = {9, 9};
    EXPECT_EQ(r.loader.ReadU4(values, 2), 8u);
    EXPECT_EQ(values[0], 0u);
    EXPECT_EQ(values[1], 0u);
    EXPECT_TRUE(r.loader.outOfContent);
    Vec3 v{1, 1, 1};
    r.loader.ReadVEC12(&v);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
}

}  // namespace
