// Odd parameters for every kind of item: each item is made, run for a few
// frames with odd channel values and ended, under a GL context, without a
// crash or a read outside its data (the sanitizer build checks the latter).

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <string>
#include <vector>

#include "actions/act_bamm.h"
#include "actions/act_pip.h"
#include "actions/act_sps.h"
#include "scene/action_item.h"
#include "actions/music_channels.h"
#include "gl_offscreen.h"
#include "resources/texture.h"
#include "tests/lws/lws_test_support.h"
#include "tests/support/constant_envelope.h"

namespace {

// Gives the items real things to act on, so that odd parameters get past the first lookup: a named
// surface with a texture, scene files of differing quality and a live GL context.
class MalformedItems : public LwsTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok()) << gl.error();
        music_channels::Reset();
        // A scene with a camera, an object on a textured surface "Skin", and
        // files for the items to find.
        PutObject("cube.lwo");
        // A header and version with no content: it has no last frame, which ACTSPS refuses. The
        // next file breaks off inside the header.
        Put("empty.lws", std::string("LWSC\r\n3\r\n"));
        Put("short.lws", std::string("LW"));
        lws::SceneWriter particles;
        // The preview range gives this scene a last frame of 20, so a particle item can accept it.
        particles.PreviewFrames(0, 20).LoadObjectLayer(1, "cube.lwo");
        Put("particles.lws", particles.Text());
        lws::SceneWriter main;
        main.LoadObjectLayer(1, "cube.lwo").AddCamera();
        ASSERT_TRUE(Load(main));
        Surface* skin = scene.FindSurface("Skin");
        ASSERT_NE(skin, nullptr);
        skin->layers[0] = std::make_unique<TextureLayer>();
        skin->layers[0]->projection = 1;
        skin->layerCount = 1;
        // The texture is built by hand instead of loaded from a picture, with the uploaded size
        // equal to the picture size.
        texture.width = texture.height = texture.uploadedWidth = texture.uploadedHeight = 16;
        glGenTextures(1, &texture.glName);
        glBindTexture(GL_TEXTURE_2D, texture.glName);
        // A row is 16 x 3 = 48 bytes, a multiple of 4, so it fits GL's default unpack alignment
        // without padding.
        const std::vector<uint8_t> grey(16 * 16 * 3, 128);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 16, 16, 0, GL_RGB, GL_UNSIGNED_BYTE, grey.data());
        // The layer merely points at the fixture's texture. Precalc follows once this link is in
        // place.
        skin->layers[0]->texture = &texture;
        scene.Precalc(&fileSystem);
    }
    void TearDown() override { music_channels::Reset(); }

    GlOffscreen gl{64, 64};
    Texture texture;
};

struct Odd {
    const char* word;
    std::vector<std::string> arguments;
};

TEST_F(MalformedItems, OddParametersLeaveWorkingOrInertItems) {
    const std::string longWord(600, 'x');
    // A well-formed pattern of 606 characters with its three # in the middle, so its length is the
    // one odd thing about it.
    const std::string longHashes = std::string(300, 'c') + "###" + std::string(300, 'd');
    const std::vector<Odd> table = {
        {"ACTCAM", {"", "garbage", longWord}},
        {"ACTMOD", {"", " ", " cube.lwo 0 0 0", " cube.lwo -1 -1 -1", " cube.lwo 99999999999 0 0", " " + longWord,
                    " empty.lws 2147483647"}},
        {"ACTMVOL", {"", " x", " -2147483648", " 2147483647", " 99999999999999"}},
        {"ACTSFX", {"", " cube.lwo", " " + longWord, " empty.lws"}},
        {"ACTFADE", {"", " 999 -999 2147483647", " a b c", " 1e9"}},
        {"ACTPIP", {"", " Skin", " Skin -5", " Skin 0", " Skin 17", " Skin 2147483647", " Skin 99999999999",
                    " " + longWord + " 8"}},
        {"ACTBAMM", {"", " ", " ###", " # # 1 1", " a## b## 3 1", " a### b### -1 1", " a### b### 1000 1",
                     " a### b### 2147483647 1", " " + longHashes + " " + longHashes + " 2 1", " a### b### 3 nan",
                     " a### b### 3 1e38"}},
        {"ACTSPS", {"", " missing.lws 3 0 10 1 1 1 1 1 1", " short.lws 3 0 10 1 1 1 1 1 1",
                    " empty.lws 3 0 10 1 1 1 1 1 1", " particles.lws -5 0 10 1 1 1 1 1 1",
                    " particles.lws 2147483647 0 10 1 1 1 1 1 1", " particles.lws 2 10 0 1 1 1 1 1 1",
                    " particles.lws 2 -10 0 1 1 1 1 1 1", " particles.lws 2 0 10 nan inf -inf 1e38 -1 nan",
                    " particles.lws 2", " " + longWord}},
    };
    // Ordinary values are mixed with huge, infinite and NaN ones, and one item meets them in this
    // order, keeping its state in between.
    const float values[] = {0.0f, 1.0f, -1.0f, 0.5f, 1e30f, -1e30f, NAN, INFINITY};
    for (const Odd& odd : table) {
        for (const std::string& arguments : odd.arguments) {
            SCOPED_TRACE(std::string(odd.word) + " '" + arguments.substr(0, 40) + "'");
            ActionItem* item = CreateActionItem(odd.word, arguments.c_str(), &fileSystem, &scene);
            // Bad parameters still have to yield an item; rejection shows in its state, not as
            // null.
            ASSERT_NE(item, nullptr);
            // The item is passed this owner by hand and never stored in it, so the scene keeps no
            // pointer to the item destroyed below.
            SceneObject* owner = scene.AddObject();
            owner->flags |= Hidden | Null;
            float time = -5.0f;
            for (float value : values) {
                owner->position.Set(value, value, value);
                // Negative values become exactly -1 in y, the value at which a sound effect
                // triggers. NaN compares false and passes through unchanged.
                owner->scale.Set(value, value < 0 ? -1.0f : value, value);
                item->Render(owner, time);
                // The first call sees time rise from -5 to 44 in steps of 7, the second takes the
                // odd value itself as time, so time also jumps backwards, to infinity and to NaN.
                item->Render(owner, value);
                time += 7.0f;
            }
            DestroyActionItem(item);
            // Asked after every item, so an error is reported under the trace of the item that
            // raised it.
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }
    }
}

TEST_F(MalformedItems, RejectedParametersAreReportedByParse) {
    struct Case {
        const char* word;
        const char* arguments;
        bool parsed;
    };
    // A count of 0 is accepted for ACTBAMM while -1 is not. 1000 has four digits where the names
    // have three #. The refused names have no # at all, or two in one name and three in the other.
    const Case cases[] = {
        {"ACTPIP", " Skin 8", true},
        {"ACTPIP", " Bone 8", false},
        {"ACTBAMM", " a### b### 2 1", true},
        {"ACTBAMM", " x### y### 0 1", true},
        {"ACTBAMM", " a.png b### 2 1", false},
        {"ACTBAMM", " a## b### 2 1", false},
        {"ACTBAMM", " a### b### -1 1", false},
        {"ACTBAMM", " a### b### 1000 1", false},
        {"ACTSPS", " particles.lws 2 0 10 1 1 1 1 1 1", true},
        {"ACTSPS", " particles.lws -1 0 10 1 1 1 1 1 1", false},
        {"ACTSPS", " empty.lws 2 0 10 1 1 1 1 1 1", false},  // last frame 0
        {"ACTSPS", " missing.lws 2 0 10 1 1 1 1 1 1", false},
    };
    for (const Case& c : cases) {
        ActionItem* fresh = nullptr;
        // Items are built directly, since CreateActionItem returns an item whether or not its
        // parameters were accepted and so hides the result of Parse.
        if (std::string(c.word) == "ACTPIP") fresh = new ActPip();
        if (std::string(c.word) == "ACTBAMM") fresh = new ActBamm();
        if (std::string(c.word) == "ACTSPS") fresh = new ActSps();
        // Catches a table row whose word has no branch above.
        ASSERT_NE(fresh, nullptr);
        const uint32_t surfacesBefore = scene.surfaceCount();
        const bool parsed = fresh->Parse(c.arguments, &fileSystem, &scene);
        EXPECT_EQ(parsed, c.parsed) << c.word << c.arguments;
        if (!c.parsed && std::string(c.word) == "ACTBAMM") {
            // A refused ACTBAMM must not leave surfaces behind in the scene, so the count has to
            // match the one taken before Parse.
            EXPECT_EQ(scene.surfaceCount(), surfacesBefore);
        }
        // Ending an item must work after a failed Parse as well as after a successful one.
        DestroyActionItem(fresh);
    }
}

}  // namespace
