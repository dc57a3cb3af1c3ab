// The engine clock: engine frames of msPerFrame milliseconds, advanced by the
// real time of each presented frame, or by a fixed time per frame in a
// recording.

#include "system/platform/platform.h"
#include "system/system.h"

void System::SetFrameRate(uint32_t rate) {
    msPerFrame = rate ? 1000u / rate : 0u;
    frameRate = static_cast<float>(rate);
}

void System::SetFixedFrameTime(double milliseconds) { fixedFrameMs = milliseconds > 0.0 ? milliseconds : 0.0; }

void System::Swap() {
    Tick();
    if (frameSink) {
        frameSink->FramePresented(*this);
    } else {
        platform::SwapBuffers(window);
#ifdef __EMSCRIPTEN__
        TakePageEvents();  // the page's turn came with the swap
#endif
    }
}

void System::Tick() {
    const uint32_t elapsed = platform::Milliseconds() - lastTick;
    // A frame length of 0 (no rate set) would divide by zero; the clock stands still then.
    if (!msPerFrame) {
        frameDelta = 0.0f;
    } else if (fixedFrameMs > 0.0) {
        frameDelta = static_cast<float>(fixedFrameMs / static_cast<double>(msPerFrame));
    } else {
        frameDelta = static_cast<float>(elapsed) / static_cast<float>(static_cast<int32_t>(msPerFrame));
    }
    time += frameDelta;
    if (platform::Milliseconds() - fpsTick > 1000u) {
        shownFps = frameCount;
        frameCount = 0;
        fpsTick = platform::Milliseconds();
    }
    frameCount += 1;
    lastTick = platform::Milliseconds();
}

void System::SetTime(float t) {
    time = t;
    lastTick = platform::Milliseconds();
}
