// The System on the main thread: start-up, the event loop and shutdown.

#include "system/system.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sound/sound_device.h"
#include "system/crash_guard.h"
#include "system/crash_watchdog.h"
#include "system/log/debug_system.h"
#include "system/render_thread.h"

namespace {
// Copied from settings.fullscreen: the cursor is hidden on every paint.
bool cursorHidden = false;
}  // namespace

System::~System() { debugSystem.Close(); }

int System::InitOffline(const char* name, Settings* callerRecord) {
    settings = *callerRecord;
    callerSettings = callerRecord;
    std::snprintf(className, sizeof className, "%s", name ? name : "");
    window = nullptr;
    debugSystem.Open(1, DebugLogPath, nullptr);
    debugSystem.Write(1, "SYSTEM(Init) - VEVE3 Debugging System started...");
    letterboxHeight = static_cast<int32_t>(static_cast<float>(settings.width) / 16.0f * 9.0f);
    if (!snd::Init(snd::OfflineOutput, settings.sampleRate, snd::kDeviceFlags)) return 1;
    snd::Set3DFactors(1.0f, 0.35f, 0.0f);
    textureCache.Release();
    mainRoutine = nullptr;
    cleanupRoutine = nullptr;
    return 0;
}

int System::Init(const char* name, Settings* callerRecord) {
    settings = *callerRecord;
    callerSettings = callerRecord;

    std::snprintf(className, sizeof className, "%s", name ? name : "");
    platform::RegisterWindowClass(className);  // window creation tells whether it worked

    const platform::PixelFormat format{settings.colorBits, 16};
    window = platform::CreateMainWindow(className, static_cast<int>(settings.width),
                                        static_cast<int>(settings.height), format);
    if (!window) {
        platform::UnregisterWindowClass();
        return 1;
    }
    platform::ActivateWindow(window);
    cursorHidden = settings.fullscreen != 0;

    int clientWidth = 0;
    int clientHeight = 0;
    platform::GetClientSize(window, &clientWidth, &clientHeight);
    const int width = static_cast<int>(settings.width);
    const int height = static_cast<int>(settings.height);
    platform::MoveWindow(window, 0, 0, width + (width - clientWidth), height + (height - clientHeight));

    debugSystem.Open(1, DebugLogPath, window);
    debugSystem.Write(1, "SYSTEM(Init) - VEVE3 Debugging System started...");

    letterboxHeight = static_cast<int32_t>(static_cast<float>(settings.width) / 16.0f * 9.0f);

    const int device = settings.noSound ? snd::NullOutput : snd::DefaultOutput;
    if (!snd::Init(device, settings.sampleRate, snd::kDeviceFlags)) {
        platform::MessageBox(window, "Error", "Trouble with Sound. Bad that this Demo needs Sound.",
                             platform::BoxIcon::Error);
        platform::UnregisterWindowClass();
        return 1;
    }
    snd::Set3DFactors(1.0f, 0.35f, 0.0f);
    debugSystem.Write(1, settings.noSound ? "SYSTEM(Init) - Initialized BASS using NoSound technology(tm)!"
                                          : "SYSTEM(Init) - Initialized BASS!");

    textureCache.Release();  // starts empty
    mainRoutine = nullptr;
    cleanupRoutine = nullptr;
    return 0;
}

#ifndef __EMSCRIPTEN__  // a web page runs the routine on its one thread: run_on_page.cpp
// The render thread reported a crash and its teardown has not finished in
// time: it is stuck on a lock the crash left held (the allocator's, the sound
// library's). The main thread restores the desktop and ends the process as
// a finished run would, with exit code 0.
[[noreturn]] static void EndAfterStuckCrash(platform::Window* window) {
    static const char kSaid[] = "roroz: the teardown after the crash did not finish; ending the run\n";
    platform::WriteFully(STDERR_FILENO, kSaid, sizeof kSaid - 1);
    platform::LeaveFullscreen(window, platform::DisplayMode{});
    std::_Exit(0);
}

// Waits until the render thread is done, sleeping `step` ms between looks.
static void WaitForRenderDone(platform::Window* window, uint32_t step) {
    while (!(RunFlags.load() & RenderDone)) {
        if (CrashTeardownOverdue()) EndAfterStuckCrash(window);
        platform::Sleep(step);
    }
}

// What the main window does with each event.
static void WindowProc(platform::Window* window, platform::EventKind event) {
    switch (event) {
    case platform::EventKind::Paint:
        platform::ShowCursor(!cursorHidden);
        break;
    case platform::EventKind::Close:
        RunFlags.fetch_or(CloseRequested);
        WaitForRenderDone(window, 100);
        platform::DestroyMainWindow(window);
        break;
    case platform::EventKind::KeyEscape:
        RunFlags.fetch_or(EscapePressed);
        break;
    default:
        break;
    }
}

int System::Run(MainRoutine main, CleanupRoutine cleanup) {
    if (!main) return 1;
    RunFlags.store(0);
    mainRoutine = main;
    cleanupRoutine = cleanup;

    // Lives on this frame until the thread is joined below.
    RenderThreadStart start{this, &RunFlags};
    StartCrashWatchdog();
    platform::Thread* renderThread = platform::StartThread("render", RenderThread, &start);
    if (!renderThread) {
        StopCrashWatchdog();
        return 0;  // nothing runs; Done follows as after any run
    }
    for (;;) {
        WindowProc(window, platform::WaitEvent());
        if (RunFlags.load() & RenderDone) break;
        if (CrashTeardownOverdue()) EndAfterStuckCrash(window);
        platform::Sleep(1);
    }
    // The render thread stores RenderDone as its last act, so this returns at once.
    platform::JoinThread(renderThread);
    StopCrashWatchdog();
    return 0;
}

#endif

void System::Done() {
    debugSystem.Write(1, "SYSTEM(Done) - Shutting down BASS...");
    snd::Stop();
    snd::Free();
    debugSystem.Write(1, "SYSTEM(Done) - Shutting down texture cache...");
    textureCache.Release();
    debugSystem.Write(1, "SYSTEM(Done) - System is done. Now go sleeping!");
    debugSystem.Close();
}
