// Every picture decodes through the engine's own texture path.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/demo_files.h"
#include "content/pictures.h"
#include "content_test_support.h"
#include "gl_offscreen.h"
#include "resources/texture.h"
#include "vfs/memory_file.h"

namespace {

using contenttest::Decode;

bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

class Pictures : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(gl.ok()) << gl.error(); }
    const content::NamedFile& File(const std::string& name) {
        const content::NamedFile* file = contenttest::Find(contenttest::FastFiles(), name);
        EXPECT_NE(file, nullptr) << name;
        return *file;
    }
    GlOffscreen gl{16, 16};
};

TEST_F(Pictures, ScriptPicturesDecodeAtScreenSize) {
    for (const char* name : demo::kPictureFiles) {
        const auto texture = Decode(File(name));
        ASSERT_NE(texture, nullptr) << name;
        EXPECT_EQ(texture->width, content::kScreenWidth) << name;
        EXPECT_EQ(texture->height, content::kScreenHeight) << name;
    }
}

TEST_F(Pictures, ScenePicturesDecodeWithSidesThatArePowersOfTwo) {
    int decoded = 0;
    for (const std::string& name : content::ScenePictureNames()) {
        const content::NamedFile* file = contenttest::Find(contenttest::FastFiles(), name);
        ASSERT_NE(file, nullptr) << name << " is drawn but never packed";
        const auto texture = Decode(*file);
        ASSERT_NE(texture, nullptr) << name;
        EXPECT_TRUE(PowerOfTwo(texture->width) && PowerOfTwo(texture->height))
            << name << " is " << texture->width << " x " << texture->height;
        ++decoded;
    }
    EXPECT_GT(decoded, 0);
}

// Mean difference per colour channel (0..255) of two decoded pictures of
// the same size.
double MeanDifference(const Texture& a, const Texture& b) {
    const int rowBytes = (a.width * 3 + 3) / 4 * 4;
    double sum = 0.0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width * 3; ++x)
            sum += std::abs(static_cast<int>(a.pixels[y * rowBytes + x]) - static_cast<int>(b.pixels[y * rowBytes + x]));
    return sum / (static_cast<double>(a.width) * a.height * 3);
}

TEST_F(Pictures, FlickerPairsAreStrongContrasts) {
    struct Pair {
        const char* first;
        const char* second;
    };
    using demo::kPictureFiles;
    for (const Pair& pair : {Pair{kPictureFiles[demo::kFlickerAFirst], kPictureFiles[demo::kFlickerASecond]},
                             Pair{kPictureFiles[demo::kFlickerBFirst], kPictureFiles[demo::kFlickerBSecond]}}) {
        const auto a = Decode(File(pair.first)), b = Decode(File(pair.second));
        ASSERT_TRUE(a && b);
        EXPECT_GT(MeanDifference(*a, *b), 160.0) << pair.first << " and " << pair.second;
    }
    // The two pairs are different patterns, not one shown twice.
    const auto first = Decode(File(kPictureFiles[demo::kFlickerAFirst]));
    const auto other = Decode(File(kPictureFiles[demo::kFlickerBFirst]));
    EXPECT_GT(MeanDifference(*first, *other), 40.0);
}

TEST_F(Pictures, UnknownScenePictureIsRefused) {
    EXPECT_THROW(content::DrawScenePicture("nothing.png"), std::invalid_argument);
}

}  // namespace
