#pragma once
// The Rocket sync editor's protocol, as bytes. The demo (client) greets with
// "hello, synctracker!" and the editor answers "hello, demo!"; afterwards
// each message is one command byte and its fields, big-endian.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sync/track.h"

namespace synctrack {

constexpr char kClientGreeting[] = "hello, synctracker!";
constexpr char kEditorGreeting[] = "hello, demo!";
constexpr uint16_t kDefaultEditorPort = 1338;

enum class Command : uint8_t {
    SetKey = 0,      // u32 track, u32 row, f32 value (as u32 bits), u8 interpolation
    DeleteKey = 1,   // u32 track, u32 row
    GetTrack = 2,    // client: u32 name length, the name's bytes
    SetRow = 3,      // u32 row: the editor seeks; the client says where it plays
    Pause = 4,       // u8: 1 paused, 0 playing
    SaveTracks = 5,  // the editor asks for the player track files
};

// One message from the editor.
struct EditorMessage {
    Command command = Command::SetRow;
    uint32_t track = 0;  // SetKey, DeleteKey
    Key key;             // SetKey (key.row is the row); DeleteKey uses key.row
    uint32_t row = 0;    // SetRow
    bool paused = false; // Pause
};

// Cuts the editor's byte stream into messages. Bytes come in any pieces; a
// message that has not fully arrived waits for its rest.
class EditorStreamReader {
public:
    enum class Status { Message, NeedMore, Malformed };

    void Feed(const uint8_t* bytes, size_t size);
    // The next whole message. Malformed (with `error`) for an unknown command,
    // a track number not below `tracksAsked`, or an interpolation above 3;
    // the stream is useless after that (the link drops the connection).
    Status Next(uint32_t tracksAsked, EditorMessage* message, std::string* error);
    void Reset();
    // Bytes kept in memory; after Next said NeedMore, those of the message
    // still incomplete (consumed bytes are dropped).
    size_t Held() const { return pending_.size(); }

private:
    std::vector<uint8_t> pending_;
    size_t used_ = 0;
};

// The client's messages.
std::vector<uint8_t> EncodeGetTrack(const std::string& name);
std::vector<uint8_t> EncodeSetRow(uint32_t row);
// The editor's side of a message (what the reader reads back), for tools and
// tests that stand in for an editor.
std::vector<uint8_t> EncodeEditorMessage(const EditorMessage& message);

}  // namespace synctrack
