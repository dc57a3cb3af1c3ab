/*
 * Cuts the editor's incoming bytes into checked EditorMessage values and builds the byte messages
 * for the other direction. Feed appends whatever arrived to pending_; Next is then called until it
 * stops returning Message, each success moving used_ past one message. Consumed bytes stay in
 * front of used_ until the next Feed, an incomplete message or an empty remainder clears them. The
 * encoders write integers most significant byte first, the order in which Next reads them.
 */
#include "sync/protocol.h"

#include <string>

namespace synctrack {

namespace {

// Whole message sizes, the command byte included.
constexpr size_t kSetKeySize = 1 + 4 + 4 + 4 + 1;
constexpr size_t kDeleteKeySize = 1 + 4 + 4;
constexpr size_t kSetRowSize = 1 + 4;
constexpr size_t kPauseSize = 1 + 1;
constexpr size_t kSaveTracksSize = 1;

// Each byte is widened before the shift: a uint8_t would promote to signed int, and 0x80 or more
// shifted by 24 does not fit there. Bytes 00 00 01 02 give 258.
uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           static_cast<uint32_t>(p[3]);
}

void PutU32(std::vector<uint8_t>* out, uint32_t value) {
    out->push_back(static_cast<uint8_t>(value >> 24));
    out->push_back(static_cast<uint8_t>(value >> 16));
    out->push_back(static_cast<uint8_t>(value >> 8));
    out->push_back(static_cast<uint8_t>(value));
}

std::vector<uint8_t> Start(Command command) { return {static_cast<uint8_t>(command)}; }

}  // namespace

void EditorStreamReader::Feed(const uint8_t* bytes, size_t size) {
    // Dropping the consumed front here, not after each message, moves the remaining bytes once for
    // a whole batch.
    if (used_ > 0) {
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used_));
        used_ = 0;
    }
    if (size > 0) pending_.insert(pending_.end(), bytes, bytes + size);
}

EditorStreamReader::Status EditorStreamReader::Next(uint32_t tracksAsked, EditorMessage* message,
                                                    std::string* error) {
    const size_t available = pending_.size() - used_;
    if (available == 0) {
        pending_.clear();
        used_ = 0;
        return Status::NeedMore;
    }
    const uint8_t* p = pending_.data() + used_;
    size_t size = 0;
    // The first byte alone fixes the size, so a bad command is refused without waiting for more
    // bytes.
    switch (p[0]) {
    case static_cast<uint8_t>(Command::SetKey):
        size = kSetKeySize;
        break;
    case static_cast<uint8_t>(Command::DeleteKey):
        size = kDeleteKeySize;
        break;
    case static_cast<uint8_t>(Command::SetRow):
        size = kSetRowSize;
        break;
    case static_cast<uint8_t>(Command::Pause):
        size = kPauseSize;
        break;
    case static_cast<uint8_t>(Command::SaveTracks):
        size = kSaveTracksSize;
        break;
    case static_cast<uint8_t>(Command::GetTrack):
        // Only the demo asks for tracks; an editor sending it is not one.
        *error = "GET_TRACK (command 2) from the editor";
        // used_ is not advanced on Malformed, so another Next would meet the same bytes until
        // Reset.
        return Status::Malformed;
    default:
        *error = "unknown command " + std::to_string(p[0]);
        return Status::Malformed;
    }
    // For example, 10 bytes of a 14-byte SetKey wait here until a later Feed brings the other 4.
    if (available < size) {
        // Keep only the incomplete message, so a long session holds no more
        // than one message's bytes.
        if (used_ > 0) {
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used_));
            used_ = 0;
        }
        return Status::NeedMore;
    }

    // Filled locally, so the caller's message stays untouched unless Status::Message is returned.
    EditorMessage out;
    out.command = static_cast<Command>(p[0]);
    switch (out.command) {
    case Command::SetKey:
    case Command::DeleteKey: {
        const bool set = out.command == Command::SetKey;
        out.track = ReadU32(p + 1);
        out.key.row = ReadU32(p + 5);
        // With 3 tracks asked, numbers 0 to 2 pass; a listener can use the number as an index into
        // the asked tracks.
        if (out.track >= tracksAsked) {
            *error = std::string(set ? "key" : "key deletion") + " for track " + std::to_string(out.track) + ", of " +
                     std::to_string(tracksAsked) + " asked";
            return Status::Malformed;
        }
        if (set) {
            out.key.value = ValueFromBits(ReadU32(p + 9));
            const uint8_t interpolation = p[13];
            // Checked before the cast, so the enum never holds a value outside its range.
            if (interpolation > kMaxInterpolation) {
                *error = "interpolation " + std::to_string(interpolation) + " in a key of track " +
                         std::to_string(out.track) + " (0 to " + std::to_string(kMaxInterpolation) + ")";
                return Status::Malformed;
            }
            out.key.interpolation = static_cast<Interpolation>(interpolation);
        }
        break;
    }
    case Command::SetRow:
        out.row = ReadU32(p + 1);
        break;
    case Command::Pause:
        out.paused = p[1] != 0;
        break;
    // SaveTracks has no fields to read; GetTrack and unknown commands have already returned above.
    default:
        break;
    }
    used_ += size;
    *message = out;
    return Status::Message;
}

// Also discards a half-received message, so that its bytes are not joined to those of a new
// stream.
void EditorStreamReader::Reset() {
    pending_.clear();
    pending_.shrink_to_fit();
    used_ = 0;
}

std::vector<uint8_t> EncodeGetTrack(const std::string& name) {
    std::vector<uint8_t> out = Start(Command::GetTrack);
    // The length counts bytes, and no terminator follows: "ab" is sent as 02 00 00 00 02 61 62.
    PutU32(&out, static_cast<uint32_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    return out;
}

std::vector<uint8_t> EncodeSetRow(uint32_t row) {
    std::vector<uint8_t> out = Start(Command::SetRow);
    PutU32(&out, row);
    return out;
}

std::vector<uint8_t> EncodeEditorMessage(const EditorMessage& message) {
    std::vector<uint8_t> out = Start(message.command);
    switch (message.command) {
    case Command::SetKey:
        PutU32(&out, message.track);
        PutU32(&out, message.key.row);
        PutU32(&out, ValueBits(message.key.value));
        out.push_back(static_cast<uint8_t>(message.key.interpolation));
        break;
    case Command::DeleteKey:
        PutU32(&out, message.track);
        PutU32(&out, message.key.row);
        break;
    case Command::SetRow:
        PutU32(&out, message.row);
        break;
    case Command::Pause:
        out.push_back(message.paused ? 1 : 0);
        break;
    // Only the command byte is written; EditorMessage has no field for a GET_TRACK name.
    case Command::GetTrack:
    case Command::SaveTracks:
        break;
    }
    return out;
}

}  // namespace synctrack
