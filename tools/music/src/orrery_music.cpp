#include "music/orrery_music.h"

#include <array>

#include "music/it_writer.h"
#include "music/sound_sample.h"
#include "music/synth.h"

// "sphaeren": four bars of A minor, F, C and G at 110 BPM. Three pad voices
// hold each chord, a plucked string walks up and down it in eighths, and a
// kick marks every half bar. One pattern, played twice before the scene
// ends, so it is written once and the order list repeats it.

namespace music {
namespace {

enum Channel : int { kKick, kPad1, kPad2, kPad3, kArp, kChannelCount };
enum SampleNumber : uint8_t { sKick = 1, sPad, sPluck };

constexpr int kRows = 64;
constexpr int kBar = 16;

struct Chord {
    std::array<int, 3> pad;
    std::array<int, 4> arp;
};

// A4 = 440 Hz is IT note 69.
constexpr std::array<Chord, 4> kChords{{
    {{57, 60, 64}, {69, 72, 76, 81}},  // A minor
    {{57, 60, 65}, {65, 69, 72, 77}},  // F
    {{55, 60, 64}, {67, 72, 76, 79}},  // C
    {{55, 59, 62}, {67, 71, 74, 79}},  // G
}};

}  // namespace

std::vector<uint8_t> ComposeOrreryModule() {
    ItSong song;
    song.name = "sphaeren";
    song.channels = kChannelCount;
    song.initialSpeed = 6;
    song.initialTempo = 110;
    song.samples.push_back(SampleFromSound("kick", synth::Kick()));
    song.samples.push_back(SampleFromSound("pad", synth::Pad()));
    song.samples.push_back(SampleFromSound("pluck", synth::Pluck()));
    song.channelSettings.resize(kChannelCount);
    song.channelSettings[kPad1].pan = 20;
    song.channelSettings[kPad3].pan = 44;

    ItPattern pattern(kRows, kChannelCount);
    // The arpeggio goes up and comes back down within each bar.
    constexpr std::array<int, 8> kWalk{0, 1, 2, 3, 2, 1, 2, 3};
    for (int bar = 0; bar < kRows / kBar; ++bar) {
        const Chord& chord = kChords[static_cast<size_t>(bar)];
        const int first = bar * kBar;
        for (int voice = 0; voice < 3; ++voice)
            pattern.At(first, kPad1 + voice) = Note(static_cast<uint8_t>(chord.pad[static_cast<size_t>(voice)]), sPad, 26);
        for (int step = 0; step < 8; ++step)
            pattern.At(first + 2 * step, kArp) =
                Note(static_cast<uint8_t>(chord.arp[static_cast<size_t>(kWalk[static_cast<size_t>(step)])]), sPluck,
                     static_cast<uint8_t>(step % 4 == 0 ? 44 : 32));
        pattern.At(first, kKick) = Note(60, sKick, 40);
        pattern.At(first + 8, kKick) = Note(60, sKick, 30);
    }
    song.patterns.push_back(pattern);
    song.orders = {0, 0};
    return WriteIt(song);
}

}  // namespace music
