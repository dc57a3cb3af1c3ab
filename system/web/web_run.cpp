#include "system/web/web_run.h"

#include <algorithm>
#include <string>
#include <vector>

#include "sound/sound_device.h"
#include "system/frame_audio.h"
#include "system/fixed_gl_state.h"
#include "system/platform/web_page.h"
#include "system/system.h"

namespace {

// Each presented frame: its sound mixed, the page given its turn, the run
// stopped once the last frame wanted is out.
class FixedTimeFrames final : public FrameSink {
public:
    FixedTimeFrames(const FixedTimeOptions& options, uint32_t sampleRate)
        : options_(options),
          stops_(options.stopFrames.empty() ? std::vector<uint32_t>{0} : options.stopFrames),
          sampleRate_(sampleRate),
          keptSamples_(static_cast<size_t>(options.mixSeconds) * sampleRate) {}

    void FramePresented(System& system) override {
        if (stopped_) return;
        platform::CountFramePresented();
        const uint32_t samples = AudioSamplesOfFrame(frames_, sampleRate_, options_.fps);
        frameSound_.resize(static_cast<size_t>(samples) * 2);
        if (!snd::MixOffline(frameSound_.data(), samples)) frameSound_.assign(frameSound_.size(), 0.0f);
        const size_t room = keptSamples_ * 2 - std::min(keptSamples_ * 2, mix_.size());
        mix_.insert(mix_.end(), frameSound_.begin(), frameSound_.begin() + std::min(room, frameSound_.size()));
        ++frames_;
        if (frames_ > stops_[nextStop_]) {
            if (++nextStop_ >= stops_.size()) {
                // The routine ends at the top of its next frame, as on a
                // quit, and draws nothing more.
                stopped_ = true;
                RunFlags.fetch_or(CloseRequested);
                return;
            }
            ShowFrame(system);
            platform::WaitForPage();
            lastYield_ = platform::Milliseconds();
            return;
        }
        // The page's turn now and then keeps it alive; every frame would
        // cost the browser's shortest timer each time.
        if (platform::Milliseconds() - lastYield_ >= kYieldEveryMs) {
            platform::YieldToPage();
            lastYield_ = platform::Milliseconds();
        }
    }

    // The page's view of the run: the mix so far, the last frame presented.
    void ShowFrame(System& system) const {
        platform::PublishFloats("rorozMix", mix_.data(), mix_.size());
        const std::string title =
            frames_ > 0 ? "roroz: frame " + std::to_string(frames_ - 1) : std::string("roroz: no frame");
        platform::SetWindowTitle(system.window, title.c_str());
    }

private:
    const FixedTimeOptions& options_;
    const std::vector<uint32_t> stops_;  // at least one
    uint32_t sampleRate_;
    size_t keptSamples_;
    std::vector<float> frameSound_;
    std::vector<float> mix_;
    uint64_t frames_ = 0;
    size_t nextStop_ = 0;
    bool stopped_ = false;
    uint32_t lastYield_ = platform::Milliseconds();
    static constexpr uint32_t kYieldEveryMs = 50;
};

}  // namespace

int FixedTimeRun(System& system, Settings& settings, const char* name, const FixedTimeOptions& options,
                 MainRoutine mainRoutine, CleanupRoutine cleanupRoutine) {
    if (!mainRoutine || options.fps == 0) return 1;
    if (system.InitOffline(name, &settings) != 0) return 1;
    const platform::PixelFormat format{settings.colorBits, 16};
    system.window = platform::CreateMainWindow(name, static_cast<int>(settings.width),
                                               static_cast<int>(settings.height), format);
    platform::KeepDrawingBuffer(true);
    system.glContext = system.window ? platform::CreateGLContext(system.window) : nullptr;
    if (!system.glContext) {
        system.Done();
        return 1;
    }
    RunFlags.store(0);
    SetFixedGlState();
    system.overlayFont.Create(&system, "Arial");
    system.SetFrameRate(30);
    system.SetFixedFrameTime(1000.0 / options.fps);
    FixedTimeFrames frames(options, settings.sampleRate);
    system.frameSink = &frames;
    system.mainRoutine = mainRoutine;
    system.cleanupRoutine = cleanupRoutine;
    mainRoutine(&RunFlags);
    if (cleanupRoutine) cleanupRoutine();
    system.frameSink = nullptr;

    frames.ShowFrame(system);
    system.Done();
    return 0;
}
