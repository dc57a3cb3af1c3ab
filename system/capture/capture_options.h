#pragma once
// What a capture is asked for, and how the command line says it:
//   OUT [--dat FILE] [--size WxH] [--fps N] [--supersample N] [--crf N]
//       [--frames N,N...] [--quiet]
// OUT ending in ".mp4" gives H.264 + AAC, ".mkv" lossless FFV1 + FLAC, and a
// name ending in "/" or naming a directory PNG frames and a WAV file.
// --frames (PNG frames only) writes just the frames listed and ends the
// capture after the last of them: stills of a demo without its whole run.

#include <cstdint>
#include <string>
#include <vector>

enum class CaptureContainer { Mp4, Mkv, PngDirectory };

struct CaptureOptions {
    std::string program = "roroz-capture";  // names the messages
    std::string output;
    CaptureContainer container = CaptureContainer::Mp4;
    std::string dataFile;  // the packed data file the program reads
    int width = 640;       // of the video; it is drawn `supersample` times larger
    int height = 480;
    int fps = 60;
    int supersample = 1;
    int crf = 18;  // H.264 quality (0 best .. 51); the lossless outputs ignore it
    std::vector<int64_t> frames;  // ascending, no repeats; empty: every frame
    bool quiet = false;
    bool help = false;
};

// Limits of the values (inclusive).
inline constexpr int kCaptureMinSide = 16;
inline constexpr int kCaptureMaxSide = 16384;
inline constexpr int kCaptureMaxFps = 240;
inline constexpr int kCaptureMaxSupersample = 8;
inline constexpr int kCaptureMaxCrf = 51;
inline constexpr int kCaptureMaxFrame = 99999999;

// Parses argv into `options` (`dataFile` defaults to `defaultDataFile`).
// False with a one-line `error` naming the problem for anything it cannot
// take: an unknown option or extension, a missing or malformed value, a
// value out of range, an odd size for H.264, --frames with a video file.
bool ParseCaptureArguments(int argc, const char* const* argv, const char* defaultDataFile, CaptureOptions* options,
                           std::string* error);

// The usage line, without a newline.
const char* CaptureUsage();
