#include "music/demo_music.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "openmpt_reader.h"

namespace {

using musictest::LoadedModule;
using musictest::Measure;
using musictest::Level;

constexpr int kOrders = 20;
constexpr int kChannels = 12;
constexpr int kSamples = 11;
// Rows of each order in the normal variant; the fast one keeps a quarter.
constexpr int kRows[kOrders] = {64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 128, 64, 128, 128, 128};

class DemoModule : public ::testing::TestWithParam<bool> {
protected:
    static const std::vector<uint8_t>& Bytes(bool fast) {
        static const std::vector<uint8_t> normal = music::ComposeDemoModule(false);
        static const std::vector<uint8_t> quick = music::ComposeDemoModule(true);
        return fast ? quick : normal;
    }
    bool Fast() const { return GetParam(); }
};

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

TEST_P(DemoModule, LoadsCleanlyWithTheStructureWritten) {
    LoadedModule module(Bytes(Fast()));
    ASSERT_TRUE(module.Ok()) << module.Error();
    for (const std::string& line : module.LogLines()) {
        EXPECT_EQ(Lower(line).find("warning"), std::string::npos) << line;
        EXPECT_EQ(Lower(line).find("error"), std::string::npos) << line;
    }
    EXPECT_EQ(module.Metadata("type"), "it");
    EXPECT_EQ(module.Metadata("title"), "borvadrum");
    EXPECT_EQ(openmpt_module_get_num_channels(module.Get()), kChannels);
    EXPECT_EQ(openmpt_module_get_num_samples(module.Get()), kSamples);
    ASSERT_EQ(openmpt_module_get_num_orders(module.Get()), kOrders);
    for (int order = 0; order < kOrders; ++order) {
        const int pattern = openmpt_module_get_order_pattern(module.Get(), order);
        EXPECT_EQ(openmpt_module_get_pattern_num_rows(module.Get(), pattern), Fast() ? kRows[order] / 4 : kRows[order])
            << "order " << order;
    }
}

TEST_P(DemoModule, LastsAboutThreeMinutesOrAFewSeconds) {
    LoadedModule module(Bytes(Fast()));
    ASSERT_TRUE(module.Ok());
    const double seconds = openmpt_module_get_duration_seconds(module.Get());
    if (Fast()) {
        EXPECT_GT(seconds, 3.0);
        EXPECT_LT(seconds, 15.0);
    } else {
        EXPECT_GT(seconds, 170.0);
        EXPECT_LT(seconds, 200.0);
    }
}

// Plays from (order, row) and lists the orders in the sequence they sound:
// the order current at the start of every block that played.
std::vector<int> OrdersHeard(const LoadedModule& module, int order, int repeat, double seconds) {
    openmpt_module_set_repeat_count(module.Get(), repeat);
    openmpt_module_set_position_order_row(module.Get(), order, 0);
    std::vector<int> heard;
    std::vector<float> left(256), right(256);
    const int rate = 8000;
    for (double played = 0.0; played < seconds;) {
        const int now = openmpt_module_get_current_order(module.Get());
        const size_t got = openmpt_module_read_float_stereo(module.Get(), rate, left.size(), left.data(), right.data());
        if (got == 0) break;
        played += static_cast<double>(got) / rate;
        if (heard.empty() || now != heard.back()) heard.push_back(now);
    }
    // Once the song has run off its end the player reports order 0 while it
    // renders its last frames; that is not a jump back to the start.
    if (repeat == 0 && heard.size() > 1 && heard.back() == 0) heard.pop_back();
    return heard;
}

TEST_P(DemoModule, PlaysThroughEveryOrderTheDemoWaitsFor) {
    LoadedModule module(Bytes(Fast()));
    ASSERT_TRUE(module.Ok());
    // The demo starts at order 0, looping, and waits for orders 1 to 10 in turn.
    const std::vector<int> fromStart = OrdersHeard(module, 0, -1, Fast() ? 8.0 : 90.0);
    ASSERT_GE(fromStart.size(), 11u);
    for (int order = 0; order <= 10; ++order) EXPECT_EQ(fromStart[static_cast<size_t>(order)], order);
    // Later it plays from order 11 without looping and waits for 12, 13 and 14;
    // the song then runs on to its end.
    const std::vector<int> fromReturn = OrdersHeard(module, 11, 0, 1000.0);
    std::vector<int> expected;
    for (int order = 11; order < kOrders; ++order) expected.push_back(order);
    EXPECT_EQ(fromReturn, expected);
}

// Seconds from the start until each order begins, up to `lastOrder`.
std::vector<double> OrderStarts(const LoadedModule& module, int lastOrder) {
    openmpt_module_set_repeat_count(module.Get(), 0);
    openmpt_module_set_position_order_row(module.Get(), 0, 0);
    std::vector<double> starts{0.0};
    std::vector<float> left(64), right(64);
    const int rate = 8000;
    double played = 0.0;
    while (static_cast<int>(starts.size()) <= lastOrder) {
        if (openmpt_module_get_current_order(module.Get()) == static_cast<int>(starts.size())) starts.push_back(played);
        const size_t got = openmpt_module_read_float_stereo(module.Get(), rate, left.size(), left.data(), right.data());
        if (got == 0) break;
        played += static_cast<double>(got) / rate;
    }
    return starts;
}

TEST(FastDemoModule, TheTitleOrderOutlastsASlowLoadAndTheRestKeepsItsPace) {
    // A build under the sanitizers loads for a few seconds while the music
    // already plays; the title (order 0) must still be on when it is done.
    LoadedModule module(music::ComposeDemoModule(true));
    ASSERT_TRUE(module.Ok());
    const std::vector<double> starts = OrderStarts(module, 3);
    ASSERT_EQ(starts.size(), 4u);
    EXPECT_GT(starts[1], 3.0);
    EXPECT_LT(starts[1], 5.0);
    EXPECT_LT(starts[2] - starts[1], 0.5);
    EXPECT_LT(starts[3] - starts[2], 0.5);
}

TEST_P(DemoModule, SomethingStartsOnEveryFlashRow) {
    // The flicker phases flash the screen on rows that are multiples of 8.
    LoadedModule module(Bytes(Fast()));
    ASSERT_TRUE(module.Ok());
    for (int order = 1; order <= 14; ++order) {
        const int pattern = openmpt_module_get_order_pattern(module.Get(), order);
        for (int row = 0; row < openmpt_module_get_pattern_num_rows(module.Get(), pattern); row += 8) {
            bool struck = false;
            for (int channel = 0; channel < kChannels && !struck; ++channel) {
                const int note = module.Command(pattern, row, channel, OPENMPT_MODULE_COMMAND_NOTE);
                struck = note >= 1 && note <= 120;
            }
            EXPECT_TRUE(struck) << "order " << order << " row " << row;
        }
    }
}

TEST_P(DemoModule, EverySampleIsPlayedAndTheTunesStayInAMinor) {
    LoadedModule module(Bytes(Fast()));
    ASSERT_TRUE(module.Ok());
    std::map<int, std::string> names;
    for (int s = 0; s < kSamples; ++s) names[s + 1] = module.SampleName(s);
    const std::set<std::string> pitched{"bass", "pad", "lead", "pluck"};
    const std::set<int> scale{9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    std::set<int> used;
    for (int pattern = 0; pattern < openmpt_module_get_num_patterns(module.Get()); ++pattern) {
        for (int row = 0; row < openmpt_module_get_pattern_num_rows(module.Get(), pattern); ++row) {
            for (int channel = 0; channel < kChannels; ++channel) {
                const int note = module.Command(pattern, row, channel, OPENMPT_MODULE_COMMAND_NOTE);
                const int sample = module.Command(pattern, row, channel, OPENMPT_MODULE_COMMAND_INSTRUMENT);
                if (sample == 0 || note < 1 || note > 120) continue;
                used.insert(sample);
                if (pitched.count(names[sample]) != 0) {
                    EXPECT_EQ(scale.count((note - 1) % 12), 1u)
                        << names[sample] << " note " << note - 1 << " in pattern " << pattern << " row " << row;
                }
            }
        }
    }
    // The fast variant keeps only every fourth row, which drops the offbeat open hats.
    if (!Fast()) {
        for (const auto& [number, name] : names) EXPECT_EQ(used.count(number), 1u) << name << " never plays";
    }
    for (const std::string& name : pitched)
        EXPECT_TRUE(std::any_of(names.begin(), names.end(), [&](const auto& n) { return n.second == name; })) << name;
}

TEST_P(DemoModule, SoundsFromTheStartAndAtTheDropsWithoutClipping) {
    LoadedModule module(Bytes(Fast()));
    ASSERT_TRUE(module.Ok());
    // The intro, the first drop, its return (where the demo restarts) and the final drop.
    for (int order : {0, 5, 11, 17}) {
        SCOPED_TRACE("order " + std::to_string(order));
        openmpt_module_set_position_order_row(module.Get(), order, 0);
        const double seconds = Fast() ? 0.3 : 4.0;
        const std::vector<float> audio = module.Render(seconds);
        ASSERT_EQ(audio.size(), 2 * static_cast<size_t>(seconds * 44100));
        const Level level = Measure(audio);
        EXPECT_GT(level.rms, order == 0 ? 0.02 : 0.08);
        EXPECT_LT(level.clippedFraction, 0.001);
    }
}

TEST_P(DemoModule, IsTheSameOnEveryBuild) {
    EXPECT_EQ(music::ComposeDemoModule(Fast()), Bytes(Fast()));
}

INSTANTIATE_TEST_SUITE_P(Variants, DemoModule, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Fast" : "Normal"; });

TEST(DemoModuleVariants, FastVariantKeepsTheSongButPlaysItQuickly) {
    LoadedModule normal(music::ComposeDemoModule(false));
    LoadedModule fast(music::ComposeDemoModule(true));
    ASSERT_TRUE(normal.Ok());
    ASSERT_TRUE(fast.Ok());
    for (int order = 0; order < kOrders; ++order)
        EXPECT_EQ(openmpt_module_get_order_pattern(normal.Get(), order), openmpt_module_get_order_pattern(fast.Get(), order));
    EXPECT_EQ(openmpt_module_get_current_tempo(normal.Get()), 125);
    EXPECT_EQ(openmpt_module_get_current_speed(normal.Get()), 6);
    EXPECT_EQ(openmpt_module_get_current_tempo(fast.Get()), 255);
    EXPECT_LE(openmpt_module_get_current_speed(fast.Get()), 2);
}

}  // namespace
