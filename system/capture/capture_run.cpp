#include "system/capture/capture_run.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "sound/sound_device.h"
#include "system/capture/box_filter.h"
#include "system/capture/capture_signals.h"
#include "system/frame_audio.h"
#include "system/capture/media_writer.h"
#include "system/capture/progress_line.h"
#include "system/fixed_gl_state.h"
#include "system/platform/egl_pbuffer.h"
#include "system/system.h"
#include "vfs/file_system.h"

namespace {

std::string boxProgram;

// No one is there to answer a box: its text goes to standard error only.
void BoxToStandardError(platform::Window*, const char* title, const char* text, platform::BoxIcon) {
    std::fprintf(stderr, "%s: %s: %s\n", boxProgram.c_str(), title, text);
}

int Say(const CaptureOptions& options, int code, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", options.program.c_str(), text.c_str());
    return code;
}

// Each presented frame: read back, scaled down, written with its sound.
class Recorder final : public FrameSink {
public:
    Recorder(const offscreen::EglPbuffer& gl, MediaWriter& writer, const CaptureOptions& options, uint32_t sampleRate)
        : gl_(gl),
          writer_(writer),
          options_(options),
          sampleRate_(sampleRate),
          drawn_(static_cast<size_t>(options.width) * options.supersample * options.height * options.supersample * 4),
          frame_(static_cast<size_t>(options.width) * options.height * 4),
          progress_(!options.quiet, options.program, options.fps) {}

    void FramePresented(System&) override {
        if (failed_ || allWritten_) return;
        // With a list of frames, only those are read back and written.
        const std::vector<int64_t>& wanted = options_.frames;
        const bool keep = wanted.empty() || std::binary_search(wanted.begin(), wanted.end(), frames_);
        if (keep) {
            gl_.ReadRgbaBottomUp(drawn_.data());
            BoxFilterFlip(drawn_.data(), options_.width, options_.height, options_.supersample, frame_.data());
        }

        const uint32_t samples = AudioSamplesOfFrame(static_cast<uint64_t>(frames_), sampleRate_,
                                                     static_cast<uint32_t>(options_.fps));
        sound_.resize(static_cast<size_t>(samples) * 2);
        if (!snd::MixOffline(sound_.data(), samples)) {
            Stop("the offline sound output is not running");
            return;
        }
        const bool picture = keep ? writer_.WriteVideoFrame(frame_.data()) : writer_.SkipVideoFrame();
        if (!picture || !writer_.WriteAudio(sound_.data(), samples)) {
            Stop(writer_.Error());
            return;
        }
        ++frames_;
        progress_.Frame(frames_);
        if (!wanted.empty() && frames_ > wanted.back()) {
            // The routine ends at the top of its next frame, as on a quit.
            allWritten_ = true;
            RunFlags.fetch_or(CloseRequested);
        }
    }

    // The last frame asked for, when the program ended before presenting it.
    bool EndedEarly() const { return !options_.frames.empty() && !allWritten_; }

    bool Failed() const { return failed_; }
    const std::string& Error() const { return error_; }
    int64_t Frames() const { return frames_; }
    void End() { progress_.End(frames_); }
    void Summary(const std::string& output) { progress_.Summary(frames_, output); }

private:
    // The routine ends at the top of its next frame, as on a quit.
    void Stop(const std::string& error) {
        failed_ = true;
        error_ = error;
        RunFlags.fetch_or(CloseRequested);
    }

    const offscreen::EglPbuffer& gl_;
    MediaWriter& writer_;
    const CaptureOptions& options_;
    uint32_t sampleRate_;
    std::vector<uint8_t> drawn_;
    std::vector<uint8_t> frame_;
    std::vector<float> sound_;
    ProgressLine progress_;
    int64_t frames_ = 0;
    bool failed_ = false;
    bool allWritten_ = false;
    std::string error_;
};

}  // namespace

int CaptureRoutine(System& system, Settings& settings, const char* name, const CaptureOptions& options,
                   MainRoutine mainRoutine, CleanupRoutine cleanupRoutine) {
    if (!mainRoutine) return Say(options, CaptureFailed, "nothing to capture");
    boxProgram = options.program;
    // Boxes go to standard error for the whole capture, on every way out.
    struct BoxHook {
        BoxHook() { platform::SetMessageBoxHook(BoxToStandardError); }
        ~BoxHook() { platform::SetMessageBoxHook(nullptr); }
    } boxHook;
    // From before the first file the capture makes to the end of its output:
    // Ctrl-C, crashes and kills never leave an unfinished output behind.
    RunFlags.store(0);
    CaptureSignals signals(options.program.c_str());

    if (!options.dataFile.empty()) {
        FileSystem probe(&system);
        if (!probe.Mount(SourceKind::DataFile, options.dataFile.c_str(), nullptr, 0)) {
            return Say(options, CaptureFailed,
                       "cannot use the data file " + options.dataFile + ": " + MountErrorText(probe.mountError));
        }
        probe.Close();
    }

    const int drawnWidth = options.width * options.supersample;
    const int drawnHeight = options.height * options.supersample;
    GLint limit[2] = {0, 0};
    {
        offscreen::EglPbuffer probe(16, 16);
        if (!probe.ok()) return Say(options, CaptureFailed, probe.error());
        glGetIntegerv(GL_MAX_VIEWPORT_DIMS, limit);
    }
    if (drawnWidth > limit[0] || drawnHeight > limit[1]) {
        return Say(options, CaptureBadArguments,
                   "the picture would be drawn at " + std::to_string(drawnWidth) + "x" + std::to_string(drawnHeight) +
                       ", beyond this GL's limit of " + std::to_string(limit[0]) + "x" + std::to_string(limit[1]));
    }
    offscreen::EglPbuffer gl(drawnWidth, drawnHeight);
    if (!gl.ok()) return Say(options, CaptureFailed, gl.error());

    MediaFormat format;
    format.container = options.container;
    format.path = options.output;
    format.width = options.width;
    format.height = options.height;
    format.fps = options.fps;
    format.sampleRate = settings.sampleRate;
    format.crf = options.crf;
    std::string error;
    std::unique_ptr<MediaWriter> writer = OpenMediaWriter(format, &error);
    if (!writer) return Say(options, CaptureFailed, error);

    if (system.InitOffline(name, &settings) != 0) {
        return Say(options, CaptureFailed,
                   "the sound library cannot start at " + std::to_string(settings.sampleRate) + " Hz");
    }
    SetFixedGlState();
    if (drawnWidth != static_cast<int>(settings.width) || drawnHeight != static_cast<int>(settings.height)) {
        system.SetDrawArea(FitPicture(static_cast<int>(settings.width), static_cast<int>(settings.height), drawnWidth,
                                      drawnHeight),
                           drawnWidth, drawnHeight);
    }
    system.overlayFont.Create(&system, "Arial");
    system.SetFrameRate(30);
    system.SetFixedFrameTime(1000.0 / options.fps);
    Recorder recorder(gl, *writer, options, settings.sampleRate);
    system.frameSink = &recorder;

    system.mainRoutine = mainRoutine;
    system.cleanupRoutine = cleanupRoutine;
    mainRoutine(&RunFlags);
    if (cleanupRoutine) cleanupRoutine();
    recorder.End();

    system.frameSink = nullptr;
    std::string failure = recorder.Error();
    // A video without a single frame is no capture (the program stopped
    // before drawing, say on a data file it could not read).
    if (failure.empty() && recorder.Frames() == 0 && !signals.Interrupted()) failure = "the program presented no frame";
    if (failure.empty() && recorder.EndedEarly() && !signals.Interrupted()) {
        failure = "the program ended after frame " + std::to_string(recorder.Frames() - 1) + ", before frame " +
                  std::to_string(options.frames.back());
    }
    if (failure.empty() && !writer->Finish()) failure = writer->Error();
    writer.reset();  // unfinished: removes what it wrote
    system.Done();
    if (!failure.empty()) return Say(options, CaptureFailed, failure);
    recorder.Summary(options.output);
    return signals.Interrupted() ? CaptureInterrupted : CaptureDone;
}
