// The editor's byte stream cut into messages: a table of streams against the
// messages and errors they give, the same result for every way of cutting a
// stream into pieces, memory that does not grow over a long session, and
// the encoders' bytes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "message_text.h"
#include "sync/protocol.h"

namespace {

using synctrack::Command;
using testeditor::MessageText;
using synctrack::EditorMessage;
using synctrack::EditorStreamReader;
using synctrack::Interpolation;
using Bytes = std::vector<uint8_t>;

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Messages written out by hand, big-endian.
const Bytes kSetKey1 = {0x00, 0, 0, 0, 1, 0, 0, 0, 10, 0x3F, 0x80, 0, 0, 2};           // track 1, row 10, 1.0, smooth
const Bytes kSetKey0 = {0x00, 0, 0, 0, 0, 0, 0, 1, 0, 0xBF, 0xC0, 0, 0, 3};            // track 0, row 256, -1.5, ramp
const Bytes kDelete0 = {0x01, 0, 0, 0, 0, 0, 0, 0, 5};                                // track 0, row 5
const Bytes kSetRow = {0x03, 0x00, 0x01, 0x23, 0x45};                                 // row 0x12345
const Bytes kPauseOn = {0x04, 0x01};
const Bytes kPauseOff = {0x04, 0x00};
const Bytes kSave = {0x05};

EditorMessage SetKey(uint32_t track, uint32_t row, float value, Interpolation interpolation) {
    EditorMessage m;
    m.command = Command::SetKey;
    m.track = track;
    m.key = {row, value, interpolation};
    return m;
}
EditorMessage Delete(uint32_t track, uint32_t row) {
    EditorMessage m;
    m.command = Command::DeleteKey;
    m.track = track;
    m.key.row = row;
    return m;
}
EditorMessage Row(uint32_t row) {
    EditorMessage m;
    m.command = Command::SetRow;
    m.row = row;
    return m;
}
EditorMessage Pause(bool paused) {
    EditorMessage m;
    m.command = Command::Pause;
    m.paused = paused;
    return m;
}
EditorMessage Save() {
    EditorMessage m;
    m.command = Command::SaveTracks;
    return m;
}

struct Result {
    std::vector<std::string> messages;
    std::string error;  // empty: the stream ended waiting for more
    size_t held = 0;
};

// Feeds the stream in pieces of the given sizes (the rest in one), taking
// every message after each piece, as the link does.
Result Read(const Bytes& stream, uint32_t tracksAsked, const std::vector<size_t>& pieces = {}) {
    EditorStreamReader reader;
    Result result;
    size_t at = 0;
    size_t piece = 0;
    while (at < stream.size() && result.error.empty()) {
        const size_t size = piece < pieces.size() ? std::min(pieces[piece++], stream.size() - at) : stream.size() - at;
        reader.Feed(stream.data() + at, size);
        at += size;
        EditorMessage message;
        std::string error;
        for (;;) {
            const auto status = reader.Next(tracksAsked, &message, &error);
            if (status == EditorStreamReader::Status::NeedMore) break;
            if (status == EditorStreamReader::Status::Malformed) {
                EXPECT_FALSE(error.empty());
                result.error = error;
                break;
            }
            result.messages.push_back(MessageText(message));
        }
    }
    result.held = reader.Held();
    return result;
}

struct StreamCase {
    const char* name;
    Bytes stream;
    uint32_t tracksAsked;
    std::vector<EditorMessage> messages;
    std::string error;
    size_t held;  // bytes of an unfinished message at the end
};

std::vector<StreamCase> Cases() {
    return {
        {"Empty", {}, 2, {}, "", 0},
        {"SetKey", kSetKey1, 2, {SetKey(1, 10, 1.0f, Interpolation::Smooth)}, "", 0},
        {"NegativeRampKey", kSetKey0, 1, {SetKey(0, 256, -1.5f, Interpolation::Ramp)}, "", 0},
        {"DeleteKey", kDelete0, 1, {Delete(0, 5)}, "", 0},
        {"SetRow", kSetRow, 0, {Row(0x12345)}, "", 0},
        {"PauseOnOff", Cat({kPauseOn, kPauseOff}), 0, {Pause(true), Pause(false)}, "", 0},
        {"PauseAnyNonZero", {0x04, 0x07}, 0, {Pause(true)}, "", 0},
        {"SaveTracks", kSave, 0, {Save()}, "", 0},
        {"Sequence",
         Cat({kSetKey1, kSetRow, kDelete0, kPauseOn, kSave, kSetKey0}),
         2,
         {SetKey(1, 10, 1.0f, Interpolation::Smooth), Row(0x12345), Delete(0, 5), Pause(true), Save(),
          SetKey(0, 256, -1.5f, Interpolation::Ramp)},
         "",
         0},
        {"HalfKeyWaits", Bytes(kSetKey1.begin(), kSetKey1.begin() + 7), 2, {}, "", 7},
        {"WholeThenHalf", Cat({kSetRow, Bytes(kDelete0.begin(), kDelete0.end() - 1)}), 1, {Row(0x12345)}, "", 8},
        {"LonePauseByte", {0x04}, 0, {}, "", 1},
        {"UnknownCommand", {0x07}, 2, {}, "unknown command 7", 0},
        {"UnknownCommandHigh", Cat({kSave, {0xFF, 1, 2}}), 2, {Save()}, "unknown command 255", 0},
        {"GetTrackFromEditor", {0x02, 0, 0, 0, 1, 'a'}, 2, {}, "GET_TRACK (command 2) from the editor", 0},
        {"KeyForTrackNotAsked",
         {0x00, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 0, 0},
         3,
         {},
         "key for track 5, of 3 asked",
         0},
        {"KeyForTrackEqualToAsked",
         Cat({kSetRow, {0x00, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 0, 0}}),
         3,
         {Row(0x12345)},
         "key for track 3, of 3 asked",
         0},
        {"KeyWithNoTrackAsked", kSetKey0, 0, {}, "key for track 0, of 0 asked", 0},
        {"DeletionForTrackNotAsked", kDelete0, 0, {}, "key deletion for track 0, of 0 asked", 0},
        {"Interpolation9",
         {0x00, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 9},
         1,
         {},
         "interpolation 9 in a key of track 0 (0 to 3)",
         0},
        {"Interpolation4", {0x00, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 4}, 1, {}, "interpolation 4 in a key of track 0 (0 to 3)", 0},
    };
}

class StreamTable : public testing::TestWithParam<StreamCase> {};

TEST_P(StreamTable, GivesItsMessagesAndError) {
    const StreamCase& c = GetParam();
    std::vector<std::string> expected;
    for (const EditorMessage& m : c.messages) expected.push_back(MessageText(m));
    const Result whole = Read(c.stream, c.tracksAsked);
    EXPECT_EQ(whole.messages, expected);
    EXPECT_EQ(whole.error, c.error);
    if (c.error.empty()) {
        EXPECT_EQ(whole.held, c.held);
    }
}

TEST_P(StreamTable, EverySplitGivesTheSame) {
    const StreamCase& c = GetParam();
    const Result whole = Read(c.stream, c.tracksAsked);
    for (size_t split = 1; split < c.stream.size(); ++split) {
        SCOPED_TRACE("split at " + std::to_string(split));
        const Result cut = Read(c.stream, c.tracksAsked, {split});
        EXPECT_EQ(cut.messages, whole.messages);
        EXPECT_EQ(cut.error, whole.error);
        if (whole.error.empty()) {
            EXPECT_EQ(cut.held, whole.held);
        }
    }
    const Result bytes = Read(c.stream, c.tracksAsked, std::vector<size_t>(c.stream.size(), 1));
    EXPECT_EQ(bytes.messages, whole.messages);
    EXPECT_EQ(bytes.error, whole.error);
}

INSTANTIATE_TEST_SUITE_P(Streams, StreamTable, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

TEST(EditorStreamReader, EveryTwoSplitsOfALongStreamGiveTheSame) {
    const Bytes stream = Cat({kSetKey1, kSetRow, kDelete0, kPauseOn, kSave, kSetKey0, kPauseOff});
    const Result whole = Read(stream, 2);
    ASSERT_EQ(whole.messages.size(), 7u);
    for (size_t a = 1; a < stream.size(); ++a)
        for (size_t b = 1; a + b < stream.size(); ++b) {
            const Result cut = Read(stream, 2, {a, b});
            ASSERT_EQ(cut.messages, whole.messages) << "pieces " << a << ", " << b;
        }
}

TEST(EditorStreamReader, MemoryStaysBoundedOverALongSession) {
    EditorStreamReader reader;
    const Bytes stream = Cat({kSetKey1, kSetRow, kDelete0, kPauseOn});
    size_t most = 0;
    size_t messages = 0;
    // 100,000 rounds in pieces of 3 bytes, which end mid-message most times.
    for (int round = 0; round < 100000; ++round) {
        for (size_t at = 0; at < stream.size(); at += 3) {
            reader.Feed(stream.data() + at, std::min<size_t>(3, stream.size() - at));
            EditorMessage message;
            std::string error;
            while (reader.Next(2, &message, &error) == EditorStreamReader::Status::Message) ++messages;
            most = std::max(most, reader.Held());
        }
    }
    EXPECT_EQ(messages, 400000u);
    // Never more than one unfinished message and the piece that came.
    EXPECT_LE(most, 13u + 3u);
}

TEST(EditorStreamReader, ResetForgetsAHalfMessage) {
    EditorStreamReader reader;
    reader.Feed(kSetKey1.data(), 5);
    reader.Reset();
    EXPECT_EQ(reader.Held(), 0u);
    reader.Feed(kSetRow.data(), kSetRow.size());
    EditorMessage message;
    std::string error;
    ASSERT_EQ(reader.Next(0, &message, &error), EditorStreamReader::Status::Message);
    EXPECT_EQ(MessageText(message), MessageText(Row(0x12345)));
}

TEST(ProtocolEncoders, ClientMessagesAreBigEndian) {
    EXPECT_EQ(synctrack::EncodeGetTrack("fade"), (Bytes{0x02, 0, 0, 0, 4, 'f', 'a', 'd', 'e'}));
    EXPECT_EQ(synctrack::EncodeGetTrack(""), (Bytes{0x02, 0, 0, 0, 0}));
    EXPECT_EQ(synctrack::EncodeSetRow(0x01020304), (Bytes{0x03, 1, 2, 3, 4}));
}

TEST(ProtocolEncoders, EditorMessagesAreTheBytesTheReaderReads) {
    EXPECT_EQ(synctrack::EncodeEditorMessage(SetKey(1, 10, 1.0f, Interpolation::Smooth)), kSetKey1);
    EXPECT_EQ(synctrack::EncodeEditorMessage(SetKey(0, 256, -1.5f, Interpolation::Ramp)), kSetKey0);
    EXPECT_EQ(synctrack::EncodeEditorMessage(Delete(0, 5)), kDelete0);
    EXPECT_EQ(synctrack::EncodeEditorMessage(Row(0x12345)), kSetRow);
    EXPECT_EQ(synctrack::EncodeEditorMessage(Pause(true)), kPauseOn);
    EXPECT_EQ(synctrack::EncodeEditorMessage(Pause(false)), kPauseOff);
    EXPECT_EQ(synctrack::EncodeEditorMessage(Save()), kSave);
}

}  // namespace
