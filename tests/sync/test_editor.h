#pragma once
// A stand-in for the Rocket sync editor, for tests: a TCP server on
// 127.0.0.1 that accepts one demo at a time, answers its greeting, records
// what it sends (the tracks it asks for, the rows it reports) and sends it
// whatever a test wants, whole messages or raw bytes. Nothing runs on its
// own: Pump (called by the Wait helpers) does the accepting and reading, so
// a test decides when the editor acts and polls its link in between.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sync/protocol.h"

namespace testeditor {

class TestEditor {
public:
    // Listens on 127.0.0.1:port; port 0 takes an ephemeral one (Port()).
    // Throws std::runtime_error when it cannot listen.
    explicit TestEditor(uint16_t port = 0);
    ~TestEditor();
    TestEditor(const TestEditor&) = delete;
    TestEditor& operator=(const TestEditor&) = delete;

    uint16_t Port() const { return port_; }
    // Stop closes the listening socket and any connection (connections are
    // then refused); Start listens again on the same port.
    void Stop();
    void Start();
    bool Listening() const { return listener_ >= 0; }

    // What it answers to the demo's greeting; an empty answer: none at all
    // (a server that accepts and then says nothing).
    void SetGreetingAnswer(std::string answer) { answer_ = std::move(answer); }
    // A small receive buffer for the connections accepted from now on, so
    // that a demo's sends fill it soon while the editor does not read
    // (takes effect at the next Start).
    void SetReceiveBuffer(int bytes) { receiveBuffer_ = bytes; }

    // Accepts a waiting demo, reads what it sent; never waits.
    void Pump();

    // A demo is connected and greeted.
    bool ClientConnected() const { return greeted_; }
    // The demo's greeting as far as it came on the current connection.
    const std::string& GreetingReceived() const { return greeting_; }
    // Greeted connections so far.
    int Connections() const { return connections_; }
    // What the demo sent on the current (or last) connection, decoded.
    const std::vector<std::string>& TracksAsked() const { return tracks_; }
    const std::vector<uint32_t>& RowsReceived() const { return rows_; }
    // Its bytes after the greeting, as they came.
    const std::vector<uint8_t>& BytesReceived() const { return received_; }
    // Set when the demo sent something an editor would refuse.
    const std::string& ClientError() const { return clientError_; }

    // Sends to the connected demo (whole, waiting while its socket is full).
    void Send(const std::vector<uint8_t>& bytes);
    void SendSetKey(uint32_t track, uint32_t row, float value,
                    synctrack::Interpolation interpolation = synctrack::Interpolation::Step);
    void SendDeleteKey(uint32_t track, uint32_t row);
    void SendSetRow(uint32_t row);
    void SendPause(bool paused);
    void SendSaveTracks();
    // Closes the connection to the demo (the listener stays).
    void DropClient();

    // Pumps and runs `meanwhile` (a test polls its link there) until `done`
    // holds; false when it still does not after `timeoutSeconds`.
    bool WaitFor(const std::function<bool()>& done, const std::function<void()>& meanwhile = {},
                 double timeoutSeconds = 10.0);
    bool WaitConnected(const std::function<void()>& meanwhile = {});
    bool WaitDisconnected(const std::function<void()>& meanwhile = {});
    bool WaitTracks(size_t count, const std::function<void()>& meanwhile = {});
    bool WaitRows(size_t count, const std::function<void()>& meanwhile = {});

private:
    void Listen();
    void CloseClient();
    void Decode();

    uint16_t port_ = 0;
    int listener_ = -1;
    int client_ = -1;
    std::string answer_ = synctrack::kEditorGreeting;
    std::string greeting_;
    bool greeted_ = false;
    int connections_ = 0;
    std::vector<uint8_t> received_;
    size_t decoded_ = 0;
    std::vector<std::string> tracks_;
    std::vector<uint32_t> rows_;
    std::string clientError_;
    int receiveBuffer_ = 0;
};

}  // namespace testeditor
