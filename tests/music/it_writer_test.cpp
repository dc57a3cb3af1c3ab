/*
 * Checks the IT writer from both sides: one test compares bytes in the written file, and others
 * load the output with libopenmpt and look at the cells, settings and sound it reports. The songs
 * are built in memory from Tone and ItPattern, turned into bytes by WriteIt, and handed to
 * LoadedModule. The sound tests render audio and measure pitch, peak or level instead of comparing
 * samples. The last tests cover the refusals: invalid songs must throw with a telling message,
 * cells outside a pattern must throw, and saving must match WriteIt.
 */
#include "music/it_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>

#include "openmpt_reader.h"
#include "temp_dir.h"

namespace {

using namespace music;
using musictest::LoadedModule;

// Reads a little-endian value; at() throws on a truncated file instead of reading past its end.
// The top byte is cast before the shift because it would otherwise be promoted to a signed int,
// where a byte of 0x80 or more reaches the sign bit.
uint32_t ReadU32(const std::vector<uint8_t>& b, size_t at) {
    return b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 | static_cast<uint32_t>(b.at(at + 3)) << 24;
}
uint16_t ReadU16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b.at(at) | b.at(at + 1) << 8); }

// A looping tone of `period` frames: a sine (16-bit) or a square (8-bit).
ItSample Tone(bool sixteenBit, int period, int cycles, uint32_t c5Speed) {
    // The length is a whole number of periods, so the loop joins without a jump and the pitch
    // stays steady across the seam. Period 100 with 10 cycles gives 1000 frames.
    const int frames = period * cycles;
    ItSample sample;
    if (sixteenBit) {
        std::vector<int16_t> pcm(static_cast<size_t>(frames));
        for (int i = 0; i < frames; ++i)
            pcm[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(20000.0 * std::sin(2.0 * M_PI * i / period)));
        sample = MakeSample16("sine", std::move(pcm), c5Speed);
    } else {
        std::vector<int8_t> pcm(static_cast<size_t>(frames));
        // With a period of 50, frames 0 to 24 of each cycle hold 80 and frames 25 to 49 hold -80,
        // so the two halves balance around zero.
        for (int i = 0; i < frames; ++i) pcm[static_cast<size_t>(i)] = (i % period) < period / 2 ? 80 : -80;
        sample = MakeSample8("square", std::move(pcm), c5Speed);
    }
    sample.loop = true;
    sample.loopBegin = 0;
    // The loop end is exclusive: it equals the frame count, one past the last frame.
    sample.loopEnd = static_cast<uint32_t>(frames);
    return sample;
}

// Two channels, one sample, three rows; the notes below are chosen so the
// packer must use every kind of shortcut.
ItSong TinySong() {
    ItSong song;
    song.name = "tiny";
    song.channels = 2;
    // This tone is 1000 frames long, and the refusal test relies on that length when it sets the
    // loop end to 1001.
    song.samples.push_back(Tone(true, 100, 10, 44100));
    ItPattern pattern(3, 2);
    pattern.At(0, 0) = Note(NoteNumber(5, 0), 1, 64);  // C-5 01 v64
    pattern.At(0, 1) = Fx(Effect::SetSpeed, 6);        // A06
    pattern.At(1, 0) = Note(NoteNumber(5, 0), 1, 32);  // same note and sample, new volume
    pattern.At(2, 0) = Note(NoteNumber(5, 0), 1, 20);  // same again: the mask is not repeated
    song.patterns.push_back(pattern);
    song.orders = {0};
    return song;
}

// Pins the exact layout for TinySong. The offsets depend on its counts: two order bytes, no
// instruments, one sample and one pattern.
TEST(ItWriter, PacksPatternsWithChannelMasksAndRepeatedValues) {
    const std::vector<uint8_t> bytes = WriteIt(TinySong());
    ASSERT_GE(bytes.size(), 0xC0u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "IMPM");
    const uint16_t orders = ReadU16(bytes, 0x20);
    EXPECT_EQ(orders, 2);  // the order and the end marker
    EXPECT_EQ(ReadU16(bytes, 0x22), 0);  // sample mode
    EXPECT_EQ(ReadU16(bytes, 0x24), 1);
    EXPECT_EQ(ReadU16(bytes, 0x26), 1);
    EXPECT_EQ(bytes[0xC0], 0);
    EXPECT_EQ(bytes[0xC1], 0xFF);

    // The order list follows the 0xC0-byte header, then come the 4-byte sample offsets and after
    // them the pattern offsets. With two orders and one sample, the pattern offset is read at 0xC0
    // + 2 + 4 = 0xC6.
    const uint32_t pattern = ReadU32(bytes, 0xC0 + orders + 4);
    // The high bit of a channel byte says that a mask byte follows. Mask 0x34 is 0x10 for the last
    // note, 0x20 for the last sample and 0x04 for a volume written out. A zero byte ends each row,
    // so the three rows take 17 bytes.
    const std::vector<uint8_t> expected{
        0x81, 0x07, 60, 1, 64,  // channel 1, mask note+sample+volume
        0x82, 0x08, 1, 6,       // channel 2, mask effect: A06
        0x00,
        0x81, 0x34, 32,         // last note, last sample, new volume
        0x00,
        0x01, 20,               // same mask as before: no mask byte
        0x00,
    };
    // Checked first because the iterators built below would otherwise run past the end of the
    // file. The 8 is the size of the pattern header, which starts with the packed length and the
    // row count and is not included in that length.
    ASSERT_LE(pattern + 8 + expected.size(), bytes.size());
    EXPECT_EQ(ReadU16(bytes, pattern), expected.size());
    EXPECT_EQ(ReadU16(bytes, pattern + 2), 3);
    const std::vector<uint8_t> packed(bytes.begin() + pattern + 8, bytes.begin() + pattern + 8 + static_cast<long>(expected.size()));
    EXPECT_EQ(packed, expected);
}

// One cell to write and what the player must report for it. Ordinary notes come back one higher,
// as NoteNumber(5, 0) is 60 and reads back as 61, while cut, off and fade keep their own values.
struct CellCase {
    const char* what;
    ItCell cell;
    int note;            // as libopenmpt reports it: IT note + 1, or 253..255
    int sample;
    std::string volume;  // libopenmpt's volume column text (hexadecimal), "" for none
    std::string effect;  // effect letter and parameter, "" for none
};

TEST(ItWriter, NotesSamplesVolumesAndEffectsReadBackThroughLibopenmpt) {
    // The order matters: each case becomes the row with its index, so a case that repeats the one
    // before it makes the packer refer back to earlier values. Volumes are hexadecimal, so 64
    // reads as v40 and a pan of 16 as p10.
    const std::vector<CellCase> cases{
        {"C-5 with volume", Note(NoteNumber(5, 0), 1, 64), 61, 1, "v40", ""},
        {"repeated note", Note(NoteNumber(5, 0), 1, 64), 61, 1, "v40", ""},
        {"lowest note", Note(0, 2), 1, 2, "", ""},
        {"highest note", Note(kMaxNote, 2), 120, 2, "", ""},
        {"note cut", Note(kNoteCut, 0), 254, 0, "", ""},
        {"note off", Note(kNoteOff, 0), 255, 0, "", ""},
        {"note fade", Note(kNoteFade, 0), 253, 0, "", ""},
        {"pan in the volume column", Note(NoteNumber(4, 9), 2, kVolumePanBase + 16), 58, 2, "p10", ""},
        {"set tempo", Fx(Effect::SetTempo, 0x90), 0, 0, "", "T90"},
        {"volume slide", Fx(Effect::VolumeSlide, 0x0F), 0, 0, "", "D0F"},
        {"same slide again", Fx(Effect::VolumeSlide, 0x0F), 0, 0, "", "D0F"},
        {"vibrato", Fx(Effect::Vibrato, 0x42), 0, 0, "", "H42"},
        {"speed", Fx(Effect::SetSpeed, 3), 0, 0, "", "A03"},
    };
    ItSong song;
    song.channels = 3;
    // Two samples are needed because the cases name both number 1 and number 2, and the writer
    // refuses a cell naming a sample the song lacks.
    song.samples = {Tone(true, 100, 4, 44100), Tone(false, 50, 4, 22050)};
    ItPattern pattern(static_cast<int>(cases.size()), 3);
    // All cases sit in the last of three channels, so a cell written to the wrong channel shows up
    // in the checks on channels 0 and 1.
    for (size_t i = 0; i < cases.size(); ++i) pattern.At(static_cast<int>(i), 2) = cases[i].cell;
    song.patterns.push_back(pattern);
    song.orders = {0};

    LoadedModule module(WriteIt(song));
    ASSERT_TRUE(module.Ok()) << module.Error();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const int row = static_cast<int>(i);
        EXPECT_EQ(module.Command(0, row, 2, OPENMPT_MODULE_COMMAND_NOTE), cases[i].note);
        EXPECT_EQ(module.Command(0, row, 2, OPENMPT_MODULE_COMMAND_INSTRUMENT), cases[i].sample);
        const std::string volume = module.Format(0, row, 2, OPENMPT_MODULE_COMMAND_VOLUMEEFFECT) +
                                   module.Format(0, row, 2, OPENMPT_MODULE_COMMAND_VOLUME);
        // An empty volume column formats as a blank effect letter followed by two dots, hence the
        // leading space. The effect column below uses three dots, one for the letter and two for
        // the parameter.
        EXPECT_EQ(cases[i].volume.empty() ? " .." : cases[i].volume, volume);
        const std::string effect = module.Format(0, row, 2, OPENMPT_MODULE_COMMAND_EFFECT) +
                                   module.Format(0, row, 2, OPENMPT_MODULE_COMMAND_PARAMETER);
        EXPECT_EQ(cases[i].effect.empty() ? "..." : cases[i].effect, effect);
        // The other channels stay empty.
        EXPECT_EQ(module.Command(0, row, 0, OPENMPT_MODULE_COMMAND_NOTE), 0);
        EXPECT_EQ(module.Command(0, row, 1, OPENMPT_MODULE_COMMAND_INSTRUMENT), 0);
    }
}

// Uses values that differ from one another, so that swapped or dropped header fields are noticed.
TEST(ItWriter, SongSettingsReachThePlayer) {
    ItSong song = TinySong();
    song.name = "twenty-five characters!!";
    song.message = "first line\nsecond line";
    song.channels = 4;
    song.initialSpeed = 3;
    song.initialTempo = 150;
    song.patterns[0] = ItPattern(32, 4);
    song.patterns[0].At(31, 3) = Note(NoteNumber(5, 0), 1);  // the player counts channels up to the last one used
    // The two patterns differ in length, so the row counts below would reveal patterns written in
    // the wrong sequence.
    song.patterns.push_back(ItPattern(48, 4));
    song.patterns[1].At(0, 0) = Note(NoteNumber(5, 0), 1);
    // Starts with pattern 1 so that order and pattern numbers cannot be confused. The rows played
    // are 48 + 32 + 48 = 128, as the marker at order 1 adds none.
    song.orders = {1, kOrderSkip, 0, 1};

    LoadedModule module(WriteIt(song));
    ASSERT_TRUE(module.Ok()) << module.Error();
    EXPECT_EQ(module.Metadata("type"), "it");
    EXPECT_EQ(module.Metadata("title"), "twenty-five characters!!");
    EXPECT_EQ(module.Metadata("message"), "first line\nsecond line");
    EXPECT_EQ(openmpt_module_get_num_channels(module.Get()), 4);
    EXPECT_EQ(openmpt_module_get_num_samples(module.Get()), 1);
    EXPECT_EQ(module.SampleName(0), "sine");
    EXPECT_EQ(openmpt_module_get_current_speed(module.Get()), 3);
    EXPECT_EQ(openmpt_module_get_current_tempo(module.Get()), 150);
    ASSERT_EQ(openmpt_module_get_num_patterns(module.Get()), 2);
    EXPECT_EQ(openmpt_module_get_pattern_num_rows(module.Get(), 0), 32);
    EXPECT_EQ(openmpt_module_get_pattern_num_rows(module.Get(), 1), 48);
    ASSERT_GE(openmpt_module_get_num_orders(module.Get()), 4);
    EXPECT_EQ(openmpt_module_get_order_pattern(module.Get(), 0), 1);
    EXPECT_EQ(openmpt_module_get_order_pattern(module.Get(), 2), 0);
    EXPECT_EQ(openmpt_module_get_order_pattern(module.Get(), 3), 1);
    // 128 rows (the skip marker plays nothing), 3 ticks of 2.5 / 150 seconds.
    EXPECT_NEAR(openmpt_module_get_duration_seconds(module.Get()), 128 * 3 * 2.5 / 150, 1e-3);
    // The streamed front() is evaluated only when the check fails, which means that there is at
    // least one line to take.
    EXPECT_TRUE(module.LogLines().empty()) << module.LogLines().front();
}

// Frequency from upward zero crossings of the left channel.
double MeasuredFrequency(const std::vector<float>& stereo, int rate) {
    int crossings = 0;
    size_t first = 0, last = 0;
    // Left samples sit at even indexes, so i - 2 is the same channel one frame earlier and i / 2
    // is the frame number.
    for (size_t i = 2; i + 1 < stereo.size(); i += 2) {
        if (stereo[i - 2] < 0.0f && stereo[i] >= 0.0f) {
            if (crossings == 0) first = i / 2;
            last = i / 2;
            ++crossings;
        }
    }
    // One crossing gives no interval, and dividing by last - first would then divide by zero.
    if (crossings < 2) return 0.0;
    // N crossings enclose N - 1 periods. With 221 crossings spread over 22000 frames at 44100 Hz,
    // this gives 220 * 44100 / 22000 = 441 Hz.
    return (crossings - 1) * static_cast<double>(rate) / static_cast<double>(last - first);
}

// A sample width, the note to play and the frequency that should come out; each octave doubles or
// halves it.
struct PitchCase {
    bool sixteenBit;
    uint8_t note;
    double hertz;
};

TEST(ItWriter, SampleDataC5SpeedAndLoopsPlayAtThePitchWritten) {
    // 100-frame period at 44100 Hz: 441 Hz at C-5, an octave up at C-6.
    for (const PitchCase& c : {PitchCase{true, NoteNumber(5, 0), 441.0}, PitchCase{true, NoteNumber(6, 0), 882.0},
                               PitchCase{false, NoteNumber(5, 0), 441.0}, PitchCase{false, NoteNumber(4, 0), 220.5}}) {
        SCOPED_TRACE(std::string(c.sixteenBit ? "16-bit" : "8-bit") + " note " + std::to_string(c.note));
        ItSong song;
        song.channels = 1;
        song.samples.push_back(Tone(c.sixteenBit, 100, 5, 44100));
        song.patterns.push_back(ItPattern(64, 1));
        song.patterns[0].At(0, 0) = Note(c.note, 1, 64);
        song.orders = {0};
        LoadedModule module(WriteIt(song));
        ASSERT_TRUE(module.Ok()) << module.Error();
        // The sample holds 500 frames (11 ms); a second of sound needs the loop.
        const std::vector<float> audio = module.Render(1.0);
        // Only the second half is measured, leaving out the start of the note and requiring the
        // loop to be running. A full second is 88200 floats, and half of that is even, so the
        // slice still begins with a left sample.
        const std::vector<float> late(audio.begin() + audio.size() / 2, audio.end());
        EXPECT_NEAR(MeasuredFrequency(late, 44100), c.hertz, c.hertz * 0.01);
    }
}

TEST(ItWriter, SampleWithoutLoopStopsAtItsEndAndOneWithALoopGoesOn) {
    // The two runs differ only in the loop flag, so any difference in the tail comes from that
    // flag and not from the loop points, which are set in both.
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "looped" : "not looped");
        ItSong song;
        song.channels = 1;
        song.samples.push_back(Tone(true, 100, 5, 44100));
        song.samples[0].loop = loop;
        song.patterns.push_back(ItPattern(64, 1));
        song.patterns[0].At(0, 0) = Note(NoteNumber(5, 0), 1, 64);
        song.orders = {0};
        LoadedModule module(WriteIt(song));
        ASSERT_TRUE(module.Ok()) << module.Error();
        const std::vector<float> audio = module.Render(0.1);
        // The peak helper indexes the audio without bounds checks, so a short render has to stop
        // the test here.
        ASSERT_EQ(audio.size(), 2u * 4410);
        // Gives the loudest absolute sample of either channel over the frames from `from` up to
        // but not including `to`.
        auto peak = [&audio](size_t from, size_t to) {
            float level = 0.0f;
            for (size_t frame = from; frame < to; ++frame)
                level = std::max({level, std::fabs(audio[2 * frame]), std::fabs(audio[2 * frame + 1])});
            return level;
        };
        // The C-5 speed equals the render rate, so one sample frame lasts one output frame and the
        // first 450 lie inside the sample.
        const float during = peak(0, 450);  // the sample holds 500 frames
        EXPECT_GT(during, 0.05f);
        if (loop) {
            EXPECT_NEAR(peak(3000, 4410), during, during * 0.05f);
        } else {
            // Only the player's decaying output filter remains.
            EXPECT_LT(peak(550, 1000), during * 0.1f);
            EXPECT_LT(peak(3000, 4410), 1e-4f);
        }
    }
}

struct MixCase {
    const char* what;
    ItChannel channel;
    uint8_t sampleGlobalVolume;
    int samplePan;
    double left, right;  // expected levels relative to the centred channel's
};

TEST(ItWriter, ChannelAndSampleSettingsShapeTheMix) {
    // Plays one looped note with the given settings and returns the level of each side. The sums
    // are not divided by the frame count, which is harmless because only ratios of equally long
    // renders are compared.
    auto levels = [](const ItChannel& channel, uint8_t globalVolume, int pan) {
        ItSong song;
        song.channels = 1;
        song.channelSettings = {channel};
        song.samples.push_back(Tone(true, 100, 5, 44100));
        song.samples[0].globalVolume = globalVolume;
        song.samples[0].defaultPan = pan;
        song.patterns.push_back(ItPattern(64, 1));
        song.patterns[0].At(0, 0) = Note(NoteNumber(5, 0), 1, 64);
        song.orders = {0};
        LoadedModule module(WriteIt(song));
        // An ASSERT macro returns void and would not compile in a lambda that returns a pair, so
        // this check only records the failure.
        EXPECT_TRUE(module.Ok()) << module.Error();
        const std::vector<float> audio = module.Render(0.2);
        double left = 0.0, right = 0.0;
        // audio.size() counts floats, two per frame, so a quarter of it is the middle frame and
        // half of it is the end: frames 4410 to 8819 of a 0.2 second render.
        for (size_t frame = audio.size() / 4; frame < audio.size() / 2; ++frame) {
            left += audio[2 * frame] * audio[2 * frame];
            right += audio[2 * frame + 1] * audio[2 * frame + 1];
        }
        return std::pair{std::sqrt(left), std::sqrt(right)};
    };
    // The reference for the ratios below: centred, full volume, not muted, and a sample pan of -1,
    // which leaves the channel's pan in force.
    const auto [centreLeft, centreRight] = levels(ItChannel{32, 64, false}, 64, -1);
    // The levels below are divided by this one, and the near-equality check after it covers the
    // right side in the same way.
    ASSERT_GT(centreLeft, 0.0);
    EXPECT_NEAR(centreRight / centreLeft, 1.0, 0.01);

    // The last case keeps the channel centred and sets the sample's pan to 0, so the shift to the
    // left can come only from the sample.
    const std::vector<MixCase> cases{
        {"hard left", ItChannel{0, 64, false}, 64, -1, 2.0, 0.0},
        {"hard right", ItChannel{64, 64, false}, 64, -1, 0.0, 2.0},
        {"muted", ItChannel{32, 64, true}, 64, -1, 0.0, 0.0},
        {"channel volume 0", ItChannel{32, 0, false}, 64, -1, 0.0, 0.0},
        {"channel volume half", ItChannel{32, 32, false}, 64, -1, 0.5, 0.5},
        {"sample global volume half", ItChannel{32, 64, false}, 32, -1, 0.5, 0.5},
        {"sample pan overrides the channel", ItChannel{32, 64, false}, 64, 0, 2.0, 0.0},
    };
    for (const MixCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [left, right] = levels(c.channel, c.sampleGlobalVolume, c.samplePan);
        EXPECT_NEAR(left / centreLeft, c.left, 0.05);
        EXPECT_NEAR(right / centreRight, c.right, 0.05);
    }
}

// A named way to break a valid song, with the text that the refusal must contain.
struct BadSong {
    const char* what;
    std::function<void(ItSong&)> spoil;
    const char* message;  // part of the error text
};

TEST(ItWriter, RefusesSongsItCannotWriteFaithfully) {
    // Many cases step just past a limit: 201 rows, 65 channels, 256 orders, 100 samples, tempo 31,
    // or note 120 where the highest note is 119. The quoted text proves that the intended check
    // fired and not some other one.
    const std::vector<BadSong> cases{
        {"order past the patterns", [](ItSong& s) { s.orders = {0, 1}; }, "order 1 names pattern 1"},
        {"no orders", [](ItSong& s) { s.orders.clear(); }, "empty order list"},
        {"only skip markers", [](ItSong& s) { s.orders = {kOrderSkip}; }, "names no pattern"},
        {"end marker inside", [](ItSong& s) { s.orders = {0, kOrderEnd, 0}; }, "end marker"},
        {"too many orders", [](ItSong& s) { s.orders.assign(256, 0); }, "255 orders"},
        {"no patterns", [](ItSong& s) { s.patterns.clear(); }, "no patterns"},
        {"sample past the samples", [](ItSong& s) { s.patterns[0].At(1, 1) = Note(60, 2); }, "sample 2"},
        {"note out of range", [](ItSong& s) { s.patterns[0].At(2, 1).note = 120; }, "note value 120"},
        {"unused volume value", [](ItSong& s) { s.patterns[0].At(0, 1).volume = 125; }, "volume column value 125"},
        {"unknown effect", [](ItSong& s) { s.patterns[0].At(0, 1).effect = static_cast<Effect>(27); }, "effect number 27"},
        {"pattern narrower than the song", [](ItSong& s) { s.patterns[0] = ItPattern(3, 1); }, "has 1 channels"},
        {"no rows", [](ItSong& s) { s.patterns[0] = ItPattern(0, 2); }, "0 rows"},
        {"too many rows", [](ItSong& s) { s.patterns[0] = ItPattern(201, 2); }, "201 rows"},
        {"no channels", [](ItSong& s) { s.channels = 0; }, "channel count 0"},
        {"too many channels", [](ItSong& s) { s.channels = 65; }, "channel count 65"},
        {"loop past the data", [](ItSong& s) { s.samples[0].loopEnd = 1001; }, "loop 0..1001"},
        {"empty loop", [](ItSong& s) { s.samples[0].loopBegin = s.samples[0].loopEnd; }, "not inside"},
        {"both sample widths", [](ItSong& s) { s.samples[0].pcm8 = {1, 2}; }, "both 8-bit and 16-bit"},
        {"sample name too long", [](ItSong& s) { s.samples[0].name.assign(26, 'x'); }, "name longer than 25"},
        {"song name too long", [](ItSong& s) { s.name.assign(26, 'x'); }, "song name"},
        {"zero C-5 speed", [](ItSong& s) { s.samples[0].c5Speed = 0; }, "C-5 speed"},
        {"too many samples", [](ItSong& s) { s.samples.resize(100); }, "99 samples"},
        {"speed 0", [](ItSong& s) { s.initialSpeed = 0; }, "initial speed"},
        {"tempo 31", [](ItSong& s) { s.initialTempo = 31; }, "tempo 31"},
        {"global volume 129", [](ItSong& s) { s.globalVolume = 129; }, "global volume"},
        {"channel pan 65", [](ItSong& s) { s.channelSettings = {ItChannel{65, 64, false}}; }, "pan"},
        {"more channel settings than channels", [](ItSong& s) { s.channelSettings.resize(3); }, "more channel settings"},
    };
    for (const BadSong& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case spoils a fresh copy, so one fault cannot hide behind another.
        ItSong song = TinySong();
        c.spoil(song);
        try {
            WriteIt(song);
            // Reached only when WriteIt returned normally, which means that the fault went
            // unnoticed.
            ADD_FAILURE() << "written without complaint";
        } catch (const ItWriteError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(ItWriter, PatternCellsOutsideThePatternThrow) {
    // Four rows by two channels, so (3, 1) is the last valid cell, while row 4, channel 2 and row
    // -1 are each just outside.
    ItPattern pattern(4, 2);
    EXPECT_THROW(pattern.At(4, 0), std::out_of_range);
    EXPECT_THROW(pattern.At(0, 2), std::out_of_range);
    EXPECT_THROW(pattern.At(-1, 0), std::out_of_range);
    EXPECT_NO_THROW(pattern.At(3, 1));
}

TEST(ItWriter, SaveWritesTheSameBytesAndReportsUnwritablePaths) {
    TempDir dir;
    const std::filesystem::path path = dir.path() / "tiny.it";
    SaveIt(TinySong(), path);
    // Binary mode keeps the bytes as they are on platforms that translate line endings in text
    // files.
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> saved((std::istreambuf_iterator<char>(file)), {});
    EXPECT_EQ(saved, WriteIt(TinySong()));
    // The parent directory does not exist, so the file cannot be opened.
    EXPECT_THROW(SaveIt(TinySong(), dir.path() / "missing" / "tiny.it"), std::runtime_error);
    ItSong bad = TinySong();
    // The song has only pattern 0, so order 5 is refused. A refused song must leave no file
    // behind, not even an empty one.
    bad.orders = {5};
    EXPECT_THROW(SaveIt(bad, dir.path() / "bad.it"), ItWriteError);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "bad.it"));
}

}  // namespace
