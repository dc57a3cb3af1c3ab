#include "system/render_thread.h"

#include <GL/gl.h>

#include <cstdio>

#include "system/crash_guard.h"
#include "system/draw_area.h"
#include "system/fixed_gl_state.h"
#include "system/log/debug_system.h"
#include "system/system.h"

namespace {

platform::DisplayMode savedMode = {};

void ReleaseContext(System& system) {
    platform::DeleteGLContext(system.glContext);
    system.glContext = nullptr;
}

// How the run got its full screen, or why it got none.
enum class Fullscreen { Mode, Desktop, CannotReadMode, NoWindow };

Fullscreen EnterFullscreen(System& system) {
    platform::DisplayMode desktop;
    if (!platform::GetDesktopMode(system.window, &desktop)) return Fullscreen::CannotReadMode;
    savedMode = desktop;
    platform::DisplayMode wanted = desktop;
    wanted.bitsPerPixel = static_cast<int>(system.settings.colorBits);
    wanted.width = static_cast<int>(system.settings.width);
    wanted.height = static_cast<int>(system.settings.height);
    if (platform::EnterFullscreen(system.window, wanted)) return Fullscreen::Mode;
    // Many panels, virtual machines and remote desktops offer no such mode:
    // the picture is then scaled into the desktop as it is.
    return platform::EnterDesktopFullscreen(system.window) ? Fullscreen::Desktop : Fullscreen::NoWindow;
}

// The one line that says which full screen the run got, or why none.
void SayFullscreen(const System& system, Fullscreen result) {
    const unsigned width = system.settings.width;
    const unsigned height = system.settings.height;
    const unsigned bits = system.settings.colorBits;
    switch (result) {
    case Fullscreen::Mode:
        std::fprintf(stderr, "roroz: full screen in the display's %ux%u %u-bit mode\n", width, height, bits);
        break;
    case Fullscreen::Desktop: {
        const DrawArea area = FitPicture(static_cast<int>(width), static_cast<int>(height), savedMode.width,
                                         savedMode.height);
        std::fprintf(stderr,
                     "roroz: the display offers no %ux%u %u-bit mode: full screen at the desktop's %dx%d, "
                     "the picture scaled to %dx%d\n",
                     width, height, bits, savedMode.width, savedMode.height, area.width, area.height);
        break;
    }
    case Fullscreen::CannotReadMode:
        std::fprintf(stderr, "roroz: no full-screen window: the display's current mode cannot be read\n");
        break;
    case Fullscreen::NoWindow:
        std::fprintf(stderr,
                     "roroz: no full-screen window: the display offers no %ux%u %u-bit mode and refused a "
                     "borderless window at its desktop size\n",
                     width, height, bits);
        break;
    }
}

// Steps after the main routine, each done once even when a crash interrupts
// the teardown and it is entered again from the crash landing.
struct Teardown {
    volatile bool released = false;
    volatile bool restored = false;
    volatile bool cleanupStarted = false;
};

}  // namespace

int RenderThread(void* startArgument) {
    const RenderThreadStart start = *static_cast<const RenderThreadStart*>(startArgument);
    RunFlagsWord* flags = start.flags;
    System& system = *start.system;
    debugSystem.Write(1, "SYSTEM(Init) - Initializing OpenGL...");

    system.glContext = platform::CreateGLContext(system.window);
    if (!system.glContext) {
        ReleaseContext(system);
        flags->store(RenderDone | CloseRequested);
        platform::WakeEventLoop();
        return 1;
    }
    platform::ShowWindow(system.window);

    // A window, like a mode of the settings' size, draws the picture 1:1.
    Fullscreen fullscreen = Fullscreen::Mode;
    if (system.settings.fullscreen) {
        fullscreen = EnterFullscreen(system);
        SayFullscreen(system, fullscreen);
        if (fullscreen == Fullscreen::CannotReadMode || fullscreen == Fullscreen::NoWindow) {
            platform::MessageBox(system.window, "ROZOV", "Error initializing fullscreen. Mode may not be supported!",
                                 platform::BoxIcon::Error);
            ReleaseContext(system);
            system.startFailed = true;
            flags->store(RenderDone | CloseRequested);
            platform::WakeEventLoop();
            return 0;
        }
    }
    platform::ShowWindow(system.window);
    SetFixedGlState();
    if (fullscreen == Fullscreen::Desktop) {
        system.SetDrawArea(FitPicture(static_cast<int>(system.settings.width), static_cast<int>(system.settings.height),
                                      savedMode.width, savedMode.height),
                           savedMode.width, savedMode.height);
    }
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
