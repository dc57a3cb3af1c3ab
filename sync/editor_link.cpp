#include "sync/editor_link.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace synctrack {

namespace {

// Messages the editor has not taken yet, beyond which it is taken for gone
// (one that stopped reading would otherwise grow the queue without end).
constexpr size_t kOutboxLimit = 1 << 20;
// What one Poll reads at most, so that a flood of keys cannot hold a frame.
constexpr size_t kReadBudget = 1 << 20;
constexpr double kRetrySeconds = 1.0;

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string ErrorText(int error) { return std::strerror(error); }

}  // namespace

struct EditorLink::Address {
    int family = 0;
    int type = 0;
    int protocol = 0;
    sockaddr_storage address{};
    socklen_t length = 0;
};

EditorLink::EditorLink(std::string host, uint16_t port, std::FILE* messages, Now now)
    : messages_(messages != nullptr ? messages : stderr), now_(now ? std::move(now) : Now(SteadySeconds)) {
    where_ = (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const int result = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (result != 0) {
        Say("sync: cannot resolve the editor's host " + host + ": " + gai_strerror(result) +
            "; not connecting");
        return;
    }
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
        if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
        Address address;
        address.family = a->ai_family;
        address.type = a->ai_socktype;
        address.protocol = a->ai_protocol;
        std::memcpy(&address.address, a->ai_addr, a->ai_addrlen);
        address.length = a->ai_addrlen;
        addresses_.push_back(address);
    }
    freeaddrinfo(found);
    if (!addresses_.empty()) state_ = State::Waiting;
}

EditorLink::~EditorLink() {
    if (fd_ >= 0) close(fd_);
}

uint32_t EditorLink::AskTrack(const std::string& name) {
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return static_cast<uint32_t>(i);
    names_.push_back(name);
    if (Connected()) Queue(EncodeGetTrack(name));
    return static_cast<uint32_t>(names_.size() - 1);
}

bool EditorLink::Connected() const { return state_ == State::Connected && sendError_.empty(); }

void EditorLink::SendRow(uint32_t row) {
    if (Connected()) Queue(EncodeSetRow(row));
}

void EditorLink::Poll(Listener& listener) {
    if (state_ == State::Connected && !sendError_.empty())
        Drop(&listener, "sync: editor connection lost: " + sendError_);
    if (state_ == State::Waiting) {
        const double now = now_();
        if (!roundDue_ && now < nextRound_) return;
        StartRound(now);
    }
    if (state_ == State::Connecting) CheckConnect();
    if (state_ == State::Greeting) {
        ReadGreeting();
        if (state_ == State::Connected) {
            Say("sync: connected to editor at " + where_);
            listener.Connected();
        }
    }
    if (state_ == State::Connected) ReadMessages(listener);
}

void EditorLink::StartRound(double now) {
    roundDue_ = false;
    nextRound_ = now + kRetrySeconds;
    address_ = 0;
    TryAddress("no address");
}

// Starts a connection to the current address, or to the next ones when a
// connection fails at once; a round that runs out of addresses waits, and
// says why the last one failed.
void EditorLink::TryAddress(std::string reason) {
    for (; address_ < addresses_.size(); ++address_) {
        const Address& a = addresses_[address_];
        fd_ = socket(a.family, a.type | SOCK_NONBLOCK | SOCK_CLOEXEC, a.protocol);
        if (fd_ < 0) {
            reason = ErrorText(errno);
            continue;
        }
        // Keys and rows are a few bytes each and must not wait for more.
        const int on = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // What a program sends is a row a frame and its track names: a
        // small fixed send buffer is ample, and an editor that stops
        // reading fills it (and the link's own queue) soon rather than
        // after megabytes of the kernel's growing one.
        const int sendBuffer = 64 * 1024;
        setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
        if (connect(fd_, reinterpret_cast<const sockaddr*>(&a.address), a.length) == 0) {
            BeginGreeting();
            return;
        }
        if (errno == EINPROGRESS) {
            state_ = State::Connecting;
            return;
        }
        reason = ErrorText(errno);
        close(fd_);
        fd_ = -1;
    }
    state_ = State::Waiting;
    SayOnce("sync: no editor at " + where_ + " (" + reason + "), trying every second");
}

void EditorLink::AddressFailed(const std::string& reason) {
    CloseSocket();
    ++address_;
    TryAddress(reason);
}

void EditorLink::CheckConnect() {
    pollfd p{fd_, POLLOUT, 0};
    if (poll(&p, 1, 0) <= 0) return;  // still connecting
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    if (error != 0) {
        AddressFailed(ErrorText(error));
        return;
    }
    BeginGreeting();
}

void EditorLink::BeginGreeting() {
    state_ = State::Greeting;
    greeting_.clear();
    Queue(std::vector<uint8_t>(kClientGreeting, kClientGreeting + sizeof kClientGreeting - 1));
}

void EditorLink::ReadGreeting() {
    const std::string expected = kEditorGreeting;
    if (!Flush() || !sendError_.empty()) {
        const std::string reason = sendError_;
        AddressFailed(reason);
        return;
    }
    while (greeting_.size() < expected.size()) {
        char bytes[sizeof kEditorGreeting];
        // Only the greeting's bytes: what follows it is the messages' stream.
        const ssize_t n = recv(fd_, bytes, expected.size() - greeting_.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (n <= 0) {
            AddressFailed(n == 0 ? "it closed the connection before greeting" : ErrorText(errno));
            return;
        }
        greeting_.append(bytes, static_cast<size_t>(n));
        if (expected.compare(0, greeting_.size(), greeting_) != 0) {
            // It answered, so the round is over: the next is a second after it began.
            CloseSocket();
            state_ = State::Waiting;
            SayOnce("sync: " + where_ + " is not a sync editor (wrong greeting), disconnected");
            return;
        }
    }
    state_ = State::Connected;
    lastFailure_.clear();
    reader_.Reset();
    for (const std::string& name : names_) Queue(EncodeGetTrack(name));
}

void EditorLink::ReadMessages(Listener& listener) {
    uint8_t bytes[16384];
    size_t budget = kReadBudget;
    while (state_ == State::Connected && sendError_.empty() && budget > 0) {
        Flush();
        if (!sendError_.empty()) break;
        const ssize_t n = recv(fd_, bytes, sizeof bytes, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n == 0) {
            Drop(&listener, reader_.Held() > 0 ? "sync: editor connection lost: closed in the middle of a message"
                                               : "sync: editor connection lost: the editor closed the connection");
            return;
        }
        if (n < 0) {
            Drop(&listener, "sync: editor connection lost: " + ErrorText(errno));
            return;
        }
        budget -= std::min(budget, static_cast<size_t>(n));
        reader_.Feed(bytes, static_cast<size_t>(n));
        EditorMessage message;
        std::string error;
        for (;;) {
            // The listener may ask for tracks while it takes a message.
            const auto status = reader_.Next(static_cast<uint32_t>(names_.size()), &message, &error);
            if (status == EditorStreamReader::Status::NeedMore) break;
            if (status == EditorStreamReader::Status::Malformed) {
                Drop(&listener, "sync: malformed message from editor: " + error + ", disconnected");
                return;
            }
            listener.Message(message);
            if (state_ != State::Connected) return;
        }
    }
    if (!sendError_.empty()) Drop(&listener, "sync: editor connection lost: " + sendError_);
}

void EditorLink::Queue(const std::vector<uint8_t>& bytes) {
    outbox_.insert(outbox_.end(), bytes.begin(), bytes.end());
    if (outbox_.size() - outboxSent_ > kOutboxLimit) {
        sendError_ = "the editor has not taken " + std::to_string(kOutboxLimit) + " bytes sent to it";
        return;
    }
    Flush();
}

// Sends what the socket takes now; the rest waits for a later Poll. False
// (and sendError_ set) when the connection is gone.
bool EditorLink::Flush() {
    while (outboxSent_ < outbox_.size() && fd_ >= 0) {
        const ssize_t n = send(fd_, outbox_.data() + outboxSent_, outbox_.size() - outboxSent_, MSG_NOSIGNAL);
        if (n > 0) {
            outboxSent_ += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        sendError_ = n < 0 ? ErrorText(errno) : "the socket took nothing";
        return false;
    }
    if (outboxSent_ == outbox_.size()) {
        outbox_.clear();
        outboxSent_ = 0;
    } else if (outboxSent_ > 65536) {
        outbox_.erase(outbox_.begin(), outbox_.begin() + static_cast<std::ptrdiff_t>(outboxSent_));
        outboxSent_ = 0;
    }
    return true;
}

void EditorLink::Drop(Listener* listener, const std::string& line) {
    const bool wasConnected = state_ == State::Connected;
    CloseSocket();
    state_ = State::Waiting;
    roundDue_ = false;
    nextRound_ = now_() + kRetrySeconds;
    reader_.Reset();
    Say(line);
    if (wasConnected && listener != nullptr) listener->Disconnected();
}

// Forgets the socket and everything on its way through it.
void EditorLink::CloseSocket() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    outbox_.clear();
    outboxSent_ = 0;
    sendError_.clear();
    greeting_.clear();
}

void EditorLink::Say(const std::string& line) {
    std::fprintf(messages_, "%s\n", line.c_str());
    std::fflush(messages_);
}

// Failures to reach an editor repeat every second while none runs: each is
// said once, until a connection succeeds.
void EditorLink::SayOnce(const std::string& line) {
    if (line == lastFailure_) return;
    lastFailure_ = line;
    Say(line);
}

}  // namespace synctrack
