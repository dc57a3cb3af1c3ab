/*
 * Turns an in-memory song into the bytes of an Impulse Tracker module, and can save them to disk.
 * WriteIt first has CheckSong refuse what the format cannot hold, so the narrowing casts after it
 * can rely on those limits. It then packs the patterns, since their sizes decide where later
 * blocks land, works out the file offsets, and writes everything through Bytes in that same order.
 * ItPattern stores the cells that PackPattern compresses, while Note, Fx and the MakeSample
 * functions build the pieces of a song. Problems with the song surface as ItWriteError, thrown by
 * Fail.
 */
#include "music/it_writer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

namespace music {
namespace {

// 64 bytes of fixed fields, then 64 channel pans and 64 channel volumes: 192 in all. The offsets
// computed in WriteIt depend on the header code writing exactly this many bytes.
constexpr size_t kHeaderSize = 0xC0;
// Must equal the number of bytes WriteSampleHeader emits, or each later offset in the module
// points to the wrong place.
constexpr size_t kSampleHeaderSize = 0x50;
constexpr size_t kPatternHeaderSize = 8;
constexpr size_t kMaxSamples = 99;
constexpr size_t kMaxPatterns = 200;
constexpr int kMaxRows = 200;
constexpr size_t kMaxOrders = 255;    // plus the end marker IT wants after them
constexpr size_t kMaxMessage = 8000;  // what Impulse Tracker's message editor holds
constexpr size_t kMaxPackedPattern = 65535;
constexpr uint32_t kMaxC5Speed = 9999999;

// Growing output buffer that writes numbers low byte first whatever the host's byte order, as the
// format requires. U16(0x0214) appends 14 then 02.
class Bytes {
public:
    void U8(uint8_t v) { data_.push_back(v); }
    void U16(uint16_t v) {
        U8(static_cast<uint8_t>(v));
        U8(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v) {
        U16(static_cast<uint16_t>(v));
        U16(static_cast<uint16_t>(v >> 16));
    }
    void Text(std::string_view text) { data_.insert(data_.end(), text.begin(), text.end()); }
    // Zero-padded fixed field.
    void Field(std::string_view text, size_t width) {
        // Text longer than the field is cut to width, so a field can never push the ones behind it
        // out of position.
        Text(text.substr(0, width));
        // A 5-character name in a 26-byte field gets 21 zeros. The min keeps the unsigned
        // subtraction from wrapping when the text is longer than the field.
        data_.resize(data_.size() + (width - std::min(width, text.size())), 0);
    }
    void PatchU16(size_t at, uint16_t v) {
        data_[at] = static_cast<uint8_t>(v);
        data_[at + 1] = static_cast<uint8_t>(v >> 8);
    }
    void PatchU32(size_t at, uint32_t v) {
        PatchU16(at, static_cast<uint16_t>(v));
        PatchU16(at + 2, static_cast<uint16_t>(v >> 16));
    }
    size_t Size() const { return data_.size(); }
    // Mutable on purpose: WriteIt reserves space, appends whole packed patterns and finally moves
    // the vector out through this reference.
    std::vector<uint8_t>& Data() { return data_; }

private:
    std::vector<uint8_t> data_;
};

[[noreturn]] void Fail(const std::string& what) { throw ItWriteError("IT writer: " + what); }

bool ValidNote(uint8_t note) {
    return note <= kMaxNote || note == kNoteFade || note == kNoteCut || note == kNoteOff || note == kNoNote;
}

// The gap between 124 and kVolumePanBase has no meaning in this column and is refused.
bool ValidVolumeColumn(uint8_t volume) {
    // 0..64 volume, 65..124 slides, 128..192 panning, 193..212 portamento and vibrato.
    return volume == kNoVolume || volume <= 124 || (volume >= kVolumePanBase && volume <= kMaxVolumeColumn);
}

// Pattern and row count from 0, while channels are shown from 1, so channel index 0 reads as
// "channel 1" in the message.
std::string Where(size_t pattern, int row, int channel) {
    return "pattern " + std::to_string(pattern) + " row " + std::to_string(row) + " channel " +
           std::to_string(channel + 1);
}

// Throws at the first problem found and changes nothing. A new field that is narrowed or indexed
// during writing needs its limit checked here, because the writing code does not test again.
void CheckSong(const ItSong& song) {
    // The field is 26 bytes wide, so 25 characters leave room for a closing zero. Sample names
    // follow the same rule.
    if (song.name.size() > 25) Fail("song name longer than 25 characters");
    if (song.message.size() > kMaxMessage) Fail("song message longer than 8000 characters");
    if (song.channels < 1 || song.channels > 64) Fail("channel count " + std::to_string(song.channels) + " not in 1..64");
    if (song.initialSpeed < 1) Fail("initial speed 0");
    if (song.initialTempo < 32) Fail("initial tempo " + std::to_string(song.initialTempo) + " below 32");
    if (song.globalVolume > 128) Fail("global volume above 128");
    if (song.mixingVolume > 128) Fail("mixing volume above 128");
    if (song.stereoSeparation > 128) Fail("stereo separation above 128");
    // Fewer settings than channels is fine; WriteIt fills the remainder with defaults.
    if (song.channelSettings.size() > static_cast<size_t>(song.channels)) Fail("more channel settings than channels");
    for (size_t c = 0; c < song.channelSettings.size(); ++c) {
        const ItChannel& channel = song.channelSettings[c];
        // 100 is the format's value for surround, which is why it is allowed outside the 0..64
        // range.
        if (channel.pan > 64 && channel.pan != 100) Fail("channel " + std::to_string(c + 1) + " pan not in 0..64 or 100");
        if (channel.volume > 64) Fail("channel " + std::to_string(c + 1) + " volume above 64");
    }

    if (song.samples.size() > kMaxSamples) Fail("more than 99 samples");
    for (size_t s = 0; s < song.samples.size(); ++s) {
        const ItSample& sample = song.samples[s];
        const std::string which = "sample " + std::to_string(s + 1) + ": ";
        if (sample.name.size() > 25) Fail(which + "name longer than 25 characters");
        if (sample.fileName.size() > 12) Fail(which + "file name longer than 12 characters");
        if (sample.globalVolume > 64) Fail(which + "global volume above 64");
        if (sample.defaultVolume > 64) Fail(which + "default volume above 64");
        if (sample.defaultPan < -1 || sample.defaultPan > 64) Fail(which + "default pan not in -1..64");
        if (sample.c5Speed < 1 || sample.c5Speed > kMaxC5Speed) Fail(which + "C-5 speed not in 1..9999999");
        // At most one buffer may be filled, since the writer picks the sample width by looking at
        // which one is not empty. Both empty is accepted and gives a header without data.
        if (!sample.pcm8.empty() && !sample.pcm16.empty()) Fail(which + "holds both 8-bit and 16-bit data");
        // The limit is 1073741823 frames, so even 16-bit data, at two bytes a frame, stays below 2
        // GiB.
        if (sample.Frames() > 0x7FFFFFFFu / 2) Fail(which + "too long");
        if (sample.loop) {
            // The loop end is exclusive: with 100 frames, 0..100 passes, while 50..50 and 0..101
            // fail. A looped sample without frames can never pass.
            if (sample.loopBegin >= sample.loopEnd || sample.loopEnd > sample.Frames())
                Fail(which + "loop " + std::to_string(sample.loopBegin) + ".." + std::to_string(sample.loopEnd) +
                     " not inside its " + std::to_string(sample.Frames()) + " frames");
        }
    }

    if (song.patterns.empty()) Fail("no patterns");
    if (song.patterns.size() > kMaxPatterns) Fail("more than 200 patterns");
    for (size_t p = 0; p < song.patterns.size(); ++p) {
        const ItPattern& pattern = song.patterns[p];
        if (pattern.Rows() < 1 || pattern.Rows() > kMaxRows)
            Fail("pattern " + std::to_string(p) + " has " + std::to_string(pattern.Rows()) + " rows, not 1..200");
        // PackPattern numbers its channels from the pattern's own width, so that width has to
        // agree with the song's channel count.
        if (pattern.Channels() != song.channels)
            Fail("pattern " + std::to_string(p) + " has " + std::to_string(pattern.Channels()) + " channels, the song " +
                 std::to_string(song.channels));
        for (int row = 0; row < pattern.Rows(); ++row) {
            for (int channel = 0; channel < pattern.Channels(); ++channel) {
                const ItCell& cell = pattern.At(row, channel);
                if (!ValidNote(cell.note)) Fail(Where(p, row, channel) + ": note value " + std::to_string(cell.note));
                // Cells name samples from 1, with 0 meaning none. In a song with 3 samples, 3
                // passes and 4 fails.
                if (cell.sample > song.samples.size())
                    Fail(Where(p, row, channel) + ": sample " + std::to_string(cell.sample) + " but the song has " +
                         std::to_string(song.samples.size()));
                if (!ValidVolumeColumn(cell.volume))
                    Fail(Where(p, row, channel) + ": volume column value " + std::to_string(cell.volume));
                if (static_cast<uint8_t>(cell.effect) > 26)
                    Fail(Where(p, row, channel) + ": effect number " + std::to_string(static_cast<int>(cell.effect)));
            }
        }
    }

    if (song.orders.empty()) Fail("empty order list");
    if (song.orders.size() > kMaxOrders) Fail("more than 255 orders");
    bool playsSomething = false;
    for (size_t o = 0; o < song.orders.size(); ++o) {
        const uint8_t entry = song.orders[o];
        // Skip markers are let through before the range check because they are not pattern
        // numbers. They do not count as playing something, so a list made only of them fails at
        // the end.
        if (entry == kOrderSkip) continue;
        if (entry == kOrderEnd) Fail("order " + std::to_string(o) + " is an end marker inside the list");
        if (entry >= song.patterns.size())
            Fail("order " + std::to_string(o) + " names pattern " + std::to_string(entry) + " but the song has " +
                 std::to_string(song.patterns.size()));
        playsSomething = true;
    }
    if (!playsSomething) Fail("the order list names no pattern");
}

// Packs one pattern the way Impulse Tracker does: a channel byte per
// non-empty cell, a new mask only when it differs from the channel's last
// one, and values equal to the channel's last ones replaced by mask bits.
std::vector<uint8_t> PackPattern(const ItPattern& pattern) {
    // What a reader would remember for one channel while unpacking. The -1 defaults match no byte
    // value, so the first use of each value is written out in full. The state is created anew for
    // each pattern, so no pattern depends on another having been unpacked before it.
    struct Last {
        int mask = -1;
        int note = -1;
        int sample = -1;
        int volume = -1;
        int effect = -1;
        int param = -1;
    };
    std::vector<Last> last(static_cast<size_t>(pattern.Channels()));
    std::vector<uint8_t> out;
    for (int row = 0; row < pattern.Rows(); ++row) {
        for (int channel = 0; channel < pattern.Channels(); ++channel) {
            const ItCell& cell = pattern.At(row, channel);
            const bool hasNote = cell.note != kNoNote;
            const bool hasSample = cell.sample != 0;
            const bool hasVolume = cell.volume != kNoVolume;
            const bool hasEffect = cell.effect != Effect::None;
            // An empty cell writes nothing and leaves the channel's remembered values alone, so a
            // repeat is still recognised after a gap. A parameter without an effect does not make
            // a cell count as filled.
            if (!hasNote && !hasSample && !hasVolume && !hasEffect) continue;

            Last& l = last[static_cast<size_t>(channel)];
            uint8_t mask = 0;
            // Holds at most five bytes: note, sample, volume, effect, parameter. They have to be
            // added in that order, because a reader takes them by mask bit and nothing else labels
            // them.
            std::array<uint8_t, 5> values{};
            size_t count = 0;
            if (hasNote) {
                // Low mask bits announce a value byte; the matching high bits reuse the remembered
                // one. Note 60 with sample 1 on the first channel packs to 81 03 3C 01 (hex). The
                // same cell again gives 81 30, and a third time just 01, since the mask then
                // repeats as well.
                if (l.note == cell.note) {
                    mask |= 0x10;
                } else {
                    mask |= 0x01;
                    values[count++] = cell.note;
                    l.note = cell.note;
                }
            }
            if (hasSample) {
                if (l.sample == cell.sample) {
                    mask |= 0x20;
                } else {
                    mask |= 0x02;
                    values[count++] = cell.sample;
                    l.sample = cell.sample;
                }
            }
            if (hasVolume) {
                if (l.volume == cell.volume) {
                    mask |= 0x40;
                } else {
                    mask |= 0x04;
                    values[count++] = cell.volume;
                    l.volume = cell.volume;
                }
            }
            if (hasEffect) {
                const int effect = static_cast<int>(cell.effect);
                // Effect and parameter share one mask bit, so they are reused only as a pair. If
                // only the parameter changes, both bytes are sent again.
                if (l.effect == effect && l.param == cell.param) {
                    mask |= 0x80;
                } else {
                    mask |= 0x08;
                    values[count++] = static_cast<uint8_t>(effect);
                    values[count++] = cell.param;
                    l.effect = effect;
                    l.param = cell.param;
                }
            }
            // Channels are sent from 1 because a zero byte ends the row. Bit 0x80 says a mask byte
            // follows. Without it the old mask applies, but value bytes still follow: after a lone
            // note 60, a lone note 62 on the first channel is 01 3E.
            if (l.mask == mask) {
                out.push_back(static_cast<uint8_t>(channel + 1));
            } else {
                out.push_back(static_cast<uint8_t>((channel + 1) | 0x80));
                out.push_back(mask);
                l.mask = mask;
            }
            out.insert(out.end(), values.begin(), values.begin() + static_cast<std::ptrdiff_t>(count));
        }
        // Written for empty rows too, so 64 empty rows pack to 64 zero bytes.
        out.push_back(0);
    }
    return out;
}

// Emits one fixed-size header. A sample without frames still gets one, with the data flag clear
// and length and offset zero, so the numbering of later samples stays intact.
void WriteSampleHeader(Bytes& out, const ItSample& sample, uint32_t dataOffset) {
    const bool hasData = sample.Frames() > 0;
    uint8_t flags = 0;
    if (hasData) flags |= 0x01;
    if (!sample.pcm16.empty()) flags |= 0x02;
    if (hasData && sample.loop) {
        flags |= 0x10;
        if (sample.pingPong) flags |= 0x40;
    }
    out.Text("IMPS");
    out.Field(sample.fileName, 12);
    // Closes the file name, which may fill all 12 bytes of its field.
    out.U8(0);
    out.U8(sample.globalVolume);
    out.U8(flags);
    out.U8(sample.defaultVolume);
    out.Field(sample.name, 26);
    out.U8(0x01);  // signed samples
    // The top bit switches the default pan on: 64 becomes 0xC0. With -1 the bit stays clear and
    // the centre value 32 is only a filler.
    out.U8(sample.defaultPan >= 0 ? static_cast<uint8_t>(0x80 | sample.defaultPan) : 32);
    // Length and loop points count frames, not bytes: 1000 frames of 16-bit sound are written as
    // 1000 although they take 2000 bytes.
    out.U32(static_cast<uint32_t>(sample.Frames()));
    out.U32(hasData && sample.loop ? sample.loopBegin : 0);
    out.U32(hasData && sample.loop ? sample.loopEnd : 0);
    out.U32(sample.c5Speed);
    out.U32(0);  // sustain loop
    out.U32(0);
    out.U32(hasData ? dataOffset : 0);
    out.U32(0);  // auto-vibrato speed, depth, rate, type
}

}  // namespace

ItCell Note(uint8_t note, uint8_t sample, uint8_t volume) {
    ItCell cell;
    cell.note = note;
    cell.sample = sample;
    cell.volume = volume;
    return cell;
}

// Leaves note, sample and volume at ItCell's defaults, as Note does with the effect, so a cell
// needing both has to be completed by the caller.
ItCell Fx(Effect effect, uint8_t param) {
    ItCell cell;
    cell.effect = effect;
    cell.param = param;
    return cell;
}

// Negative sizes become 0, which avoids a huge allocation from the unsigned casts; CheckSong later
// refuses such a pattern. The cell count reads rows_ and channels_, so the class must declare both
// before cells_.
ItPattern::ItPattern(int rows, int channels)
    : rows_(std::max(rows, 0)),
      channels_(std::max(channels, 0)),
      cells_(static_cast<size_t>(rows_) * static_cast<size_t>(channels_)) {}

// Cells lie row by row: in a pattern 4 channels wide, row 2, channel 3 is index 11. Bad
// coordinates throw std::out_of_range, not ItWriteError.
ItCell& ItPattern::At(int row, int channel) {
    if (row < 0 || row >= rows_ || channel < 0 || channel >= channels_)
        throw std::out_of_range("pattern cell " + std::to_string(row) + "," + std::to_string(channel) +
                                " outside " + std::to_string(rows_) + "x" + std::to_string(channels_));
    return cells_[static_cast<size_t>(row) * static_cast<size_t>(channels_) + static_cast<size_t>(channel)];
}

// Casting const away is sound here because the other overload only reads the object before handing
// out the reference, which becomes const again on return.
const ItCell& ItPattern::At(int row, int channel) const { return const_cast<ItPattern*>(this)->At(row, channel); }

// Takes the data by value and moves it in, so a caller that passes a temporary avoids a copy.
// Nothing is checked until the song is written.
ItSample MakeSample16(std::string name, std::vector<int16_t> pcm, uint32_t c5Speed) {
    ItSample sample;
    sample.name = std::move(name);
    sample.pcm16 = std::move(pcm);
    sample.c5Speed = c5Speed;
    return sample;
}

ItSample MakeSample8(std::string name, std::vector<int8_t> pcm, uint32_t c5Speed) {
    ItSample sample;
    sample.name = std::move(name);
    sample.pcm8 = std::move(pcm);
    sample.c5Speed = c5Speed;
    return sample;
}

std::vector<uint8_t> WriteIt(const ItSong& song) {
    CheckSong(song);

    std::vector<std::vector<uint8_t>> packed;
    packed.reserve(song.patterns.size());
    for (size_t p = 0; p < song.patterns.size(); ++p) {
        packed.push_back(PackPattern(song.patterns[p]));
        // The pattern header stores this length in 16 bits. A pattern within the row and channel
        // limits can still exceed it: 200 rows of 64 channels with all values changing need at
        // least 6 bytes a cell, or 76800.
        if (packed.back().size() > kMaxPackedPattern)
            Fail("pattern " + std::to_string(p) + " packs to " + std::to_string(packed.back().size()) +
                 " bytes, more than a pattern can hold");
    }

    // Counts the end marker that is appended after the list, so 3 orders are stored as 4.
    const uint16_t orderCount = static_cast<uint16_t>(song.orders.size() + 1);
    const uint16_t sampleCount = static_cast<uint16_t>(song.samples.size());
    const uint16_t patternCount = static_cast<uint16_t>(song.patterns.size());

    // The message travels with CR line ends and a terminating zero.
    std::string message;
    for (char c : song.message) {
        if (c == '\n') {
            if (message.empty() || message.back() != '\r') message.push_back('\r');
        } else {
            message.push_back(c);
        }
    }
    const bool hasMessage = !message.empty();
    // The zero is part of the message size from here on, both in the offsets and in the length
    // field. Without a message the size is 0 and the block takes no space.
    if (hasMessage) message.push_back('\0');

    // Layout: header, tables, message, sample headers, patterns, sample data.
    size_t offset = kHeaderSize + orderCount + 4u * sampleCount + 4u * patternCount;
    // With 2 orders, 1 sample and 1 pattern the tables end at 192 + 3 + 4 + 4 = 203. Without a
    // message, the sample header starts there and the pattern at 283. If that packs to 64 bytes,
    // sample data begins at 355. The writing code below must keep this block order.
    const size_t messageOffset = offset;
    offset += message.size();
    std::vector<size_t> sampleHeaderOffsets;
    for (size_t s = 0; s < song.samples.size(); ++s) {
        sampleHeaderOffsets.push_back(offset);
        offset += kSampleHeaderSize;
    }
    std::vector<size_t> patternOffsets;
    for (const auto& data : packed) {
        patternOffsets.push_back(offset);
        offset += kPatternHeaderSize + data.size();
    }
    std::vector<size_t> sampleDataOffsets;
    for (const ItSample& sample : song.samples) {
        sampleDataOffsets.push_back(offset);
        offset += sample.pcm16.empty() ? sample.pcm8.size() : sample.pcm16.size() * 2;
    }
    // File offsets are 32-bit fields, so this has to come before the casts that narrow them.
    if (offset > 0xFFFFFFFFu) Fail("the module would be larger than 4 GiB");

    Bytes out;
    out.Data().reserve(offset);
    out.Text("IMPM");
    out.Field(song.name, 26);
    out.U8(song.rowsPerBeat);
    out.U8(song.rowsPerMeasure);
    out.U16(orderCount);
    out.U16(0);  // no instruments: sample mode
    out.U16(sampleCount);
    out.U16(patternCount);
    out.U16(0x0214);  // written as Impulse Tracker 2.14 ...
    out.U16(0x0214);  // ... for players compatible with it
    uint16_t flags = 0x01;  // stereo
    if (song.linearSlides) flags |= 0x08;
    out.U16(flags);
    uint16_t special = 0x04;  // row highlights are meaningful
    if (hasMessage) special |= 0x01;
    out.U16(special);
    out.U8(song.globalVolume);
    out.U8(song.mixingVolume);
    out.U8(song.initialSpeed);
    out.U8(song.initialTempo);
    out.U8(song.stereoSeparation);
    out.U8(0);  // pitch wheel depth
    // At most 8001 with the terminator, so it fits in 16 bits.
    out.U16(static_cast<uint16_t>(message.size()));
    out.U32(hasMessage ? static_cast<uint32_t>(messageOffset) : 0);
    out.U32(0);  // reserved
    for (int c = 0; c < 64; ++c) {
        if (c >= song.channels) {
            out.U8(32 | 0x80);  // unused channels are written disabled
        } else {
            const ItChannel channel =
                static_cast<size_t>(c) < song.channelSettings.size() ? song.channelSettings[static_cast<size_t>(c)] : ItChannel{};
            // Pan and mute share a byte, with 0x80 as the mute bit: a muted channel at pan 32 is
            // stored as 160.
            out.U8(static_cast<uint8_t>(channel.pan | (channel.muted ? 0x80 : 0)));
        }
    }
    for (int c = 0; c < 64; ++c) {
        const bool set = c < song.channels && static_cast<size_t>(c) < song.channelSettings.size();
        // Channels without settings get 64, the highest volume CheckSong accepts.
        out.U8(set ? song.channelSettings[static_cast<size_t>(c)].volume : 64);
    }
    for (uint8_t entry : song.orders) out.U8(entry);
    out.U8(kOrderEnd);
    // Sample offsets come before pattern offsets, and each table must have as many entries as its
    // count in the header.
    for (size_t at : sampleHeaderOffsets) out.U32(static_cast<uint32_t>(at));
    for (size_t at : patternOffsets) out.U32(static_cast<uint32_t>(at));

    if (hasMessage) out.Text(message);
    for (size_t s = 0; s < song.samples.size(); ++s)
        WriteSampleHeader(out, song.samples[s], static_cast<uint32_t>(sampleDataOffsets[s]));
    for (size_t p = 0; p < packed.size(); ++p) {
        // The length covers only the packed bytes, not the 8-byte header it belongs to.
        out.U16(static_cast<uint16_t>(packed[p].size()));
        out.U16(static_cast<uint16_t>(song.patterns[p].Rows()));
        out.U32(0);
        out.Data().insert(out.Data().end(), packed[p].begin(), packed[p].end());
    }
    // Same order and sizes as in the offset pass. The unsigned casts keep the bit pattern, so a
    // 16-bit -2 is stored as FE FF.
    for (const ItSample& sample : song.samples) {
        if (!sample.pcm16.empty()) {
            for (int16_t v : sample.pcm16) out.U16(static_cast<uint16_t>(v));
        } else {
            for (int8_t v : sample.pcm8) out.U8(static_cast<uint8_t>(v));
        }
    }
    // Data returns a reference, so without the move the whole module would be copied here.
    return std::move(out.Data());
}

void SaveIt(const ItSong& song, const std::filesystem::path& path) {
    // Builds the module before opening the file, so a song that fails the checks leaves an
    // existing file untouched.
    const std::vector<uint8_t> bytes = WriteIt(song);
    // Binary mode stops the library from translating line-end bytes within the data on platforms
    // that do so.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) throw std::runtime_error("cannot create " + path.string());
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing pushes out buffered bytes while an error can still be reported; the destructor
    // would swallow it. A failure in the write above is caught here too, because the stream stays
    // in its failed state.
    if (!file.flush()) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace music
