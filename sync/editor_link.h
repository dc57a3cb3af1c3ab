#pragma once
// The link to a Rocket sync editor: a TCP client that never holds a frame
// up. Poll, once at the top of each frame, tries to connect (at most once a
// second while no editor answers), finishes the greeting, reads whatever the
// editor has sent without blocking and hands each whole message to the
// listener. A dropped connection or a malformed message ends the connection
// with one line on the messages stream; the program plays on with the
// values it has, and the link tries again a second later.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "sync/protocol.h"

namespace synctrack {

class EditorLink {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        // The greeting is done; the link has asked again for every track it
        // knows (the editor now sends their keys).
        virtual void Connected() = 0;
        virtual void Message(const EditorMessage& message) = 0;
        virtual void Disconnected() {}
    };

    // Seconds on a steady clock; a test may give its own.
    using Now = std::function<double()>;

    // `host` is a name or an address, resolved here once; `messages` gets the
    // link's one-line reports (stderr when null).
    EditorLink(std::string host, uint16_t port, std::FILE* messages = nullptr, Now now = {});
    ~EditorLink();
    EditorLink(const EditorLink&) = delete;
    EditorLink& operator=(const EditorLink&) = delete;

    // A track's number is the order in which it was first asked for; asking
    // again gives the same number. Sends GET_TRACK at once when connected,
    // and again for every track, in order, on each new connection.
    uint32_t AskTrack(const std::string& name);
    const std::vector<std::string>& TracksAsked() const { return names_; }

    void Poll(Listener& listener);
    bool Connected() const;
    // Tells the editor the row the program plays (SET_ROW); nothing when not
    // connected.
    void SendRow(uint32_t row);
    // Bytes sent while the socket took no more, waiting for later Polls.
    size_t QueuedBytes() const { return outbox_.size() - outboxSent_; }

private:
    enum class State { Idle, Waiting, Connecting, Greeting, Connected };
    struct Address;

    void StartRound(double now);
    void TryAddress(std::string reason);
    void AddressFailed(const std::string& reason);
    void CheckConnect();
    void BeginGreeting();
    void ReadGreeting();
    void ReadMessages(Listener& listener);
    void Queue(const std::vector<uint8_t>& bytes);
    bool Flush();
    void Drop(Listener* listener, const std::string& line);
    void CloseSocket();
    void Say(const std::string& line);
    void SayOnce(const std::string& line);

    std::string where_;  // HOST:PORT, for the messages
    std::FILE* messages_;
    Now now_;
    std::vector<Address> addresses_;
    State state_ = State::Idle;
    int fd_ = -1;
    size_t address_ = 0;       // the address tried in the current round
    double nextRound_ = 0.0;   // no attempt before this time
    bool roundDue_ = true;     // the first Poll tries at once
    std::string lastFailure_;  // said once until a connection succeeds
    std::string greeting_;     // the editor's greeting so far
    std::string sendError_;    // a send that failed outside Poll
    std::vector<uint8_t> outbox_;
    size_t outboxSent_ = 0;
    EditorStreamReader reader_;
    std::vector<std::string> names_;
};

}  // namespace synctrack
