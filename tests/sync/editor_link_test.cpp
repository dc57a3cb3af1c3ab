// The link to a sync editor against a small editor of the test's own on
// 127.0.0.1 (an ephemeral port each): the greeting, the tracks asked in
// order, messages arriving in any pieces, the rows the demo reports, an
// editor that starts late, drops, sends garbage or never answers, and sends
// that the editor does not take at once.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sync/editor_link.h"
#include "message_text.h"
#include "captured_lines.h"
#include "test_editor.h"

namespace {

using synctrack::Command;
using synctrack::EditorLink;
using synctrack::EditorMessage;
using synctrack::Interpolation;
using testeditor::MessageText;
using testeditor::MessageTexts;
using testeditor::TestEditor;
using Bytes = std::vector<uint8_t>;

using Lines = testeditor::CapturedLines;

struct Recorder : EditorLink::Listener {
    int connected = 0;
    int disconnected = 0;
    std::vector<EditorMessage> messages;
    void Connected() override { ++connected; }
    void Message(const EditorMessage& message) override { messages.push_back(message); }
    void Disconnected() override { ++disconnected; }
};

// One link to one editor, on a clock the test moves.
struct Session {
    TestEditor editor;
    Lines lines;
    double now = 100.0;
    Recorder listener;
    EditorLink link{"127.0.0.1", editor.Port(), lines.File(), [this] { return now; }};

    std::string Where() const { return "127.0.0.1:" + std::to_string(editor.Port()); }
    std::function<void()> Polling() {
        return [this] { link.Poll(listener); };
    }
    bool Connect() { return editor.WaitConnected(Polling()) && editor.WaitFor([this] { return link.Connected(); }, Polling()); }
    bool WaitMessages(size_t count) {
        return editor.WaitFor([this, count] { return listener.messages.size() >= count; }, Polling());
    }
    bool WaitLinkDown() {
        return editor.WaitFor([this] { return listener.disconnected > 0 && !link.Connected(); }, Polling());
    }
    // Polls a few times without moving the clock.
    void PollTimes(int times) {
        for (int i = 0; i < times; ++i) {
            editor.Pump();
            link.Poll(listener);
        }
    }
};

TEST(EditorLink, GreetsAndSaysSo) {
    Session s;
    EXPECT_FALSE(s.link.Connected());
    ASSERT_TRUE(s.Connect());
    EXPECT_EQ(s.editor.GreetingReceived(), "hello, synctracker!");
    EXPECT_EQ(s.listener.connected, 1);
    EXPECT_EQ(s.lines.Get(), std::vector<std::string>{"sync: connected to editor at " + s.Where()});
}

TEST(EditorLink, TakesTheGreetingInPiecesAndTheMessageBehindIt) {
    Session s;
    s.link.AskTrack("a");
    s.editor.SetGreetingAnswer("");  // the test answers by hand
    ASSERT_TRUE(s.editor.WaitFor([&s] { return s.editor.GreetingReceived() == "hello, synctracker!"; }, s.Polling()));
    for (const char* piece : {"h", "ello", ", dem"}) {
        s.editor.Send(Bytes(piece, piece + std::strlen(piece)));
        s.PollTimes(3);
        EXPECT_FALSE(s.link.Connected());
    }
    // The greeting's end and a key in one write.
    Bytes rest = {'o', '!', 0x00, 0, 0, 0, 0, 0, 0, 0, 2, 0x40, 0x00, 0, 0, 1};
    s.editor.Send(rest);
    ASSERT_TRUE(s.WaitMessages(1));
    EXPECT_TRUE(s.link.Connected());
    EXPECT_EQ(s.listener.connected, 1);
    EXPECT_EQ(MessageTexts(s.listener.messages), std::vector<std::string>{"SetKey 0 2 2.000000 1"});
    ASSERT_TRUE(s.editor.WaitTracks(1, s.Polling()));
    EXPECT_EQ(s.editor.TracksAsked(), std::vector<std::string>{"a"});
}

TEST(EditorLink, AsksTracksInOrderOnConnectingAndNewOnesAtOnce) {
    Session s;
    EXPECT_EQ(s.link.AskTrack("camera.x"), 0u);
    EXPECT_EQ(s.link.AskTrack("fade"), 1u);
    EXPECT_EQ(s.link.AskTrack("camera.x"), 0u);
    ASSERT_TRUE(s.Connect());
    ASSERT_TRUE(s.editor.WaitTracks(2, s.Polling()));
    EXPECT_EQ(s.editor.TracksAsked(), (std::vector<std::string>{"camera.x", "fade"}));
    // A new track is asked for at once, without a Poll; an old one is not.
    EXPECT_EQ(s.link.AskTrack("fade"), 1u);
    EXPECT_EQ(s.link.AskTrack("glow"), 2u);
    ASSERT_TRUE(s.editor.WaitTracks(3));
    EXPECT_EQ(s.editor.TracksAsked(), (std::vector<std::string>{"camera.x", "fade", "glow"}));
    EXPECT_EQ(s.link.TracksAsked(), s.editor.TracksAsked());
    EXPECT_EQ(s.editor.ClientError(), "");
}

// The messages of an editor session, sent in pieces of each size (0: whole).
class MessagesInPieces : public testing::TestWithParam<size_t> {};

TEST_P(MessagesInPieces, ReachTheListener) {
    Session s;
    s.link.AskTrack("a");
    s.link.AskTrack("b");
    ASSERT_TRUE(s.Connect());
    EditorMessage key;
    key.command = Command::SetKey;
    key.track = 1;
    key.key = {8, -2.25f, Interpolation::Ramp};
    Bytes stream = synctrack::EncodeEditorMessage(key);
    const std::vector<std::vector<uint8_t>> rest = {
        {0x00, 0, 0, 0, 0, 0, 0, 0, 4, 0x3F, 0xC0, 0, 0, 1},  // track 0, row 4, 1.5, linear
        {0x01, 0, 0, 0, 0, 0, 0, 0, 4},                      // delete track 0 row 4
        {0x03, 0, 0, 0, 77},                                 // seek to row 77
        {0x04, 1},
        {0x04, 0},
        {0x05},
    };
    for (const Bytes& m : rest) stream.insert(stream.end(), m.begin(), m.end());
    const size_t piece = GetParam() == 0 ? stream.size() : GetParam();
    for (size_t at = 0; at < stream.size(); at += piece) {
        s.editor.Send(Bytes(stream.begin() + at, stream.begin() + std::min(stream.size(), at + piece)));
        s.link.Poll(s.listener);
    }
    ASSERT_TRUE(s.WaitMessages(7));
    EXPECT_EQ(MessageTexts(s.listener.messages),
              (std::vector<std::string>{"SetKey 1 8 -2.250000 3", "SetKey 0 4 1.500000 1", "DeleteKey 0 4",
                                        "SetRow 77", "Pause 1", "Pause 0", "SaveTracks"}));
    EXPECT_TRUE(s.link.Connected());
    EXPECT_EQ(s.listener.disconnected, 0);
    EXPECT_EQ(s.lines.Get().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Pieces, MessagesInPieces, testing::Values(0, 1, 2, 3, 5, 13));

TEST(EditorLink, HelpersSendTheEditorsMessages) {
    Session s;
    s.link.AskTrack("a");
    ASSERT_TRUE(s.Connect());
    s.editor.SendSetKey(0, 3, 0.5f, Interpolation::Smooth);
    s.editor.SendDeleteKey(0, 3);
    s.editor.SendSetRow(12);
    s.editor.SendPause(true);
    s.editor.SendSaveTracks();
    ASSERT_TRUE(s.WaitMessages(5));
    EXPECT_EQ(MessageTexts(s.listener.messages), (std::vector<std::string>{"SetKey 0 3 0.500000 2", "DeleteKey 0 3",
                                                                       "SetRow 12", "Pause 1", "SaveTracks"}));
}

TEST(EditorLink, SendsRowsOnlyWhileConnected) {
    Session s;
    s.link.SendRow(1);  // not connected: nothing
    ASSERT_TRUE(s.Connect());
    s.link.SendRow(5);
    s.link.SendRow(0x01020304);
    ASSERT_TRUE(s.editor.WaitRows(2));
    EXPECT_EQ(s.editor.RowsReceived(), (std::vector<uint32_t>{5, 0x01020304}));
    EXPECT_EQ(s.editor.BytesReceived(), (Bytes{0x03, 0, 0, 0, 5, 0x03, 1, 2, 3, 4}));
}

TEST(EditorLink, EditorStartedLaterIsFoundWithinASecondAndTheWaitIsSaidOnce) {
    Session s;
    s.link.AskTrack("a");
    s.editor.Stop();
    s.PollTimes(5);
    EXPECT_FALSE(s.link.Connected());
    const std::vector<std::string> noEditor = {"sync: no editor at " + s.Where() +
                                               " (Connection refused), trying every second"};
    EXPECT_EQ(s.lines.Get(), noEditor);
    // Attempts every second say nothing more.
    for (double t : {100.5, 101.0, 101.5, 102.0, 103.0}) {
        s.now = t;
        s.PollTimes(3);
    }
    EXPECT_EQ(s.lines.Get(), noEditor);
    // The editor starts; the attempt of 103.0 has failed, the next is due at 104.0.
    s.editor.Start();
    s.now = 103.9;
    s.PollTimes(5);
    EXPECT_FALSE(s.link.Connected());
    EXPECT_EQ(s.editor.Connections(), 0);
    s.now = 104.0;
    ASSERT_TRUE(s.Connect());
    ASSERT_TRUE(s.editor.WaitTracks(1, s.Polling()));
    EXPECT_EQ(s.editor.TracksAsked(), std::vector<std::string>{"a"});
    std::vector<std::string> expected = noEditor;
    expected.push_back("sync: connected to editor at " + s.Where());
    EXPECT_EQ(s.lines.Get(), expected);
    EXPECT_EQ(s.listener.connected, 1);
}

TEST(EditorLink, EditorDroppingMidMessageIsOneLineAndTheLinkComesBack) {
    Session s;
    s.link.AskTrack("a");
    s.link.AskTrack("b");
    ASSERT_TRUE(s.Connect());
    s.editor.SendSetKey(1, 2, 3.0f);
    ASSERT_TRUE(s.WaitMessages(1));
    s.editor.Send({0x00, 0, 0, 0, 1, 0});  // half a key
    s.PollTimes(3);
    s.editor.DropClient();
    s.editor.Stop();
    ASSERT_TRUE(s.WaitLinkDown());
    EXPECT_EQ(s.listener.disconnected, 1);
    EXPECT_EQ(s.listener.messages.size(), 1u);
    EXPECT_EQ(s.lines.Get(), (std::vector<std::string>{
                                 "sync: connected to editor at " + s.Where(),
                                 "sync: editor connection lost: closed in the middle of a message"}));
    // Not again within the second; then the editor, back, is found.
    s.now = 100.9;
    s.PollTimes(3);
    EXPECT_EQ(s.lines.Get().size(), 2u);
    s.editor.Start();
    s.now = 101.0;
    ASSERT_TRUE(s.Connect());
    ASSERT_TRUE(s.editor.WaitTracks(2, s.Polling()));
    EXPECT_EQ(s.editor.TracksAsked(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(s.listener.connected, 2);
    // The half key was forgotten with the connection.
    s.editor.SendSetKey(0, 9, 1.0f);
    ASSERT_TRUE(s.WaitMessages(2));
    EXPECT_EQ(MessageText(s.listener.messages[1]), "SetKey 0 9 1.000000 0");
}

TEST(EditorLink, EditorClosingBetweenMessagesIsOneLine) {
    Session s;
    ASSERT_TRUE(s.Connect());
    s.editor.DropClient();
    ASSERT_TRUE(s.WaitLinkDown());
    EXPECT_EQ(s.lines.Get().back(), "sync: editor connection lost: the editor closed the connection");
    EXPECT_EQ(s.lines.Get().size(), 2u);
}

struct Garbage {
    const char* name;
    Bytes bytes;
    std::string line;
};

class GarbageFromEditor : public testing::TestWithParam<Garbage> {};

TEST_P(GarbageFromEditor, IsOneLineAndADisconnection) {
    Session s;
    for (const char* name : {"a", "b", "c"}) s.link.AskTrack(name);
    ASSERT_TRUE(s.Connect());
    // A good key first: it still reaches the listener.
    Bytes stream = {0x05};
    stream.insert(stream.end(), GetParam().bytes.begin(), GetParam().bytes.end());
    s.editor.Send(stream);
    ASSERT_TRUE(s.WaitLinkDown());
    EXPECT_EQ(MessageTexts(s.listener.messages), std::vector<std::string>{"SaveTracks"});
    EXPECT_EQ(s.listener.disconnected, 1);
    EXPECT_EQ(s.lines.Get(), (std::vector<std::string>{"sync: connected to editor at " + s.Where(),
                                                       "sync: malformed message from editor: " + GetParam().line +
                                                           ", disconnected"}));
    ASSERT_TRUE(s.editor.WaitDisconnected());
}

INSTANTIATE_TEST_SUITE_P(
    Streams, GarbageFromEditor,
    testing::Values(Garbage{"UnknownCommand", {0x07}, "unknown command 7"},
                    Garbage{"TrackNeverAsked", {0x00, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 0, 0}, "key for track 5, of 3 asked"},
                    Garbage{"Interpolation9",
                            {0x00, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 9},
                            "interpolation 9 in a key of track 2 (0 to 3)"}),
    [](const testing::TestParamInfo<Garbage>& info) { return std::string(info.param.name); });

TEST(EditorLink, WrongGreetingEndsTheConnectionWithOneLine) {
    Session s;
    s.editor.SetGreetingAnswer("hello, demon!");
    ASSERT_TRUE(s.editor.WaitFor([&s] { return !s.lines.Get().empty(); }, s.Polling()));
    EXPECT_EQ(s.lines.Get(), std::vector<std::string>{"sync: " + s.Where() +
                                                      " is not a sync editor (wrong greeting), disconnected"});
    EXPECT_FALSE(s.link.Connected());
    EXPECT_EQ(s.listener.connected, 0);
    ASSERT_TRUE(s.editor.WaitDisconnected(s.Polling()));
}

TEST(EditorLink, PollDoesNotWaitForAGreetingThatDoesNotCome) {
    Session s;
    s.editor.SetGreetingAnswer("");
    ASSERT_TRUE(s.editor.WaitFor([&s] { return s.editor.GreetingReceived() == "hello, synctracker!"; }, s.Polling()));
    for (int i = 0; i < 20; ++i) {
        s.link.Poll(s.listener);
        EXPECT_FALSE(s.link.Connected());
    }
    EXPECT_EQ(s.listener.connected, 0);
    EXPECT_TRUE(s.lines.Get().empty());
}

TEST(EditorLink, SendingToAClosedEditorIsALostConnectionNotASignal) {
    Session s;
    ASSERT_TRUE(s.Connect());
    s.editor.Stop();
    // The first send may still be taken; the ones after the editor's reset
    // fail with EPIPE, which must not raise SIGPIPE.
    for (uint32_t row = 0; row < 50 && s.link.Connected(); ++row) {
        s.link.SendRow(row);
        if (row % 10 == 9) s.link.Poll(s.listener);
    }
    ASSERT_TRUE(s.WaitLinkDown());
    EXPECT_EQ(s.listener.disconnected, 1);
    const std::vector<std::string> lines = s.lines.Get();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].rfind("sync: editor connection lost: ", 0), 0u) << lines[1];
}

// An editor that reads nothing, with a small window: the kernel's buffers
// fill (how soon depends on the machine's settings), then the link queues.
void ConnectToASlowReader(Session& s) {
    s.editor.Stop();
    s.editor.SetReceiveBuffer(4096);
    s.editor.Start();
    ASSERT_TRUE(s.Connect());
}

TEST(EditorLink, SendsTheEditorDoesNotTakeAtOnceWaitAndAllArriveInOrder) {
    Session s;
    ConnectToASlowReader(s);
    uint32_t rows = 0;
    while (s.link.QueuedBytes() == 0 && rows < 4000000) s.link.SendRow(rows++);
    ASSERT_GT(s.link.QueuedBytes(), 0u);
    for (uint32_t i = 0; i < 1000; ++i) s.link.SendRow(rows++);
    EXPECT_TRUE(s.link.Connected());
    ASSERT_TRUE(s.editor.WaitRows(rows, s.Polling()));
    EXPECT_EQ(s.link.QueuedBytes(), 0u);
    const std::vector<uint32_t>& received = s.editor.RowsReceived();
    ASSERT_EQ(received.size(), rows);
    for (uint32_t row = 0; row < rows; ++row) ASSERT_EQ(received[row], row);
    EXPECT_EQ(s.listener.disconnected, 0);
}

TEST(EditorLink, AnEditorThatTakesNothingIsDroppedBeforeTheQueueGrowsWithoutEnd) {
    Session s;
    ConnectToASlowReader(s);
    size_t most = 0;
    for (uint32_t row = 0; row < 4000000 && s.link.Connected(); ++row) {
        s.link.SendRow(row);
        most = std::max(most, s.link.QueuedBytes());
    }
    ASSERT_FALSE(s.link.Connected());
    EXPECT_LE(most, 1048576u + 5u);
    s.link.Poll(s.listener);
    EXPECT_EQ(s.listener.disconnected, 1);
    EXPECT_EQ(s.link.QueuedBytes(), 0u);
    EXPECT_EQ(s.lines.Get().back(), "sync: editor connection lost: the editor has not taken 1048576 bytes sent to it");
}

TEST(EditorLink, AnUnresolvableHostIsOneLineAndAnIdleLink) {
    Lines lines;
    Recorder listener;
    EditorLink link("no-such-host.invalid", 1338, lines.File(), [] { return 0.0; });
    for (int i = 0; i < 5; ++i) link.Poll(listener);
    EXPECT_FALSE(link.Connected());
    const std::vector<std::string> got = lines.Get();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].rfind("sync: cannot resolve the editor's host no-such-host.invalid: ", 0), 0u) << got[0];
    EXPECT_EQ(link.AskTrack("x"), 0u);
}

}  // namespace
