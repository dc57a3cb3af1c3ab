#pragma once
// Writer of Impulse Tracker modules (.it) from a song held in memory. It
// writes sample mode only (no instruments), uncompressed signed PCM samples
// and patterns packed with channel masks, the way Impulse Tracker 2.14 saves
// them. The song is checked first: anything the file cannot hold, or that
// would point outside the song, throws ItWriteError and nothing is written.
//
//     music::ItSong song;
//     song.name = "tiny";
//     song.channels = 4;
//     song.samples.push_back(music::MakeSample16("sine", pcm, 44100));
//     music::ItPattern& pattern = song.patterns.emplace_back(music::ItPattern(64, 4));
//     pattern.At(0, 0) = music::Note(music::NoteNumber(5, 0), 1);  // C-5, sample 1
//     song.orders = {0};
//     std::vector<uint8_t> bytes = music::WriteIt(song);

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace music {

class ItWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Note column values. Notes count semitones from C-0 (0) to B-9 (119);
// C-5 (60) plays a sample at its C-5 speed.
inline constexpr uint8_t kNoNote = 0xFD;  // empty column (never written)
inline constexpr uint8_t kNoteFade = 246;
inline constexpr uint8_t kNoteCut = 254;
inline constexpr uint8_t kNoteOff = 255;
inline constexpr uint8_t kMaxNote = 119;
// Volume column: 0..64 set volume, 128..192 set panning, other IT ranges raw.
inline constexpr uint8_t kNoVolume = 0xFF;
inline constexpr uint8_t kVolumePanBase = 128;
inline constexpr uint8_t kMaxVolumeColumn = 212;

// Effect letters as IT numbers them (A = 1 ... Z = 26).
enum class Effect : uint8_t {
    None = 0,
    SetSpeed = 1,        // Axx
    PositionJump = 2,    // Bxx
    PatternBreak = 3,    // Cxx
    VolumeSlide = 4,     // Dxy
    PortaDown = 5,       // Exx
    PortaUp = 6,         // Fxx
    TonePorta = 7,       // Gxx
    Vibrato = 8,         // Hxy
    Arpeggio = 10,       // Jxy
    SetChannelVolume = 13,  // Mxx
    SampleOffset = 15,   // Oxx
    Retrigger = 17,      // Qxy
    Special = 19,        // Sxy
    SetTempo = 20,       // Txx
    SetGlobalVolume = 22,  // Vxx
    SetPanning = 24,     // Xxx
};

constexpr uint8_t NoteNumber(int octave, int semitone) {
    return static_cast<uint8_t>(octave * 12 + semitone);
}

struct ItCell {
    uint8_t note = kNoNote;
    uint8_t sample = 0;           // 1-based sample number, 0 = none
    uint8_t volume = kNoVolume;   // raw volume column byte, kNoVolume = empty
    Effect effect = Effect::None;
    uint8_t param = 0;            // written only with an effect

    bool Empty() const { return note == kNoNote && sample == 0 && volume == kNoVolume && effect == Effect::None; }
};

// Convenience builders for cells.
ItCell Note(uint8_t note, uint8_t sample, uint8_t volume = kNoVolume);
ItCell Fx(Effect effect, uint8_t param);

class ItPattern {
public:
    ItPattern() = default;
    ItPattern(int rows, int channels);

    int Rows() const { return rows_; }
    int Channels() const { return channels_; }
    // Throws std::out_of_range outside the pattern.
    ItCell& At(int row, int channel);
    const ItCell& At(int row, int channel) const;

private:
    int rows_ = 0;
    int channels_ = 0;
    std::vector<ItCell> cells_;
};

struct ItSample {
    std::string name;        // at most 25 characters
    std::string fileName;    // at most 12 characters
    uint8_t globalVolume = 64;   // 0..64
    uint8_t defaultVolume = 64;  // 0..64
    int defaultPan = -1;         // 0..64, or -1 to leave the channel pan alone
    uint32_t c5Speed = 8363;     // playback rate of C-5 in Hz
    bool loop = false;
    bool pingPong = false;
    uint32_t loopBegin = 0;      // in sample frames, end exclusive
    uint32_t loopEnd = 0;
    // Exactly one of these holds the sound (mono); both empty is an empty slot.
    std::vector<int8_t> pcm8;
    std::vector<int16_t> pcm16;

    size_t Frames() const { return pcm16.empty() ? pcm8.size() : pcm16.size(); }
};

ItSample MakeSample16(std::string name, std::vector<int16_t> pcm, uint32_t c5Speed);
ItSample MakeSample8(std::string name, std::vector<int8_t> pcm, uint32_t c5Speed);

struct ItChannel {
    uint8_t pan = 32;      // 0 (left) .. 64 (right), 100 = surround
    uint8_t volume = 64;   // 0..64
    bool muted = false;
};

// Order list entries other than pattern numbers.
inline constexpr uint8_t kOrderSkip = 254;  // "+++": the player moves on
inline constexpr uint8_t kOrderEnd = 255;   // "---": end of song

struct ItSong {
    std::string name;            // at most 25 characters
    std::string message;         // optional song message (CR line ends are written)
    int channels = 4;            // 1..64; channels past this are written disabled
    uint8_t initialSpeed = 6;    // ticks per row, 1..255
    uint8_t initialTempo = 125;  // BPM, 32..255
    uint8_t globalVolume = 128;  // 0..128
    uint8_t mixingVolume = 48;   // 0..128
    uint8_t stereoSeparation = 128;  // 0..128
    bool linearSlides = true;
    uint8_t rowsPerBeat = 4;     // highlight, only for editors
    uint8_t rowsPerMeasure = 16;
    std::vector<ItChannel> channelSettings;  // optional; missing ones get defaults
    std::vector<ItSample> samples;           // at most 99
    std::vector<ItPattern> patterns;         // at most 200, 1..200 rows each
    // Pattern numbers or kOrderSkip; the writer adds the end marker. Must not
    // be empty and must name at least one pattern.
    std::vector<uint8_t> orders;
};

// The whole file. Throws ItWriteError when the song cannot be written as is.
std::vector<uint8_t> WriteIt(const ItSong& song);
// Writes the file; throws ItWriteError (song) or std::runtime_error (file).
void SaveIt(const ItSong& song, const std::filesystem::path& path);

}  // namespace music
