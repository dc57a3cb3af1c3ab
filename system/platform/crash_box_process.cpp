#include "system/platform/crash_box_process.h"
#include "system/platform/platform.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace platform {

bool WriteFully(int fd, const void* data, unsigned long size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t wrote = write(fd, bytes, size);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        bytes += wrote;
        size -= static_cast<unsigned long>(wrote);
    }
    return true;
}

namespace {

int requestFd = -1;  // to the helper
int answerFd = -1;   // from the helper
pid_t helper = -1;

bool ReadAll(int fd, void* data, size_t size) {
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = read(fd, bytes, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

// A request: error flag, title length, text length, then both texts.
struct Header {
    uint32_t error;
    uint32_t titleLength;
    uint32_t textLength;
};
constexpr uint32_t kMaxText = 8192;

[[noreturn]] void Serve(int requests, int answers) {
    static char title[kMaxText + 1];
    static char text[kMaxText + 1];
    Header header;
    while (ReadAll(requests, &header, sizeof header)) {
        if (header.titleLength > kMaxText || header.textLength > kMaxText) break;
        if (!ReadAll(requests, title, header.titleLength) || !ReadAll(requests, text, header.textLength)) break;
        title[header.titleLength] = '\0';
        text[header.textLength] = '\0';
        SDL_ShowSimpleMessageBox(header.error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION, title, text,
                                 nullptr);
        const char answered = 1;
        if (!WriteFully(answers, &answered, 1)) break;
    }
    _exit(0);
}

}  // namespace

bool StartCrashBoxProcess() {
    if (helper > 0) return true;
    int toHelper[2];
    int fromHelper[2];
    if (pipe2(toHelper, O_CLOEXEC) != 0) return false;
    if (pipe2(fromHelper, O_CLOEXEC) != 0) {
        close(toHelper[0]);
        close(toHelper[1]);
        return false;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(toHelper[1]);
        close(fromHelper[0]);
        Serve(toHelper[0], fromHelper[1]);
    }
    close(toHelper[0]);
    close(fromHelper[1]);
    if (pid < 0) {
        close(toHelper[1]);
        close(fromHelper[0]);
        return false;
    }
    helper = pid;
    requestFd = toHelper[1];
    answerFd = fromHelper[0];
    return true;
}

bool CrashBoxThroughProcess(const char* title, const char* text, bool error) {
    if (helper <= 0) return false;
    const size_t titleLength = std::strlen(title);
    const size_t textLength = std::strlen(text);
    const Header header{error ? 1u : 0u, static_cast<uint32_t>(titleLength < kMaxText ? titleLength : kMaxText),
                        static_cast<uint32_t>(textLength < kMaxText ? textLength : kMaxText)};
    char answered = 0;
    return WriteFully(requestFd, &header, sizeof header) && WriteFully(requestFd, title, header.titleLength) &&
           WriteFully(requestFd, text, header.textLength) && ReadAll(answerFd, &answered, 1);
}

void StopCrashBoxProcess() {
    if (helper <= 0) return;
    close(requestFd);
    close(answerFd);
    waitpid(helper, nullptr, 0);
    helper = -1;
    requestFd = answerFd = -1;
}

}  // namespace platform
