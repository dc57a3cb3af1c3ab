// A byte stream as a sync editor would send it. The first byte chooses how
// many tracks the demo has asked for (low 4 bits) and the size of the pieces
// the stream arrives in (high 4 bits, 1 to 16 bytes); the rest is the
// stream. It is read whole and in those pieces (both must give the same
// messages and end the same way), and its messages are applied to tracks
// as the demo applies them.

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "fuzz_targets.h"
#include "sync/protocol.h"
#include "sync/track.h"

namespace {

using synctrack::EditorMessage;
using synctrack::EditorStreamReader;

struct Reading {
    std::vector<EditorMessage> messages;
    bool malformed = false;
    size_t held = 0;
};

Reading Read(const uint8_t* data, size_t size, uint32_t tracksAsked, size_t piece) {
    EditorStreamReader reader;
    Reading reading;
    for (size_t at = 0; at < size && !reading.malformed; at += piece) {
        reader.Feed(data + at, std::min(piece, size - at));
        for (;;) {
            EditorMessage message;
            std::string error;
            const auto status = reader.Next(tracksAsked, &message, &error);
            if (status == EditorStreamReader::Status::NeedMore) {
                // Only an unfinished message is kept.
                if (reader.Held() >= 14) std::abort();
                break;
            }
            if (status == EditorStreamReader::Status::Malformed) {
                if (error.empty()) std::abort();
                reading.malformed = true;
                break;
            }
            reading.messages.push_back(message);
        }
    }
    reading.held = reader.Held();
    return reading;
}

}  // namespace

int FuzzEditorStream(const uint8_t* data, size_t size) {
    fuzz::InputReader input(data, size);
    const uint8_t choice = input.Byte();
    const uint32_t tracksAsked = choice & 0x0F;
    const size_t piece = static_cast<size_t>(choice >> 4) + 1;
    const uint8_t* stream = input.Rest();
    const size_t length = input.RestSize();

    const Reading whole = Read(stream, length, tracksAsked, length == 0 ? 1 : length);
    const Reading cut = Read(stream, length, tracksAsked, piece);
    if (whole.malformed != cut.malformed || whole.messages.size() != cut.messages.size()) std::abort();
    if (!whole.malformed && whole.held != cut.held) std::abort();
    for (size_t i = 0; i < whole.messages.size(); ++i)
        if (synctrack::EncodeEditorMessage(whole.messages[i]) != synctrack::EncodeEditorMessage(cut.messages[i]))
            std::abort();

    std::vector<synctrack::Track> tracks(tracksAsked);
    for (const EditorMessage& message : whole.messages) {
        switch (message.command) {
        case synctrack::Command::SetKey: {
            if (message.track >= tracksAsked) std::abort();
            if (static_cast<uint8_t>(message.key.interpolation) > synctrack::kMaxInterpolation) std::abort();
            synctrack::Track& track = tracks[message.track];
            track.SetKey(message.key);
            (void)track.Value(static_cast<double>(message.key.row) + 0.5);
            break;
        }
        case synctrack::Command::DeleteKey: {
            if (message.track >= tracksAsked) std::abort();
            synctrack::Track& track = tracks[message.track];
            const size_t before = track.Keys().size();
            const bool deleted = track.DeleteKey(message.key.row);
            if (track.Keys().size() != before - (deleted ? 1 : 0)) std::abort();
            break;
        }
        case synctrack::Command::SetRow:
            for (const synctrack::Track& track : tracks) (void)track.Value(static_cast<double>(message.row) + 0.25);
            break;
        default:
            break;
        }
    }
    // The keys stay sorted, one a row.
    for (const synctrack::Track& track : tracks)
        for (size_t i = 1; i < track.Keys().size(); ++i)
            if (!(track.Keys()[i - 1].row < track.Keys()[i].row)) std::abort();
    return 0;
}
