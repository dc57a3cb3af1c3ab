// The files the scenes' action items and point caches name: each is packed,
// and each is what the engine's loaders take (samples, the scene's module,
// the numbered pictures, the point cache, the particle scene's files).

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "content/effects.h"
#include "content/scenes.h"
#include "content/wav.h"
#include "content_test_support.h"
#include "gl_offscreen.h"
#include "resources/texture.h"
#include "sound/sound_library.h"
#include "vfs/memory_file.h"

namespace {

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
    return (static_cast<uint32_t>(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}

TEST(WavFile, HoldsSixteenBitMonoPcmLittleEndian) {
    const std::vector<uint8_t> wav = content::WavFile({0, 1, -1, 32767, -32768}, 22050);
    ASSERT_EQ(wav.size(), 44u + 10u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(Le32(wav, 4), wav.size() - 8);
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Le32(wav, 16), 16u);
    EXPECT_EQ(Le16(wav, 20), 1u);   // PCM
    EXPECT_EQ(Le16(wav, 22), 1u);   // mono
    EXPECT_EQ(Le32(wav, 24), 22050u);
    EXPECT_EQ(Le32(wav, 28), 44100u);  // bytes per second
    EXPECT_EQ(Le16(wav, 32), 2u);
    EXPECT_EQ(Le16(wav, 34), 16u);
    EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
    EXPECT_EQ(Le32(wav, 40), 10u);
    const std::vector<uint8_t> samples(wav.begin() + 44, wav.end());
    EXPECT_EQ(samples, (std::vector<uint8_t>{0x00, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x80}));
    EXPECT_THROW(content::WavFile({1}, 0), std::invalid_argument);
}

TEST(SequenceName, PutsThreeDigitsWhereTheHashesAre) {
    const struct {
        const char* pattern;
        int number;
        const char* name;
    } cases[] = {
        {"blitz###.png", 1, "blitz001.png"},
        {"blitzmaske###.png", 10, "blitzmaske010.png"},
        {"###.bmp", 999, "999.bmp"},
        {"a###", 42, "a042"},
    };
    for (const auto& c : cases) EXPECT_EQ(content::SequenceName(c.pattern, c.number), c.name) << c.pattern;
    EXPECT_THROW(content::SequenceName("blitz.png", 1), std::invalid_argument);
    EXPECT_THROW(content::SequenceName("blitz##.png", 1), std::invalid_argument);
    EXPECT_THROW(content::SequenceName("blitz###.png", 1000), std::invalid_argument);
}

const content::NamedFile& Packed(const std::string& name) {
    const content::NamedFile* file = contenttest::Find(contenttest::FastFiles(), name);
    if (!file) throw std::runtime_error(name + " is not packed");
    return *file;
}

// The words of an item's arguments.
std::vector<std::string> Words(const std::string& arguments) {
    std::istringstream in(arguments);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

TEST(ActionFiles, SamplesAndTheScenesModuleLoadInTheSoundLibrary) {
    int samples = 0, modules = 0;
    for (const content::SceneContent& scene : content::DemoScenes())
        for (const auto& action : scene.summary.actions) {
            if (action.kind != "ACTSFX" && action.kind != "ACTMOD") continue;
            const std::string name = Words(action.arguments).at(0);
            SCOPED_TRACE(scene.name + ": " + name);
            const content::NamedFile* file = contenttest::Find(contenttest::FastFiles(), name);
            ASSERT_NE(file, nullptr) << "not packed";
            const auto size = static_cast<uint32_t>(file->bytes.size());
            if (action.kind == "ACTSFX") {
                const snd::Handle sample = snd::SampleLoad(file->bytes.data(), size, 16, 0);
                EXPECT_NE(sample, 0u);
                snd::SampleFree(sample);
                // 16-bit mono, and long enough to be heard.
                EXPECT_EQ(Le16(file->bytes, 22), 1u);
                EXPECT_EQ(Le16(file->bytes, 34), 16u);
                EXPECT_GT(Le32(file->bytes, 40) / 2, Le32(file->bytes, 24) / 4) << "shorter than a quarter second";
                ++samples;
            } else {
                const snd::Handle music = snd::MusicLoad(file->bytes.data(), size, 0);
                EXPECT_NE(music, 0u);
                EXPECT_TRUE(snd::MusicPlayEx(music, 0, snd::kMusicLoop, true)) << "no order 0";
                snd::MusicFree(music);
                ++modules;
            }
        }
    EXPECT_GE(samples, 2);
    EXPECT_GE(modules, 1);
}

TEST(ActionFiles, ThePointCacheHasAPointForEveryVertexAndCoversTheScene) {
    int caches = 0;
    for (const content::SceneContent& scene : content::DemoScenes())
        for (const auto& cache : scene.summary.caches) {
            SCOPED_TRACE(cache.cache.file);
            const content::NamedFile& file = Packed(cache.cache.file);
            ASSERT_GE(file.bytes.size(), 16u);
            const uint32_t sampleCount = Be32(file.bytes, 0), pointCount = Be32(file.bytes, 4);
            EXPECT_EQ(file.bytes.size(), 8u + 4u * sampleCount + 12ull * sampleCount * pointCount);
            ASSERT_GE(sampleCount, 2u);
            uint32_t secondBits = Be32(file.bytes, 12);
            float second = 0;
            std::memcpy(&second, &secondBits, 4);
            // Whole engine frames per sample, as the engine truncates.
            const int framesPerSample = static_cast<int>(second * 30.0f);
            EXPECT_GE(framesPerSample, 1);
            // A spacing just under a whole frame would lose one to truncation.
            EXPECT_NEAR(second * 30.0f, static_cast<float>(framesPerSample), 1e-3f);
            EXPECT_GE(cache.cache.startFrame + static_cast<int>(sampleCount - 1) * framesPerSample, content::kSceneFrames);
            EXPECT_GT(pointCount, 0u);
            ++caches;
        }
    EXPECT_GE(caches, 1);
}

class SequencePictures : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(gl.ok()) << gl.error(); }
    GlOffscreen gl{16, 16};
};

TEST_F(SequencePictures, EveryFrameAndMaskDecodesAtOneSizeAndTheMaskIsClearAtTheBorder) {
    int sequences = 0;
    for (const content::SceneContent& scene : content::DemoScenes())
        for (const auto& action : scene.summary.actions) {
            if (action.kind != "ACTBAMM") continue;
            const std::vector<std::string> words = Words(action.arguments);
            ASSERT_EQ(words.size(), 4u);
            const int frames = std::stoi(words[2]);
            ASSERT_GT(frames, 0);
            std::vector<uint8_t> previousMask;
            for (int i = 1; i <= frames; ++i) {
                const std::string colourName = content::SequenceName(words[0], i);
                const std::string maskName = content::SequenceName(words[1], i);
                SCOPED_TRACE(colourName);
                const auto colour = contenttest::Decode(Packed(colourName));
                const auto mask = contenttest::Decode(Packed(maskName));
                ASSERT_TRUE(colour && mask);
                EXPECT_EQ(colour->width, mask->width);
                EXPECT_EQ(colour->height, mask->height);
                // The quad's edges never show: the mask's outer rows and
                // columns are black.
                const int rowBytes = (mask->width * 3 + 3) / 4 * 4;
                int border = 0;
                for (int x = 0; x < mask->width * 3; ++x)
                    border = std::max({border, static_cast<int>(mask->pixels[x]),
                                       static_cast<int>(mask->pixels[(mask->height - 1) * rowBytes + x])});
                EXPECT_EQ(border, 0);
                // Something shows, and every frame differs from the last.
                const std::vector<uint8_t> pixels(mask->pixels, mask->pixels + mask->height * rowBytes);
                EXPECT_GT(*std::max_element(pixels.begin(), pixels.end()), 24);
                EXPECT_NE(pixels, previousMask);
                previousMask = pixels;
            }
            // Nothing past the last frame is needed or packed.
            EXPECT_EQ(contenttest::Find(contenttest::FastFiles(), content::SequenceName(words[0], frames + 1)), nullptr);
            ++sequences;
        }
    EXPECT_GE(sequences, 1);
}

TEST(ActionFiles, TheParticleSceneAndItsObjectsArePacked) {
    int swarms = 0;
    for (const content::SceneContent& scene : content::DemoScenes())
        for (const auto& action : scene.summary.actions) {
            if (action.kind != "ACTSPS") continue;
            const std::string name = Words(action.arguments).at(0);
            ASSERT_EQ(scene.subScenes.size(), 1u);
            const content::SceneContent& sub = scene.subScenes[0];
            EXPECT_EQ(sub.name, name);
            EXPECT_EQ(Packed(name).bytes, sub.scene);
            for (const content::NamedFile& object : sub.objects) EXPECT_EQ(Packed(object.name).bytes, object.bytes);
            EXPECT_GT(sub.summary.layers, 0);
            ++swarms;
        }
    EXPECT_GE(swarms, 1);
}

}  // namespace
