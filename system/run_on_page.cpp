// System::Run in a web page: the page gives the program one thread, so the
// main routine runs on it directly instead of on a render thread, and
// hands the page its turn at every presented frame (platform SwapBuffers),
// where Escape comes in (TakePageEvents).

#include "system/fixed_gl_state.h"
#include "system/log/debug_system.h"
#include "system/system.h"

int System::Run(MainRoutine main, CleanupRoutine cleanup) {
    if (!main) return 1;
    RunFlags.store(0);
    mainRoutine = main;
    cleanupRoutine = cleanup;
    debugSystem.Write(1, "SYSTEM(Init) - Initializing OpenGL...");
    glContext = platform::CreateGLContext(window);
    if (!glContext) {
        platform::MessageBox(window, "ROZOV", "This browser offers no WebGL: the demo cannot be shown.",
                             platform::BoxIcon::Error);
        startFailed = true;
        RunFlags.store(RenderDone | CloseRequested);
        return 0;
    }
    SetFixedGlState();
    overlayFont.Create(this, "Arial");
    mainRoutine(&RunFlags);
    // The context stays with the page: WebGL calls without one throw, and
    // the cleanup and the System's shutdown still delete buffers and
    // textures.
    if (cleanupRoutine) cleanupRoutine();
    RunFlags.store(RenderDone | CloseRequested);
    return 0;
}

void System::TakePageEvents() {
    platform::EventKind event;
    while (platform::PollEvent(&event)) {
        if (event == platform::EventKind::KeyEscape) RunFlags.fetch_or(EscapePressed);
        if (event == platform::EventKind::Close) RunFlags.fetch_or(CloseRequested);
    }
}
