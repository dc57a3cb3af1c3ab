#include "system/render_thread.h"

#include <GL/gl.h>

#include "system/crash_guard.h"
#include "system/fixed_gl_state.h"
#include "system/debug_system.h"
#include "system/system.h"

namespace {

platform::DisplayMode savedMode = {};

void ReleaseContext(System& system) {
    platform::DeleteGLContext(system.glContext);
    system.glContext = nullptr;
}

// Fails only where the run must end before the demo starts.
enum class Fullscreen { Entered, CannotReadMode, ModeRefused };

Fullscreen EnterFullscreen(System& system) {
    platform::DisplayMode desktop;
    if (!platform::GetDesktopMode(system.window, &desktop)) return Fullscreen::CannotReadMode;
    savedMode = desktop;
    platform::DisplayMode wanted = desktop;
    wanted.bitsPerPixel = static_cast<int>(system.settings.colorBits);
    wanted.width = static_cast<int>(system.settings.width);
    wanted.height = static_cast<int>(system.settings.height);
    return platform::EnterFullscreen(system.window, wanted) ? Fullscreen::Entered : Fullscreen::ModeRefused;
}


// Steps after the main routine, each done once even when a crash interrupts
// the teardown and it is entered again from the crash landing.
struct Teardown {
    volatile bool released = false;
    volatile bool restored = false;
    volatile bool cleanupStarted = false;
};

}  // namespace

int RenderThread(void* flagsArgument) {
    auto* flags = static_cast<RunFlagsWord*>(flagsArgument);
    System& system = *theSystem;
    debugSystem.Write(1, "SYSTEM(Init) - Initializing OpenGL...");

    system.glContext = platform::CreateGLContext(system.window);
    if (!system.glContext) {
        ReleaseContext(system);
        flags->store(RenderDone | CloseRequested);
        platform::WakeEventLoop();
        return 1;
    }
    platform::ShowWindow(system.window);

    if (system.settings.fullscreen) {
        switch (EnterFullscreen(system)) {
        case Fullscreen::CannotReadMode:
            platform::MessageBox(system.window, "ROZOV", "Error initializing fullscreen. Mode may not be supported!",
                                 platform::BoxIcon::Error);
            [[fallthrough]];
        case Fullscreen::ModeRefused:
            ReleaseContext(system);
            flags->store(RenderDone | CloseRequested);
            platform::WakeEventLoop();
            return 0;
        case Fullscreen::Entered:
            break;
        }
    }
    platform::ShowWindow(system.window);
    SetFixedGlState();
    system.overlayFont.Create(&system, "Arial");

    static CrashLanding landing;  // static: must survive the jump unchanged
    static Teardown teardown;
    static volatile bool mainStarted;
    teardown = Teardown{};
    mainStarted = false;

    ArmCrashGuard(&landing);
    if (sigsetjmp(landing.jump, 1) != 0) {
        // Back from an access violation somewhere below: report it, then
        // finish whatever part of the teardown has not started yet.
        ReportCrash(landing.registers);
    }
    if (!mainStarted) {
        mainStarted = true;
        system.mainRoutine(flags);
    }
    if (!teardown.released) {
        teardown.released = true;
        ReleaseContext(system);
    }
    if (system.settings.fullscreen && !teardown.restored) {
        teardown.restored = true;
        platform::LeaveFullscreen(system.window, savedMode);
        platform::SetArrowCursor();
    }
    if (system.cleanupRoutine && !teardown.cleanupStarted) {
        teardown.cleanupStarted = true;
        system.cleanupRoutine();
    }
    DisarmCrashGuard();

    flags->store(RenderDone | CloseRequested);
    platform::WakeEventLoop();
    return 0;
}
