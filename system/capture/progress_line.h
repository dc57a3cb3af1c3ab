#pragma once
// The capture's progress: on a terminal one line on standard error,
// rewritten about twice a second, with the video time made so far, the
// frames, the frames per second and the speed against real time; at the end
// a summary of the same (on a terminal or not) unless the capture is quiet.

#include <chrono>
#include <cstdint>
#include <string>

class ProgressLine {
public:
    // Nothing at all unless `enabled`.
    ProgressLine(bool enabled, std::string program, int fps);
    void Frame(int64_t frames);
    // Ends the live line; the summary names what was written.
    void End(int64_t frames);
    void Summary(int64_t frames, const std::string& output);

private:
    void Show(int64_t frames);

    bool enabled_;
    bool live_;
    std::string program_;
    int fps_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_;
};
