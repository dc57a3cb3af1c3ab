#include "system/capture/progress_line.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

ProgressLine::ProgressLine(bool enabled, std::string program, int fps)
    : enabled_(enabled),
      live_(enabled && isatty(STDERR_FILENO) == 1),
      program_(std::move(program)),
      fps_(fps > 0 ? fps : 1),
      start_(std::chrono::steady_clock::now()),
      last_(start_) {}

void ProgressLine::Frame(int64_t frames) {
    if (!live_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(500)) return;
    last_ = now;
    Show(frames);
}

void ProgressLine::End(int64_t frames) {
    if (!live_) return;
    Show(frames);
    std::fputc('\n', stderr);
}

void ProgressLine::Summary(int64_t frames, const std::string& output) {
    if (!enabled_) return;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const double videoSeconds = static_cast<double>(frames) / fps_;
    std::fprintf(stderr, "%s: wrote %s: %lld frames, %.2f s of video, in %.1f s (%.1f fps, %.2fx real time)\n",
                 program_.c_str(), output.c_str(), static_cast<long long>(frames), videoSeconds, seconds,
                 seconds > 0.0 ? static_cast<double>(frames) / seconds : 0.0,
                 seconds > 0.0 ? videoSeconds / seconds : 0.0);
}

void ProgressLine::Show(int64_t frames) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const double videoSeconds = static_cast<double>(frames) / fps_;
    const double perSecond = seconds > 0.0 ? static_cast<double>(frames) / seconds : 0.0;
    const double speed = seconds > 0.0 ? videoSeconds / seconds : 0.0;
    std::fprintf(stderr, "\r%s: %7.1f s of demo, %6lld frames, %6.1f fps, %5.2fx real time ", program_.c_str(),
                 videoSeconds, static_cast<long long>(frames), perSecond, speed);
    std::fflush(stderr);
}
