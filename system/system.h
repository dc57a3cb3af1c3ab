#pragma once
// The one engine object: settings, window, GL context, render thread, frame
// clock and overlay font.

#include <cstdint>

#include "resources/texture_cache.h"
#include "system/overlay_font.h"
#include "system/platform/platform.h"
#include "system/run_flags.h"
#include "system/settings.h"

class System {
public:
    System();
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    static void SetDefaults(Settings& settings);
    int ShowSetupDialog(Settings* settings);  // before Init; roroz-setup only (setup_dialog.cpp)

    // Main thread. 0 on success, 1 on failure (window or sound device).
    int Init(const char* className, Settings* settings);
    // Main thread. Starts the render thread and pumps window events until it
    // reports RenderDone. 1 when no main routine is given, else 0.
    int Run(MainRoutine mainRoutine, CleanupRoutine cleanupRoutine);
    // Main thread, after Run.
    void Done();

    // Frame clock.
    void SetFrameRate(uint32_t rate);
    void Clear();
    void Swap();
    void Tick();
    float GetTime() const { return time; }
    void SetTime(float t);

    // Window and context (fields in the order of their roles).
    char className[256] = {};
    platform::GLContext* glContext = nullptr;
    platform::Window* window = nullptr;
    Settings settings = {};
    Settings* callerSettings = nullptr;  // the record a setup dialog fills
    int32_t letterboxHeight = 0;

    // Clock.
    uint32_t lastTick = 0;
    uint32_t msPerFrame = 0;
    uint32_t fpsTick = 0;
    int32_t shownFps = 0;
    int32_t frameCount = 0;
    float frameRate = 0.0f;
    float frameDelta = 0.0f;
    float time = 0.0f;

    TextureCache textureCache;
    OverlayFont overlayFont;

    // The routines given to Run, called by the render thread.
    MainRoutine mainRoutine = nullptr;
    CleanupRoutine cleanupRoutine = nullptr;
};

// The one System of the process: set by its constructor and by Init.
extern System* theSystem;
