#pragma once
// The one engine object: settings, window, GL context, render thread, frame
// clock and overlay font. A program owns its System and hands it to whatever
// needs it (the render thread, scenes, the file system); the engine keeps no
// pointer of its own to it.

#include <cstdint>

#include "resources/texture_cache.h"
#include "system/draw_area.h"
#include "system/overlay_font.h"
#include "system/platform/platform.h"
#include "system/run_flags.h"
#include "system/settings.h"

class System;

// Takes each finished frame in place of a window's swap (an offscreen run
// that records what is drawn). Called on the drawing thread, GL current,
// after the clock has advanced for the frame.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    virtual void FramePresented(System& system) = 0;
};

class System {
public:
    System() = default;
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    static void SetDefaults(Settings& settings);
    int ShowSetupDialog(Settings* settings);  // before Init; roroz-setup only (setup_dialog.cpp)

    // Main thread. 0 on success, 1 on failure (window or sound device).
    int Init(const char* className, Settings* settings);
    // The same for a run without window or sound card (a recording): the
    // sound library's output is the offline one (snd::MixOffline), the caller
    // makes the GL context and calls the main routine itself. 1 when the
    // sound library cannot start.
    int InitOffline(const char* className, Settings* settings);
    // Main thread. Starts the render thread and pumps window events until it
    // reports RenderDone. 1 when no main routine is given, else 0.
    int Run(MainRoutine mainRoutine, CleanupRoutine cleanupRoutine);
    // Main thread, after Run.
    void Done();
    // A web page's events, taken at each presented frame: Escape and a
    // closed page set the run flags as the desktop's event loop does.
    void TakePageEvents();

    // Frame clock.
    void SetFrameRate(uint32_t rate);
    // Every presented frame then lasts exactly `milliseconds` of engine time,
    // whatever real time it took (an offscreen recording); 0 goes back to
    // real time.
    void SetFixedFrameTime(double milliseconds);
    // Clears the picture's colour and depth (and keeps any bars black).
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
    // Set by the render thread when no full-screen window could be had: the
    // demo did not run and the process ends with exit code 1.
    bool startFailed = false;

    // Clock.
    uint32_t lastTick = 0;
    uint32_t msPerFrame = 0;
    double fixedFrameMs = 0.0;  // 0: frames last their real time
    uint32_t fpsTick = 0;
    int32_t shownFps = 0;
    int32_t frameCount = 0;
    float frameRate = 0.0f;
    float frameDelta = 0.0f;
    float time = 0.0f;

    // Where the picture goes in the drawable (draw_area.h). Empty: the whole
    // drawable at the settings' size, as in a window or offscreen.
    // SetDrawArea (render thread, GL current) scales the picture into `area`
    // of a drawable of width x height: it sets the viewport and the scissor
    // box, and Clear keeps the rest black from then on.
    void SetDrawArea(const DrawArea& area, int width, int height);
    // glViewport in the picture's pixels.
    void Viewport(int x, int y, int width, int height);
    DrawArea drawArea;
    DrawArea bars[4];
    int barCount = 0;

    // When set, Swap hands the frame to it instead of presenting the window.
    FrameSink* frameSink = nullptr;

    TextureCache textureCache;
    OverlayFont overlayFont;

    // The routines given to Run, called by the render thread.
    MainRoutine mainRoutine = nullptr;
    CleanupRoutine cleanupRoutine = nullptr;
};
