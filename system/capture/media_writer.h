#pragma once
// Where a capture's frames and sound go: a video file through libavformat
// (av_file_writer.cpp) or PNG frames and a WAV file (png_wav_writer.cpp).
// A video file and the WAV appear under their final names only at Finish; a
// writer destroyed unfinished removes everything it wrote.

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "system/capture/capture_options.h"

struct MediaFormat {
    CaptureContainer container = CaptureContainer::Mp4;
    std::string path;
    int width = 0;
    int height = 0;
    int fps = 0;
    uint32_t sampleRate = 0;
    int crf = 18;
};

class MediaWriter {
public:
    virtual ~MediaWriter() = default;
    // One frame: width x height RGBA, top row first; alpha is not kept.
    virtual bool WriteVideoFrame(const uint8_t* rgba) = 0;
    // Counts a frame without writing its picture (the frames after keep
    // their numbers); only a writer of separate pictures can.
    virtual bool SkipVideoFrame() { return Fail("this output keeps every frame"); }
    // Interleaved stereo samples; values beyond -1..1 are clipped.
    virtual bool WriteAudio(const float* samples, uint32_t frames) = 0;
    // Completes the output under its final name.
    virtual bool Finish() = 0;
    // The last failure, one line.
    const std::string& Error() const { return error_; }

protected:
    bool Fail(const std::string& text) {
        if (error_.empty()) error_ = text;
        return false;
    }
    std::string error_;
};

// Opens the output (so that an unwritable path fails before anything is
// drawn); nullptr with `error` set on failure, and nothing left behind.
std::unique_ptr<MediaWriter> OpenMediaWriter(const MediaFormat& format, std::string* error);
std::unique_ptr<MediaWriter> OpenAvFileWriter(const MediaFormat& format, std::string* error);
std::unique_ptr<MediaWriter> OpenPngWavWriter(const MediaFormat& format, std::string* error);

// A float sample as 16-bit PCM: clipped, then rounded to the nearest step.
inline int16_t SampleToPcm16(float value) {
    const float clipped = value > 1.0f ? 1.0f : (value < -1.0f ? -1.0f : value);
    return static_cast<int16_t>(std::lrint(clipped * 32767.0f));
}
