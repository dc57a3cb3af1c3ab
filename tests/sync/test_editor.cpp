/*
 * Plays the editor's side of a connection over non-blocking loopback sockets, without a thread of
 * its own. Pump accepts one demo, checks its greeting, answers, and appends the remaining bytes to
 * a buffer that Decode turns into track names and rows. The message senders encode through the
 * protocol code and share Send, which delivers whole buffers. The Wait functions repeat Pump and
 * the caller's step until a condition on the recorded state holds. What a connection sent stays
 * readable after it closes and is cleared when the next one is accepted.
 */
#include "test_editor.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace testeditor {

namespace {

// Reads high byte first: 0, 0, 1, 4 gives 260. The casts come before the shifts because a byte of
// 128 or more, promoted to int, would reach the sign bit at 24. The caller makes sure four bytes
// are there.
uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           static_cast<uint32_t>(p[3]);
}

// A name longer than this is taken for garbage rather than waited for.
constexpr uint32_t kLongestName = 1 << 16;

}  // namespace

TestEditor::TestEditor(uint16_t port) : port_(port) { Listen(); }

TestEditor::~TestEditor() { Stop(); }

void TestEditor::Listen() {
    // Non-blocking, so that accept4 in Pump returns at once when no demo waits.
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener_ < 0) throw std::runtime_error(std::string("test editor: socket: ") + std::strerror(errno));
    // Start again on the port just given up, whatever its closed
    // connections still hold.
    const int on = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Accepted connections inherit it; set before listen, as the window is
    // offered during the handshake.
    if (receiveBuffer_ > 0) setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer_, sizeof receiveBuffer_);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port_);
    if (bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 4) != 0) {
        // The text is taken before close, which may change errno.
        const std::string error = std::strerror(errno);
        close(listener_);
        listener_ = -1;
        throw std::runtime_error("test editor: cannot listen on port " + std::to_string(port_) + ": " + error);
    }
    // Asks which port was bound. For port 0 the system picked one, and storing it lets Start
    // listen on the same port after a Stop.
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
}

// Can be called repeatedly, as the destructor does after a test's own Stop: the -1 keeps a
// descriptor from being closed twice. port_ stays for Start.
void TestEditor::Stop() {
    CloseClient();
    if (listener_ >= 0) close(listener_);
    listener_ = -1;
}

void TestEditor::Start() {
    if (listener_ < 0) Listen();
}

// Leaves the recorded greeting, tracks, rows and error alone, so a test can still inspect them
// after the demo is gone.
void TestEditor::CloseClient() {
    if (client_ >= 0) close(client_);
    client_ = -1;
    greeted_ = false;
}

void TestEditor::DropClient() { CloseClient(); }

void TestEditor::Pump() {
    // While one demo is connected, others wait in the listener's queue.
    if (client_ < 0 && listener_ >= 0) {
        client_ = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client_ < 0) return;
        const int on = 1;
        // Sends small messages at once instead of gathering them.
        setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        greeting_.clear();
        greeted_ = false;
        received_.clear();
        decoded_ = 0;
        tracks_.clear();
        rows_.clear();
        clientError_.clear();
    }
    if (client_ < 0) return;
    const std::string expected = synctrack::kClientGreeting;
    for (;;) {
        uint8_t bytes[4096];
        const ssize_t n = recv(client_, bytes, sizeof bytes, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // 0 means the demo closed its end; other errors end the connection too.
        if (n <= 0) {
            CloseClient();
            return;
        }
        size_t at = 0;
        // The greeting may arrive in pieces over several reads. Bytes after it in the same read
        // are left for received_.
        while (greeting_.size() < expected.size() && at < static_cast<size_t>(n))
            greeting_.push_back(static_cast<char>(bytes[at++]));
        // at > 0 limits the check to the read that completed the greeting, so later reads do not
        // repeat it when the answer is empty.
        if (greeting_.size() == expected.size() && !greeted_ && clientError_.empty() && at > 0) {
            if (greeting_ != expected) {
                clientError_ = "wrong greeting \"" + greeting_ + "\"";
                CloseClient();
                return;
            }
            // With an empty answer greeted_ stays false and the connection is not counted, so
            // WaitConnected would time out.
            if (!answer_.empty()) {
                Send(std::vector<uint8_t>(answer_.begin(), answer_.end()));
                greeted_ = true;
                ++connections_;
            }
        }
        received_.insert(received_.end(), bytes + at, bytes + n);
    }
    Decode();
}

// An incomplete message is left in place with decoded_ unmoved, and the next Pump tries it again
// with more bytes. After an error, decoding stops for the rest of the connection.
void TestEditor::Decode() {
    while (clientError_.empty() && decoded_ < received_.size()) {
        const uint8_t* p = received_.data() + decoded_;
        const size_t available = received_.size() - decoded_;
        if (p[0] == static_cast<uint8_t>(synctrack::Command::GetTrack)) {
            // One command byte and a four-byte length must be there before the length is read.
            if (available < 5) return;
            const uint32_t length = ReadU32(p + 1);
            // Tested before waiting for the name, as a garbage length could ask for bytes that
            // never come.
            if (length > kLongestName) {
                clientError_ = "track name of " + std::to_string(length) + " bytes";
                return;
            }
            if (available < 5 + length) return;
            tracks_.emplace_back(reinterpret_cast<const char*>(p + 5), length);
            // Asking for "fade" takes 5 + 4 = 9 bytes.
            decoded_ += 5 + length;
        } else if (p[0] == static_cast<uint8_t>(synctrack::Command::SetRow)) {
            if (available < 5) return;
            rows_.push_back(ReadU32(p + 1));
            decoded_ += 5;
        } else {
            clientError_ = "unknown command " + std::to_string(p[0]) + " from the demo";
        }
    }
}

void TestEditor::Send(const std::vector<uint8_t>& bytes) {
    size_t sent = 0;
    // One deadline covers the whole buffer, and is looked at only when the socket takes nothing.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (client_ >= 0 && sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a vanished demo into an error; otherwise SIGPIPE would end
        // the test program.
        const ssize_t n = send(client_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            if (std::chrono::steady_clock::now() > deadline)
                throw std::runtime_error("test editor: the demo takes nothing");
            // Waits up to 100 ms for room, so the loop neither spins nor misses its deadline by
            // long.
            pollfd p{client_, POLLOUT, 0};
            poll(&p, 1, 100);
        } else {
            CloseClient();  // the demo went away
        }
    }
}

void TestEditor::SendSetKey(uint32_t track, uint32_t row, float value, synctrack::Interpolation interpolation) {
    synctrack::EditorMessage message;
    message.command = synctrack::Command::SetKey;
    message.track = track;
    message.key = {row, value, interpolation};
    Send(synctrack::EncodeEditorMessage(message));
}

void TestEditor::SendDeleteKey(uint32_t track, uint32_t row) {
    synctrack::EditorMessage message;
    message.command = synctrack::Command::DeleteKey;
    message.track = track;
    message.key.row = row;
    Send(synctrack::EncodeEditorMessage(message));
}

void TestEditor::SendSetRow(uint32_t row) {
    synctrack::EditorMessage message;
    message.command = synctrack::Command::SetRow;
    message.row = row;
    Send(synctrack::EncodeEditorMessage(message));
}

void TestEditor::SendPause(bool paused) {
    synctrack::EditorMessage message;
    message.command = synctrack::Command::Pause;
    message.paused = paused;
    Send(synctrack::EncodeEditorMessage(message));
}

void TestEditor::SendSaveTracks() {
    synctrack::EditorMessage message;
    message.command = synctrack::Command::SaveTracks;
    Send(synctrack::EncodeEditorMessage(message));
}

// The first Pump lets the caller's step see the editor's answers, and the second collects what
// that step sent. done is tested before the deadline, so even a timeout of 0 gets one full round.
bool TestEditor::WaitFor(const std::function<bool()>& done, const std::function<void()>& meanwhile,
                         double timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        Pump();
        if (meanwhile) meanwhile();
        Pump();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool TestEditor::WaitConnected(const std::function<void()>& meanwhile) {
    return WaitFor([this] { return greeted_; }, meanwhile);
}

bool TestEditor::WaitDisconnected(const std::function<void()>& meanwhile) {
    return WaitFor([this] { return client_ < 0; }, meanwhile);
}

// Counts from the start of the connection, not from this call: after three requests, waiting for
// two more means passing 5.
bool TestEditor::WaitTracks(size_t count, const std::function<void()>& meanwhile) {
    return WaitFor([this, count] { return tracks_.size() >= count; }, meanwhile);
}

bool TestEditor::WaitRows(size_t count, const std::function<void()>& meanwhile) {
    return WaitFor([this, count] { return rows_.size() >= count; }, meanwhile);
}

}  // namespace testeditor
