/*
 * Owns one libopenmpt module for a test and turns the library's C strings and buffers into C++
 * values. The constructor loads the bytes and collects log lines and the error text; callers check
 * Ok() before using the other queries, which pass the handle on unchecked. Rendering moves the
 * play position, so successive calls continue where the last one stopped. Measure then reduces
 * rendered audio to two numbers that a test can compare.
 */
#pragma once
// Loads written modules with libopenmpt, the player the engine uses, and
// reads back what it understood.

#include <libopenmpt/libopenmpt.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace musictest {

class LoadedModule {
public:
    // Loads the bytes; Ok() is false when libopenmpt refused them.
    explicit LoadedModule(const std::vector<uint8_t>& bytes) {
        int error = 0;
        const char* message = nullptr;
        // The address of log_ goes along as the callback's user pointer, so log lines land in this
        // object.
        module_ = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), &LoadedModule::Log, &log_, nullptr,
                                                     nullptr, &error, &message, nullptr);
        if (message != nullptr) {
            // The text belongs to the library, so it is copied before being freed.
            error_ = message;
            openmpt_free_string(message);
        }
    }
    ~LoadedModule() {
        if (module_ != nullptr) openmpt_module_destroy(module_);
    }
    // A copy would hold the same handle, and both destructors would destroy it.
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    bool Ok() const { return module_ != nullptr; }
    openmpt_module* Get() const { return module_; }
    const std::vector<std::string>& LogLines() const { return log_; }
    const std::string& Error() const { return error_; }

    std::string Metadata(const char* key) const { return Take(openmpt_module_get_metadata(module_, key)); }
    std::string SampleName(int index) const { return Take(openmpt_module_get_sample_name(module_, index)); }
    std::string Format(int pattern, int row, int channel, int command) const {
        return Take(openmpt_module_format_pattern_row_channel_command(module_, pattern, row, channel, command));
    }
    int Command(int pattern, int row, int channel, int command) const {
        return openmpt_module_get_pattern_row_channel_command(module_, pattern, row, channel, command);
    }

    // Renders interleaved stereo float frames from the current position.
    std::vector<float> Render(double seconds, int rate = 44100) const {
        const size_t frames = static_cast<size_t>(seconds * rate);
        std::vector<float> out(frames * 2);
        size_t done = 0;
        while (done < frames) {
            const size_t got = openmpt_module_read_interleaved_float_stereo(module_, rate, frames - done, out.data() + 2 * done);
            // Zero frames means that the song has ended, so the result can be shorter than
            // requested.
            if (got == 0) break;
            done += got;
        }
        out.resize(done * 2);
        return out;
    }

private:
    // A C callback has no `this`, so the log vector arrives through `user`.
    static void Log(const char* message, void* user) {
        static_cast<std::vector<std::string>*>(user)->push_back(message != nullptr ? message : "");
    }
    // Copies a string that the library allocated and releases it; null becomes an empty string.
    static std::string Take(const char* text) {
        std::string result = text != nullptr ? text : "";
        openmpt_free_string(text);
        return result;
    }

    openmpt_module* module_ = nullptr;
    std::vector<std::string> log_;
    std::string error_;
};

// How loud rendered audio is, and how much of it reaches full scale.
struct Level {
    double rms = 0.0;
    double clippedFraction = 0.0;
};

inline Level Measure(const std::vector<float>& audio) {
    Level level;
    size_t clipped = 0;
    double sum = 0.0;
    for (float v : audio) {
        sum += static_cast<double>(v) * v;
        if (std::fabs(v) >= 1.0f) ++clipped;
    }
    // Empty audio keeps both values at zero instead of dividing by zero.
    if (!audio.empty()) {
        level.rms = std::sqrt(sum / static_cast<double>(audio.size()));
        level.clippedFraction = static_cast<double>(clipped) / static_cast<double>(audio.size());
    }
    return level;
}

}  // namespace musictest
