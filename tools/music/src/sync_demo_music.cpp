#include "music/sync_demo_music.h"

#include <algorithm>
#include <array>

#include "music/demo_kit.h"

// Dm Bb F C, one chord a bar, under every section. The kick marks the beats
// from the groove on and the snare beats two and four, so a cut on a bar
// line or a flash on a snare lands where the ear expects it.

namespace music {
namespace {

enum Channel : int { kKick, kSnare, kClap, kHat, kCrash, kBass, kPad1, kPad2, kPad3, kLead, kArp, kChannelCount };

constexpr int kRows = 64;
constexpr int kBar = 16;
constexpr int kDrum = 60;  // drums play at their recorded rate

struct Chord {
    int bass;
    std::array<int, 3> pad;
    std::array<int, 4> arp;
};
// A4 = 440 Hz is IT note 69.
constexpr std::array<Chord, 4> kChords{{
    {38, {57, 62, 65}, {62, 65, 69, 74}},  // D minor
    {34, {58, 62, 65}, {58, 62, 65, 70}},  // B flat
    {29, {57, 60, 65}, {60, 65, 69, 72}},  // F
    {36, {55, 60, 64}, {60, 64, 67, 72}},  // C
}};

struct PhraseNote {
    int row, note, length;
};
// The hook: 3-3-2 rhythm, one phrase a bar.
constexpr std::array<PhraseNote, 20> kHook{{
    {0, 74, 3}, {3, 77, 3}, {6, 81, 2}, {8, 79, 4}, {12, 77, 4},
    {16, 77, 3}, {19, 74, 3}, {22, 77, 2}, {24, 82, 6}, {30, 81, 2},
    {32, 81, 3}, {35, 84, 3}, {38, 81, 2}, {40, 77, 4}, {44, 79, 4},
    {48, 76, 3}, {51, 79, 3}, {54, 84, 2}, {56, 76, 4}, {60, 74, 4},
}};
// Long notes over the breakdown.
constexpr std::array<PhraseNote, 5> kLongNotes{{{0, 81, 16}, {16, 77, 16}, {32, 84, 16}, {48, 79, 8}, {56, 76, 8}}};

enum class Kick { None, LastHalfOnTwoBeats, Four, FirstHalfThenOne };
enum class Snare { None, BackBeat, BackBeatWithFill, HalfTimeThenRoll };
enum class Hats { Offbeat, Eighths, Sixteenths };
enum class Bass { Whole, Eighths, Offbeat };
enum class Lead { None, Hook, LongNotes };

struct Section {
    Kick kick;
    Snare snare;
    Hats hats;
    Bass bass;
    Lead lead;
    int padVolume;
    int arpVolume;  // 0: no arpeggio
    bool crash = false;
    bool fadeOut = false;
};

class Writer {
public:
    explicit Writer(ItPattern& pattern) : pattern_(pattern) {}
    void Play(int row, int channel, int note, uint8_t sample, int volume) {
        ItCell& cell = pattern_.At(row, channel);
        cell.note = static_cast<uint8_t>(note);
        cell.sample = sample;
        cell.volume = static_cast<uint8_t>(std::clamp(volume, 1, 64));
    }
    void Cut(int row, int channel) {
        if (row < kRows && pattern_.At(row, channel).note == kNoNote) pattern_.At(row, channel).note = kNoteCut;
    }
    void Fx(int row, int channel, Effect effect, uint8_t param) {
        pattern_.At(row, channel).effect = effect;
        pattern_.At(row, channel).param = param;
    }

private:
    ItPattern& pattern_;
};

void WriteDrums(Writer& w, const Section& s) {
    for (int row = 0; row < kRows; ++row) {
        const int bar = row / kBar, step = row % kBar;
        bool kick = false;
        switch (s.kick) {
            case Kick::None: break;
            case Kick::LastHalfOnTwoBeats: kick = bar >= 2 && step % 8 == 0; break;
            case Kick::Four: kick = step % 4 == 0; break;
            // Four on the floor for two bars, half time for one, then the
            // last downbeat alone.
            case Kick::FirstHalfThenOne: kick = bar < 2 ? step % 4 == 0 : bar == 2 ? step % 8 == 0 : step == 0; break;
        }
        if (kick) w.Play(row, kKick, kDrum, sKick, step == 0 ? 64 : 58);

        const bool lastChord = s.fadeOut && bar == 3;
        switch (lastChord ? Snare::None : s.snare) {
            case Snare::None: break;
            case Snare::BackBeat:
            case Snare::BackBeatWithFill:
                if (step == 4 || step == 12) {
                    w.Play(row, kSnare, kDrum, sSnare, 54);
                    // The drop (the section that opens on a crash) has a
                    // fuller back beat: a clap on the snare.
                    if (s.crash) w.Play(row, kClap, kDrum, sClap, 36);
                }
                if (s.snare == Snare::BackBeatWithFill && bar == 3 && step >= 13) w.Play(row, kSnare, kDrum, sSnare, 30 + 8 * (step - 13));
                break;
            case Snare::HalfTimeThenRoll:
                // Beat three for three bars, then quarters, eighths and
                // sixteenths rising into the drop.
                if (bar < 3 && step == 8) w.Play(row, kSnare, kDrum, sSnare, 46);
                if (bar == 3 && (step < 8 ? step % 4 == 0 : step < 12 ? step % 2 == 0 : true))
                    w.Play(row, kSnare, kDrum, sSnare, 24 + step * 2);
                break;
        }

        // The outro's last bar is the home chord alone.
        if (!lastChord) switch (s.hats) {
            case Hats::Offbeat:
                if (step % 4 == 2) w.Play(row, kHat, kDrum, sClosedHat, 34);
                break;
            case Hats::Eighths:
                if (step % 2 == 0) w.Play(row, kHat, kDrum, sClosedHat, step % 4 == 2 ? 42 : 24);
                break;
            case Hats::Sixteenths:
                if (step % 4 == 2)
                    w.Play(row, kHat, kDrum, sOpenHat, 34);
                else if (step % 4 != 3)  // the open hat rings a row
                    w.Play(row, kHat, kDrum, sClosedHat, step % 4 == 0 ? 30 : 18);
                break;
        }
    }
    if (s.crash) w.Play(0, kCrash, kDrum, sCrash, 50);
    if (s.snare == Snare::HalfTimeThenRoll) w.Play(2 * kBar, kCrash, kDrum, sRiser, 40);
    if (s.fadeOut) w.Play(3 * kBar, kCrash, kDrum, sCrash, 40);
}

void WriteHarmony(Writer& w, const Section& s) {
    static constexpr std::array<int, 16> kArpOrder{0, 1, 2, 3, 2, 1, 2, 3, 0, 1, 2, 3, 2, 3, 2, 1};
    for (int bar = 0; bar < kRows / kBar; ++bar) {
        const Chord& chord = kChords[static_cast<size_t>(bar)];
        const int at = bar * kBar;
        // The outro ends on the home chord.
        const Chord& sounding = s.fadeOut && bar == 3 ? kChords[0] : chord;
        for (int v = 0; v < 3; ++v) w.Play(at, kPad1 + v, sounding.pad[static_cast<size_t>(v)], sPad, s.padVolume);
        switch (s.bass) {
            case Bass::Whole: w.Play(at, kBass, sounding.bass, sBass, 46); break;
            case Bass::Eighths:
                for (int step = 0; step < kBar; step += 2)
                    w.Play(at + step, kBass, step % 8 == 6 ? chord.bass + 12 : chord.bass, sBass, step % 4 == 0 ? 52 : 40);
                break;
            case Bass::Offbeat:
                // Off the kick, on the "and" of each beat; the kick row stops it.
                for (int beat = 0; beat < 4; ++beat) {
                    w.Cut(at + beat * 4, kBass);
                    w.Play(at + beat * 4 + 2, kBass, beat == 3 ? chord.bass + 12 : chord.bass, sBass, 56);
                }
                break;
        }
        if (s.arpVolume > 0 && !(s.fadeOut && bar == 3))
            for (int step = 0; step < kBar; step += s.lead == Lead::Hook ? 1 : 2) {
                const int note = chord.arp[static_cast<size_t>(kArpOrder[static_cast<size_t>(step)])];
                w.Play(at + step, kArp, note, sPluck, step % 4 == 0 ? s.arpVolume : s.arpVolume * 7 / 10);
            }
    }
    // The last chord dies away over its bar: a fine slide down each row.
    if (s.fadeOut)
        for (int row = 3 * kBar + 1; row < kRows; ++row)
            for (int ch : {kBass, kPad1, kPad2, kPad3}) w.Fx(row, ch, Effect::VolumeSlide, 0xF2);
}

template <size_t N>
void WritePhrase(Writer& w, const std::array<PhraseNote, N>& phrase, int volume) {
    for (size_t i = 0; i < N; ++i) {
        const PhraseNote& n = phrase[i];
        w.Play(n.row, kLead, n.note, sLead, volume);
        const bool joined = i + 1 < N && phrase[i + 1].row == n.row + n.length;
        if (!joined) w.Cut(n.row + n.length, kLead);
        // Long notes sing: vibrato once they have sounded a little.
        for (int r = n.row + 3; r < n.row + n.length; ++r) w.Fx(r, kLead, Effect::Vibrato, 0x42);
    }
}

ItPattern Compose(const Section& s) {
    ItPattern pattern(kRows, kChannelCount);
    Writer w(pattern);
    WriteDrums(w, s);
    WriteHarmony(w, s);
    if (s.lead == Lead::Hook) WritePhrase(w, kHook, 50);
    if (s.lead == Lead::LongNotes) WritePhrase(w, kLongNotes, 44);
    if (s.lead == Lead::None) w.Cut(0, kLead);
    return pattern;
}

}  // namespace

ItSong ComposeSyncDemoSong() {
    ItSong song;
    song.name = "taktwerk";
    song.message = "taktwerk\nD minor, 125 BPM, for the sync demo.\n";
    song.channels = kChannelCount;
    song.initialSpeed = 6;
    song.initialTempo = 125;
    song.mixingVolume = 80;
    song.rowsPerBeat = 4;
    song.rowsPerMeasure = kBar;
    song.channelSettings.resize(kChannelCount);
    static constexpr std::array<uint8_t, kChannelCount> kPans{32, 32, 28, 40, 32, 32, 18, 32, 46, 28, 38};
    for (int ch = 0; ch < kChannelCount; ++ch) song.channelSettings[static_cast<size_t>(ch)].pan = kPans[static_cast<size_t>(ch)];
    song.samples = DemoKitSamples();
    const Section sections[] = {
        // Intro: pad, hats and a soft pluck; the kick joins halfway.
        {Kick::LastHalfOnTwoBeats, Snare::None, Hats::Offbeat, Bass::Whole, Lead::None, 44, 26},
        // Groove: four on the floor, back beat, moving bass.
        {Kick::Four, Snare::BackBeat, Hats::Eighths, Bass::Eighths, Lead::None, 36, 30},
        // The hook over the groove, a short fill into the breakdown.
        {Kick::Four, Snare::BackBeatWithFill, Hats::Eighths, Bass::Eighths, Lead::Hook, 32, 22},
        // Breakdown: no kick, long notes, a riser and a snare roll.
        {Kick::None, Snare::HalfTimeThenRoll, Hats::Offbeat, Bass::Whole, Lead::LongNotes, 44, 28},
        // Drop: crash, offbeat bass, sixteenth hats, the hook.
        {Kick::Four, Snare::BackBeat, Hats::Sixteenths, Bass::Offbeat, Lead::Hook, 30, 20, true},
        // Outro: the beat thins out and the home chord dies away.
        {Kick::FirstHalfThenOne, Snare::BackBeat, Hats::Offbeat, Bass::Whole, Lead::None, 40, 26, false, true},
    };
    for (const Section& section : sections) song.patterns.push_back(Compose(section));
    song.orders = {0, 1, 2, 3, 4, 5};
    return song;
}

std::vector<uint8_t> ComposeSyncDemoModule() { return WriteIt(ComposeSyncDemoSong()); }

}  // namespace music
