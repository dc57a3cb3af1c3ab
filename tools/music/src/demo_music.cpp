#include "music/demo_music.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "music/demo_kit.h"
#include "music/it_writer.h"

// "borvadrum": a four-on-the-floor track in A minor at 125 BPM, four rows a
// beat, sixteen rows a bar. The demo flashes the screen on every eighth row,
// so from order 1 on, where the flashing phases begin, beats one and three
// carry a kick (in the breakdowns a bass note or a clap).
// The order list is laid out for the demo's script: the title runs over the
// intro (order 0), the flicker and cube phases over the build and the first
// drops (orders 1 to 10); orders 11 to 14 are the return of the drop, which
// the demo replays after each of its own-music scenes, so they start strong.

namespace music {
namespace {

enum Channel : int { kKick, kSnare, kClap, kHat, kFx, kBass, kPad1, kPad2, kPad3, kLead, kEcho, kArp, kChannelCount };


constexpr int kBar = 16;
constexpr int kDrumNote = 60;  // drums play at their recorded rate

// Pitches in scientific names: A4 = 440 Hz = IT note 69, which trackers
// show as A-5.
enum NoteName : int {
    E1 = 28, F1 = 29, G1 = 31, A1 = 33, C2 = 36,
    F3 = 53, G3 = 55, A3 = 57, B3 = 59, C4 = 60, D4 = 62, E4 = 64, F4 = 65, G4 = 67,
    A4 = 69, B4 = 71, C5 = 72, D5 = 74, E5 = 76, F5 = 77, G5 = 79, A5 = 81, B5 = 83, C6 = 84, D6 = 86, E6 = 88,
};

struct Chord {
    int bass;
    std::array<int, 3> pad;
    std::array<int, 4> arp;
};

// Voicings stay within one octave, so each pad voice moves by a step or
// two between neighbouring chords, and common tones are held.
constexpr Chord kAm{A1, {A3, C4, E4}, {A4, C5, E5, A5}};
constexpr Chord kF{F1, {A3, C4, F4}, {F4, A4, C5, F5}};
constexpr Chord kC{C2, {G3, C4, E4}, {G4, C5, E5, G5}};
constexpr Chord kG{G1, {G3, B3, D4}, {G4, B4, D5, G5}};
constexpr Chord kEm{E1, {G3, B3, E4}, {E4, G4, B4, E5}};

const std::vector<Chord> kMain{kAm, kF, kC, kG};
const std::vector<Chord> kMainTwice{kAm, kF, kC, kG, kAm, kF, kC, kG};
const std::vector<Chord> kBreak{kF, kG, kEm, kAm};
const std::vector<Chord> kBreakTwice{kF, kG, kEm, kAm, kF, kG, kEm, kAm};
const std::vector<Chord> kEnding{kAm, kF, kC, kG, kAm, kF, kG, kAm};

struct PhraseNote {
    int row;
    int note;
    int length;
};

// The hook: 3-3-2 rhythm over the main progression.
const std::vector<PhraseNote> kHook{
    {0, A5, 3},  {3, E5, 3},  {6, A5, 2},  {8, B5, 2},  {10, C6, 4}, {14, B5, 2},
    {16, A5, 3}, {19, F5, 3}, {22, A5, 2}, {24, C6, 6}, {30, A5, 2},
    {32, G5, 3}, {35, E5, 3}, {38, G5, 2}, {40, A5, 2}, {42, G5, 2}, {44, E5, 4},
    {48, D5, 3}, {51, G5, 3}, {54, B5, 2}, {56, D6, 4}, {60, B5, 2}, {62, G5, 2},
};
// Its answer, which comes to rest on G before the progression turns.
const std::vector<PhraseNote> kAnswer{
    {0, C6, 3},  {3, B5, 3},  {6, A5, 2},  {8, E5, 4},  {12, A5, 4},
    {16, C6, 3}, {19, A5, 3}, {22, F5, 2}, {24, A5, 2}, {26, C6, 2}, {28, D6, 4},
    {32, E6, 3}, {35, D6, 3}, {38, C6, 2}, {40, G5, 4}, {44, E5, 4},
    {48, D5, 3}, {51, B4, 3}, {54, D5, 2}, {56, G5, 8},
};
// Long notes over the breakdown's F G Em Am.
const std::vector<PhraseNote> kBreakMelody{
    {0, A5, 12}, {12, C6, 4}, {16, B5, 8}, {24, D6, 8}, {32, B5, 6}, {38, G5, 2}, {40, E5, 8}, {48, A5, 16},
};

enum class Kick { None, Half, Four, FourWithPickups };
enum class Snare { None, Clap, Full, HalfTime };
enum class Hats { None, Offbeat, Eighths, OpenOffbeat, Sixteenths };
enum class Bass { None, Whole, Eighths, Offbeat, Rolling };
enum class Lead { None, Hook, Answer, HookThenAnswer, Breakdown };
enum class Arp { None, Eighths, Sixteenths };
enum class Fill { None, Short, Roll, Stop };

struct Section {
    const std::vector<Chord>* chords;  // one chord a bar; the section has as many bars
    Kick kick = Kick::None;
    Snare snare = Snare::None;
    Hats hats = Hats::None;
    Bass bass = Bass::None;
    int padVolume = 0;  // 0: no pad
    Lead lead = Lead::None;
    int leadVolume = 50;
    Arp arp = Arp::None;
    int arpVolume = 30;
    Fill fill = Fill::None;
    bool crash = false;
    bool riser = false;
    int drumsFromBar = 0;  // kick and hats enter at this bar
    double fadeTo = 1.0;   // volume scale reached at the last row
};

class Builder {
public:
    Builder(int rows, double fadeTo) : pattern_(rows, kChannelCount), fadeTo_(fadeTo) {}

    int Rows() const { return pattern_.Rows(); }

    void Play(int row, int channel, int note, uint8_t sample, int volume) {
        if (row < 0 || row >= Rows()) return;
        const double scale = 1.0 + (fadeTo_ - 1.0) * row / Rows();
        const int v = std::clamp(static_cast<int>(std::lround(volume * scale)), 1, 64);
        ItCell& cell = pattern_.At(row, channel);
        cell.note = static_cast<uint8_t>(note);
        cell.sample = sample;
        cell.volume = static_cast<uint8_t>(v);
    }
    // Ends a looping note unless something already starts on that row.
    void Cut(int row, int channel) {
        if (row < 0 || row >= Rows()) return;
        ItCell& cell = pattern_.At(row, channel);
        if (cell.note == kNoNote) cell.note = kNoteCut;
    }
    void Fx(int row, int channel, Effect effect, uint8_t param) {
        if (row < 0 || row >= Rows()) return;
        ItCell& cell = pattern_.At(row, channel);
        cell.effect = effect;
        cell.param = param;
    }
    void Clear(int row, int channel) {
        if (row >= 0 && row < Rows()) pattern_.At(row, channel) = ItCell{};
    }
    bool StartsNote(int row, int channel) const {
        return row >= 0 && row < Rows() && pattern_.At(row, channel).note != kNoNote;
    }
    ItPattern Take() { return std::move(pattern_); }

private:
    ItPattern pattern_;
    double fadeTo_;
};

void WriteDrums(Builder& b, const Section& s, int bars) {
    for (int bar = 0; bar < bars; ++bar) {
        const int at = bar * kBar;
        const bool drumsIn = bar >= s.drumsFromBar;
        const bool lastBar = bar == bars - 1;
        const bool rollBar = s.fill == Fill::Roll && lastBar;

        if (drumsIn && !rollBar) {
            switch (s.kick) {
                case Kick::None: break;
                case Kick::Half:
                    b.Play(at, kKick, kDrumNote, sKick, 56);
                    b.Play(at + 8, kKick, kDrumNote, sKick, 52);
                    break;
                case Kick::Four:
                case Kick::FourWithPickups:
                    for (int beat = 0; beat < 4; ++beat) b.Play(at + beat * 4, kKick, kDrumNote, sKick, 64);
                    if (s.kick == Kick::FourWithPickups && bar % 4 == 3) b.Play(at + 14, kKick, kDrumNote, sKick, 36);
                    break;
            }
        }

        switch (s.snare) {
            case Snare::None: break;
            case Snare::Clap:
                b.Play(at + 4, kClap, kDrumNote, sClap, 44);
                b.Play(at + 12, kClap, kDrumNote, sClap, 44);
                break;
            case Snare::Full:
                b.Play(at + 4, kSnare, kDrumNote, sSnare, 56);
                b.Play(at + 12, kSnare, kDrumNote, sSnare, 56);
                b.Play(at + 4, kClap, kDrumNote, sClap, 36);
                b.Play(at + 12, kClap, kDrumNote, sClap, 36);
                // Ghost notes on alternate bars keep the groove moving.
                if (bar % 2 == 1) {
                    b.Play(at + 7, kSnare, kDrumNote, sSnare, 14);
                    b.Play(at + 15, kSnare, kDrumNote, sSnare, 18);
                }
                break;
            case Snare::HalfTime:
                b.Play(at + 8, kClap, kDrumNote, sClap, 40);
                break;
        }

        if (drumsIn && !rollBar) {
            for (int step = 0; step < kBar; ++step) {
                const int row = at + step;
                switch (s.hats) {
                    case Hats::None: break;
                    case Hats::Offbeat:
                        if (step % 4 == 2) b.Play(row, kHat, kDrumNote, sClosedHat, 36);
                        break;
                    case Hats::Eighths:
                        if (step % 2 == 0) b.Play(row, kHat, kDrumNote, sClosedHat, step % 4 == 2 ? 44 : 26);
                        break;
                    case Hats::OpenOffbeat:
                        if (step % 4 == 2) b.Play(row, kHat, kDrumNote, sOpenHat, 40);
                        if (step % 4 == 0) b.Play(row, kHat, kDrumNote, sClosedHat, 22);
                        break;
                    case Hats::Sixteenths: {
                        static constexpr int kAccent[4] = {30, 16, 40, 20};
                        if (step == 6 || step == 14)
                            b.Play(row, kHat, kDrumNote, sOpenHat, 38);
                        else if (step != 7 && step != 15)  // let the open hat ring
                            b.Play(row, kHat, kDrumNote, sClosedHat, kAccent[step % 4]);
                        break;
                    }
                }
            }
        }
    }

    const int last = (bars - 1) * kBar;
    switch (s.fill) {
        case Fill::None: break;
        case Fill::Short: {
            static constexpr std::array<std::pair<int, int>, 6> kFill{{{10, 34}, {11, 28}, {12, 44}, {13, 40}, {14, 52}, {15, 60}}};
            for (auto [step, volume] : kFill) b.Play(last + step, kSnare, kDrumNote, sSnare, volume);
            b.Clear(last + 15, kHat);
            break;
        }
        case Fill::Roll: {
            // Quarters, then eighths, then sixteenths, then a 32nd retrigger
            // into the drop, rising all the way.
            const int start = last - kBar;
            for (int step = 0; step < 2 * kBar; ++step) {
                const int row = start + step;
                bool hit = false;
                if (step < kBar) hit = step % 4 == 0;
                else if (step < kBar + 8) hit = step % 2 == 0;
                else hit = true;
                if (!hit) continue;
                b.Play(row, kSnare, kDrumNote, sSnare, 20 + step * 44 / (2 * kBar));
            }
            b.Fx(last + 14, kSnare, Effect::Retrigger, 0x03);
            b.Fx(last + 15, kSnare, Effect::Retrigger, 0x03);
            break;
        }
        case Fill::Stop:
            // A breath before the next section: everything drops for two rows.
            for (int ch : {kKick, kSnare, kClap, kHat}) {
                b.Clear(last + 14, ch);
                b.Clear(last + 15, ch);
            }
            b.Cut(last + 14, kKick);
            b.Cut(last + 14, kHat);
            break;
    }

    if (s.crash) b.Play(0, kFx, kDrumNote, sCrash, 48);
    if (s.riser) b.Play(b.Rows() - 2 * kBar, kFx, kDrumNote, sRiser, 40);
}

void WriteBass(Builder& b, const Section& s, int bars) {
    if (s.bass == Bass::None) {
        b.Cut(0, kBass);
        return;
    }
    for (int bar = 0; bar < bars; ++bar) {
        const int at = bar * kBar;
        const int root = (*s.chords)[static_cast<size_t>(bar)].bass;
        switch (s.bass) {
            case Bass::None: break;
            case Bass::Whole:
                b.Play(at, kBass, root, sBass, 44);
                break;
            case Bass::Eighths:
                for (int step = 0; step < kBar; step += 2)
                    b.Play(at + step, kBass, step == 6 || step == 14 ? root + 12 : root, sBass, step % 4 == 0 ? 52 : 40);
                break;
            case Bass::Offbeat:
                // Off the kick, on the "and" of every beat; the kick rows stop it.
                for (int beat = 0; beat < 4; ++beat) {
                    b.Cut(at + beat * 4, kBass);
                    b.Play(at + beat * 4 + 2, kBass, beat == 3 ? root + 12 : root, sBass, 56);
                }
                break;
            case Bass::Rolling:
                for (int step = 0; step < kBar; ++step) {
                    if (step % 4 == 0) {
                        b.Cut(at + step, kBass);
                    } else {
                        const bool up = step % 4 == 3;
                        b.Play(at + step, kBass, up ? root + 12 : root, sBass, step % 4 == 2 ? 56 : 44);
                    }
                }
                break;
        }
    }
    if (s.fill == Fill::Stop) {
        b.Clear(b.Rows() - 2, kBass);
        b.Clear(b.Rows() - 1, kBass);
        b.Cut(b.Rows() - 2, kBass);
    }
}

void WritePad(Builder& b, const Section& s, int bars) {
    static constexpr std::array<int, 3> kVoices{kPad1, kPad2, kPad3};
    if (s.padVolume == 0) {
        for (int ch : kVoices) b.Cut(0, ch);
        return;
    }
    const bool fading = s.fadeTo < 1.0;
    for (int bar = 0; bar < bars; ++bar) {
        const Chord& chord = (*s.chords)[static_cast<size_t>(bar)];
        for (size_t v = 0; v < kVoices.size(); ++v) {
            // Common tones keep sounding across the change, except while the
            // section fades: each new bar is struck softer.
            const bool held = !fading && bar > 0 && (*s.chords)[static_cast<size_t>(bar - 1)].pad[v] == chord.pad[v];
            if (!held) b.Play(bar * kBar, kVoices[v], chord.pad[v], sPad, s.padVolume);
        }
    }
}

// In a fading section the sustained sounds die away over the last bar.
void WriteFadeOut(Builder& b, const Section& s) {
    if (s.fadeTo >= 1.0) return;
    for (int row = b.Rows() - kBar; row < b.Rows(); ++row)
        for (int ch : {kBass, kPad1, kPad2, kPad3}) b.Fx(row, ch, Effect::VolumeSlide, 0xF1);
}

void WriteArp(Builder& b, const Section& s, int bars) {
    if (s.arp == Arp::None) {
        b.Cut(0, kArp);
        return;
    }
    static constexpr std::array<int, 16> kOrder{0, 1, 2, 3, 1, 2, 3, 2, 0, 1, 2, 3, 1, 2, 3, 2};
    const int step = s.arp == Arp::Eighths ? 2 : 1;
    for (int bar = 0; bar < bars; ++bar) {
        const Chord& chord = (*s.chords)[static_cast<size_t>(bar)];
        for (int i = 0; i < kBar; i += step) {
            const int note = chord.arp[static_cast<size_t>(kOrder[static_cast<size_t>(i / step)])];
            const int volume = i % 4 == 0 ? s.arpVolume : s.arpVolume * 7 / 10;
            b.Play(bar * kBar + i, kArp, note, sPluck, volume);
        }
    }
}

void WritePhrase(Builder& b, const std::vector<PhraseNote>& phrase, int offset, int volume, bool echo) {
    for (size_t i = 0; i < phrase.size(); ++i) {
        const PhraseNote& n = phrase[i];
        const int row = offset + n.row;
        b.Play(row, kLead, n.note, sLead, volume);
        const bool next = i + 1 < phrase.size() && phrase[i + 1].row == n.row + n.length;
        if (!next) b.Cut(row + n.length, kLead);
        // Long notes sing: vibrato after they have sounded a little.
        for (int r = row + 3; r < row + n.length; ++r) b.Fx(r, kLead, Effect::Vibrato, 0x42);
        if (echo) {
            // A dotted-eighth echo on the other side of the stereo field.
            b.Play(row + 3, kEcho, n.note, sLead, volume * 2 / 5);
            if (!next) b.Cut(row + 3 + n.length, kEcho);
        }
    }
}

void WriteLead(Builder& b, const Section& s) {
    switch (s.lead) {
        case Lead::None:
            b.Cut(0, kLead);
            b.Cut(0, kEcho);
            break;
        case Lead::Hook: WritePhrase(b, kHook, 0, s.leadVolume, true); break;
        case Lead::Answer: WritePhrase(b, kAnswer, 0, s.leadVolume, true); break;
        case Lead::HookThenAnswer:
            WritePhrase(b, kHook, 0, s.leadVolume, true);
            WritePhrase(b, kAnswer, 4 * kBar, s.leadVolume, true);
            break;
        case Lead::Breakdown:
            for (int offset = 0; offset < b.Rows(); offset += 4 * kBar)
                WritePhrase(b, kBreakMelody, offset, s.leadVolume, offset > 0);
            break;
    }
}

ItPattern Compose(const Section& s) {
    const int bars = static_cast<int>(s.chords->size());
    Builder b(bars * kBar, s.fadeTo);
    WriteDrums(b, s, bars);
    WriteBass(b, s, bars);
    WritePad(b, s, bars);
    WriteArp(b, s, bars);
    WriteLead(b, s);
    WriteFadeOut(b, s);
    return b.Take();
}

std::vector<Section> Sections() {
    std::vector<Section> list;
    auto add = [&list](Section s) { list.push_back(s); };
    // 0 intro: pad, offbeat hats, a quiet pluck.
    add({.chords = &kMain, .hats = Hats::Offbeat, .padVolume = 50, .arp = Arp::Eighths, .arpVolume = 26});
    // 1 intro: the kick comes in on the flash beats.
    add({.chords = &kMain, .kick = Kick::Half, .hats = Hats::Offbeat, .padVolume = 40, .arp = Arp::Eighths,
         .arpVolume = 28});
    // 2 build: four on the floor, claps, the bass holds the roots.
    add({.chords = &kMain, .kick = Kick::Four, .snare = Snare::Clap, .hats = Hats::Eighths, .bass = Bass::Whole,
         .padVolume = 36, .arp = Arp::Eighths, .arpVolume = 30});
    // 3 build: moving bass, the hook teased quietly, a fill.
    add({.chords = &kMain, .kick = Kick::Four, .snare = Snare::Clap, .hats = Hats::Eighths, .bass = Bass::Eighths,
         .padVolume = 34, .lead = Lead::Hook, .leadVolume = 30, .arp = Arp::Sixteenths, .arpVolume = 26,
         .fill = Fill::Short});
    // 4 pre-drop: snare roll and riser.
    add({.chords = &kMain, .kick = Kick::Four, .snare = Snare::Clap, .hats = Hats::Eighths, .bass = Bass::Eighths,
         .padVolume = 34, .arp = Arp::Sixteenths, .arpVolume = 30, .fill = Fill::Roll, .riser = true});
    // 5 drop A: offbeat bass and the hook.
    add({.chords = &kMain, .kick = Kick::Four, .snare = Snare::Full, .hats = Hats::OpenOffbeat, .bass = Bass::Offbeat,
         .padVolume = 30, .lead = Lead::Hook, .leadVolume = 52, .crash = true});
    // 6 drop A: the answer, a pluck under it, a fill.
    add({.chords = &kMain, .kick = Kick::Four, .snare = Snare::Full, .hats = Hats::OpenOffbeat, .bass = Bass::Offbeat,
         .padVolume = 30, .lead = Lead::Answer, .leadVolume = 52, .arp = Arp::Sixteenths, .arpVolume = 20,
         .fill = Fill::Short});
    // 7 drop B: rolling bass, sixteenth hats.
    add({.chords = &kMain, .kick = Kick::FourWithPickups, .snare = Snare::Full, .hats = Hats::Sixteenths,
         .bass = Bass::Rolling, .padVolume = 30, .lead = Lead::Hook, .leadVolume = 54, .arp = Arp::Sixteenths,
         .arpVolume = 22, .crash = true});
    // 8 drop B: the answer, then a stop.
    add({.chords = &kMain, .kick = Kick::FourWithPickups, .snare = Snare::Full, .hats = Hats::Sixteenths,
         .bass = Bass::Rolling, .padVolume = 30, .lead = Lead::Answer, .leadVolume = 54, .arp = Arp::Sixteenths,
         .arpVolume = 22, .fill = Fill::Stop});
    // 9 breakdown: F G Em Am, long lead notes, half-time clap.
    add({.chords = &kBreak, .snare = Snare::HalfTime, .hats = Hats::Offbeat, .bass = Bass::Whole, .padVolume = 46,
         .lead = Lead::Breakdown, .leadVolume = 40, .arp = Arp::Eighths, .arpVolume = 30});
    // 10 build back into the drop.
    add({.chords = &kBreak, .kick = Kick::Half, .snare = Snare::Clap, .hats = Hats::Eighths, .bass = Bass::Eighths,
         .padVolume = 40, .arp = Arp::Sixteenths, .arpVolume = 30, .fill = Fill::Roll, .riser = true});
    // 11 second breakdown, eight bars; the beat returns halfway.
    add({.chords = &kBreakTwice, .kick = Kick::Half, .snare = Snare::HalfTime, .hats = Hats::Offbeat,
         .bass = Bass::Whole, .padVolume = 46, .lead = Lead::Breakdown, .leadVolume = 42, .arp = Arp::Sixteenths,
         .arpVolume = 26, .drumsFromBar = 4});
    // 12 last build.
    add({.chords = &kMain, .kick = Kick::Four, .snare = Snare::Clap, .hats = Hats::Eighths, .bass = Bass::Eighths,
         .padVolume = 36, .arp = Arp::Sixteenths, .arpVolume = 30, .fill = Fill::Roll, .riser = true});
    // 13 final drop, eight bars: hook and answer over everything.
    add({.chords = &kMainTwice, .kick = Kick::FourWithPickups, .snare = Snare::Full, .hats = Hats::Sixteenths,
         .bass = Bass::Rolling, .padVolume = 32, .lead = Lead::HookThenAnswer, .leadVolume = 56,
         .arp = Arp::Sixteenths, .arpVolume = 24, .fill = Fill::Short, .crash = true});
    // 14 outro: the groove without the lead.
    add({.chords = &kMainTwice, .kick = Kick::Four, .snare = Snare::Full, .hats = Hats::OpenOffbeat,
         .bass = Bass::Offbeat, .padVolume = 34, .arp = Arp::Eighths, .arpVolume = 30, .fill = Fill::Short});
    // 15 ending: the beat thins out and everything fades, resolving on Am.
    add({.chords = &kEnding, .kick = Kick::Half, .hats = Hats::Offbeat, .bass = Bass::Whole, .padVolume = 48,
         .arp = Arp::Eighths, .arpVolume = 28, .fadeTo = 0.15});
    return list;
}

// Patterns by number in play order; orders 11 to 14 repeat the drops.
const std::vector<uint8_t> kOrders{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 5, 6, 7, 8, 11, 12, 13, 14, 15};

// The test variant keeps every fourth row.
ItPattern Shorten(const ItPattern& pattern, int step) {
    ItPattern shorter(pattern.Rows() / step, pattern.Channels());
    for (int row = 0; row < shorter.Rows(); ++row)
        for (int ch = 0; ch < pattern.Channels(); ++ch) shorter.At(row, ch) = pattern.At(row * step, ch);
    return shorter;
}

// Sets the speed from the pattern's first row on, in a channel that has no
// effect there.
void SetSpeedAtStart(ItPattern& pattern, uint8_t speed) {
    for (int ch = 0; ch < pattern.Channels(); ++ch) {
        ItCell& cell = pattern.At(0, ch);
        if (cell.effect != Effect::None) continue;
        cell.effect = Effect::SetSpeed;
        cell.param = speed;
        return;
    }
    throw std::logic_error("no free effect column on the pattern's first row");
}

}  // namespace

std::vector<uint8_t> ComposeDemoModule(bool fast) {
    ItSong song;
    song.name = "borvadrum";
    song.message =
        "borvadrum\n"
        "A minor, 125 BPM. Every sample is synthesised\n"
        "and every note is written by the demo's own code.\n";
    song.channels = kChannelCount;
    song.initialSpeed = fast ? 2 : 6;
    song.initialTempo = fast ? 255 : 125;
    song.globalVolume = 128;
    song.mixingVolume = 80;
    song.rowsPerBeat = 4;
    song.rowsPerMeasure = 16;

    song.channelSettings.resize(kChannelCount);
    static constexpr std::array<uint8_t, kChannelCount> kPans{32, 32, 28, 42, 32, 32, 16, 32, 48, 26, 40, 22};
    for (int ch = 0; ch < kChannelCount; ++ch) song.channelSettings[static_cast<size_t>(ch)].pan = kPans[static_cast<size_t>(ch)];

    song.samples = DemoKitSamples();

    for (const Section& section : Sections()) {
        ItPattern pattern = Compose(section);
        song.patterns.push_back(fast ? Shorten(pattern, 4) : std::move(pattern));
    }
    if (fast) {
        // The title lasts until order 1 and the music starts before the
        // scenes load: a slow build (sanitizers) must still find order 0
        // playing when loading ends, so it runs at a twelfth of the pace
        // (about 3.8 s); order 1 takes the fast pace up again.
        SetSpeedAtStart(song.patterns[kOrders[0]], 24);
        SetSpeedAtStart(song.patterns[kOrders[1]], 2);
    }
    song.orders = kOrders;
    return WriteIt(song);
}

}  // namespace music
