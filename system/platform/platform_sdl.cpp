// The window system boundary on SDL2.

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <unistd.h>

#include "system/platform/box_process.h"
#include "system/platform/platform.h"
#include "system/platform/sdl_box.h"

namespace platform {

struct Window {
    SDL_Window* sdl;
};

struct GLContext {
    SDL_GLContext sdl;
    Window* window;
};

struct Thread {
    SDL_Thread* sdl;
};

namespace {

bool videoReady = false;
Uint32 wakeEventType = (Uint32)-1;
std::atomic<MessageBoxProc> messageBoxHook{nullptr};
std::atomic<ClockProc> clockOverride{nullptr};

const auto processStart = std::chrono::steady_clock::now();

// SDL wants its windows touched by the thread that pumps their events. The
// render thread's window work (show, full screen, cursor) is therefore handed
// to the main thread, which does it whenever it waits for events or sleeps,
// also while a close request waits for the render thread to finish.
std::thread::id mainThread;
std::mutex requestLock;
std::condition_variable requestFinished;
struct Request {
    std::function<void()> work;
    bool done = false;
};
std::deque<Request*> requests;

// The one box a crashed thread may ask for: a fixed slot, no queue. 0 idle,
// 1 asked, 2 answered.
std::atomic<int> crashBoxState{0};
const char* crashBoxTitle = nullptr;
const char* crashBoxText = nullptr;
Uint32 crashBoxFlags = 0;

bool OnMainThread() { return std::this_thread::get_id() == mainThread; }

void ServiceRequests() {
    if (crashBoxState.load() == 1) {
        ShowSdlBox(crashBoxFlags, crashBoxTitle, crashBoxText, nullptr);
        crashBoxState.store(2);
    }
    std::unique_lock guard(requestLock);
    while (!requests.empty()) {
        Request* request = requests.front();
        requests.pop_front();
        guard.unlock();
        request->work();
        guard.lock();
        request->done = true;
        requestFinished.notify_all();
    }
}

void WakeMainThread();

void RunOnMainThread(std::function<void()> work) {
    if (!videoReady || OnMainThread()) {
        work();
        return;
    }
    Request request{std::move(work)};
    {
        std::lock_guard guard(requestLock);
        requests.push_back(&request);
    }
    WakeMainThread();
    std::unique_lock guard(requestLock);
    requestFinished.wait(guard, [&] { return request.done; });
}

uint32_t RealMilliseconds() {
    auto elapsed = std::chrono::steady_clock::now() - processStart;
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

}  // namespace

bool RegisterWindowClass(const char* className) {
    if (videoReady) return true;
    // Without any display SDL would fall back to its invisible offscreen
    // driver and the demo would play unseen; say so instead. Naming a driver
    // in SDL_VIDEODRIVER still works.
    auto set = [](const char* name) {
        const char* value = SDL_getenv(name);
        return value && *value;
    };
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
        std::fprintf(stderr, "roroz: no display found (DISPLAY is not set); the demo needs a graphical session\n");
        return false;
    }
    // Before SDL or any other thread starts: the boxes' helper process.
    StartBoxProcess();
    // X11 takes the window class from here; SDL reads it when it creates windows.
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", className, 1);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");
    // Our own main loop sleeps; SDL must not swallow the Escape key or minimise
    // the full-screen window when it loses focus.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "roroz: no window system: %s\n", SDL_GetError());
        return false;
    }
    wakeEventType = SDL_RegisterEvents(1);
    mainThread = std::this_thread::get_id();
    videoReady = true;
    return true;
}

void UnregisterWindowClass() {
    if (!videoReady) return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    StopBoxProcess();
    videoReady = false;
}

Window* CreateMainWindow(const char* title, int width, int height, const PixelFormat& format) {
    if (!videoReady) return nullptr;
    SDL_GL_ResetAttributes();
    const bool sixteen = format.colorBits == 16;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, sixteen ? 5 : 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, sixteen ? 6 : 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, sixteen ? 5 : 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, static_cast<int>(format.depthBits));
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* sdl = SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!sdl) {
        std::fprintf(stderr, "roroz: cannot create the window: %s\n", SDL_GetError());
        return nullptr;
    }
    return new Window{sdl};
}

void DestroyMainWindow(Window* window) {
    if (!window) return;
    SDL_DestroyWindow(window->sdl);
    window->sdl = nullptr;
}

void ActivateWindow(Window* window) {
    if (window && window->sdl) SDL_RaiseWindow(window->sdl);
}

void GetClientSize(Window* window, int* width, int* height) {
    *width = 0;
    *height = 0;
    if (window && window->sdl) SDL_GetWindowSize(window->sdl, width, height);
}

void MoveWindow(Window* window, int x, int y, int width, int height) {
    if (!window || !window->sdl) return;
    SDL_SetWindowPosition(window->sdl, x, y);
    SDL_SetWindowSize(window->sdl, width, height);
}

void ShowWindow(Window* window) {
    RunOnMainThread([window] {
        if (window && window->sdl) SDL_ShowWindow(window->sdl);
    });
}

namespace {
// A title is posted, not waited for: the caller (a viewer retitling every
// frame) goes on drawing. Only the latest text counts: one request stands
// in the queue at a time, and the main thread retitles the window only when
// that text differs from the one it shows.
Window* titleWindow = nullptr;  // under requestLock
std::string titleWanted;        // under requestLock
bool titleQueued = false;       // under requestLock
Window* titledWindow = nullptr;  // the main thread's
std::string titleShown;          // the main thread's

void ShowWantedTitle() {
    Window* window = nullptr;
    std::string text;
    {
        std::lock_guard guard(requestLock);
        window = titleWindow;
        text = titleWanted;
    }
    if (!window || !window->sdl || (window == titledWindow && text == titleShown)) return;
    SDL_SetWindowTitle(window->sdl, text.c_str());
    titledWindow = window;
    titleShown = std::move(text);
}

// Static: no caller waits for it to be done, so it outlives them all.
Request titleRequest{[] {
    {
        std::lock_guard guard(requestLock);
        titleQueued = false;
    }
    ShowWantedTitle();
}};
}  // namespace

void SetWindowTitle(Window* window, const char* title) {
    const bool here = !videoReady || OnMainThread();
    bool post = false;
    {
        std::lock_guard guard(requestLock);
        titleWindow = window;
        titleWanted = title ? title : "";
        if (!here && !titleQueued) {
            titleQueued = true;
            requests.push_back(&titleRequest);
            post = true;
        }
    }
    if (here)
        ShowWantedTitle();
    else if (post)
        WakeMainThread();
}

namespace {
int BitsOf(Uint32 format) {
    // Windows calls 8-bit-per-channel true colour "32 bits"; X11 reports 24.
    int bytes = SDL_BYTESPERPIXEL(format);
    return bytes >= 3 ? 32 : bytes * 8;
}
}  // namespace

bool GetDesktopMode(Window* window, DisplayMode* mode) {
    if (!window || !window->sdl) return false;
    int display = SDL_GetWindowDisplayIndex(window->sdl);
    if (display < 0) return false;
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(display, &desktop) != 0) return false;
    *mode = {desktop.w, desktop.h, BitsOf(desktop.format), desktop.refresh_rate};
    return true;
}

namespace {
bool SwitchToFullscreen(Window* window, const DisplayMode& mode);
}

bool EnterFullscreen(Window* window, const DisplayMode& mode) {
    bool entered = false;
    RunOnMainThread([&] { entered = SwitchToFullscreen(window, mode); });
    return entered;
}

bool EnterDesktopFullscreen(Window* window) {
    bool entered = false;
    RunOnMainThread([&] {
        if (!window || !window->sdl) return;
        // A borderless window over the whole display rather than SDL's
        // desktop full screen: that one only asks the window manager, and
        // without one (a bare X server, some remote desktops) the window
        // keeps its size while SDL reports the display's. Window managers
        // take an undecorated window covering the monitor as full screen.
        const int display = SDL_GetWindowDisplayIndex(window->sdl);
        SDL_Rect bounds;
        if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) {
            std::fprintf(stderr, "roroz: no borderless full-screen window: %s\n", SDL_GetError());
            return;
        }
        SDL_SetWindowBordered(window->sdl, SDL_FALSE);
        SDL_SetWindowPosition(window->sdl, bounds.x, bounds.y);
        SDL_SetWindowSize(window->sdl, bounds.w, bounds.h);
        SDL_RaiseWindow(window->sdl);
        entered = true;
    });
    return entered;
}

void LeaveFullscreen(Window* window, const DisplayMode& saved) {
    (void)saved;  // SDL restores the desktop mode itself when full screen ends
    RunOnMainThread([window] {
        if (window && window->sdl) SDL_SetWindowFullscreen(window->sdl, 0);
    });
}

void ShowCursor(bool show) {
    RunOnMainThread([show] {
        if (videoReady) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    });
}

void SetArrowCursor() {
    RunOnMainThread([] {
        if (!videoReady) return;
        static SDL_Cursor* arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
        if (arrow) SDL_SetCursor(arrow);
        SDL_ShowCursor(SDL_ENABLE);
    });
}

namespace {
bool SwitchToFullscreen(Window* window, const DisplayMode& mode) {
    if (!window || !window->sdl) return false;
    int display = SDL_GetWindowDisplayIndex(window->sdl);
    if (display < 0) return false;
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode offered;
        if (SDL_GetDisplayMode(display, i, &offered) != 0) continue;
        if (offered.w != mode.width || offered.h != mode.height || BitsOf(offered.format) != mode.bitsPerPixel)
            continue;
        if (SDL_SetWindowDisplayMode(window->sdl, &offered) != 0) return false;
        SDL_SetWindowBordered(window->sdl, SDL_FALSE);
        return SDL_SetWindowFullscreen(window->sdl, SDL_WINDOW_FULLSCREEN) == 0;
    }
    return false;
}
}  // namespace

namespace {
constexpr size_t kMaxWaitingKeys = 64;
std::mutex keyLock;
std::deque<Key> waitingKeys;

void RecordKey(SDL_Keycode code) {
    Key key;
    switch (code) {
    case SDLK_SPACE: key = Key::Space; break;
    case SDLK_LEFT: key = Key::Left; break;
    case SDLK_RIGHT: key = Key::Right; break;
    case SDLK_PAGEUP: key = Key::PageUp; break;
    case SDLK_PAGEDOWN: key = Key::PageDown; break;
    case SDLK_HOME: key = Key::Home; break;
    default: return;
    }
    std::lock_guard guard(keyLock);
    if (waitingKeys.size() >= kMaxWaitingKeys) waitingKeys.pop_front();
    waitingKeys.push_back(key);
}
}  // namespace

bool TakeKey(Key* key) {
    std::lock_guard guard(keyLock);
    if (waitingKeys.empty()) return false;
    *key = waitingKeys.front();
    waitingKeys.pop_front();
    return true;
}

namespace {
EventKind Translate(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        return EventKind::Close;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            return EventKind::Close;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_ENTER:
            return EventKind::Paint;
        default:
            return EventKind::Other;
        }
    case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_ESCAPE) return EventKind::KeyEscape;
        RecordKey(event.key.keysym.sym);
        return EventKind::Other;
    case SDL_MOUSEMOTION:
        return EventKind::Paint;  // keeps the cursor state applied while it moves
    default:
        return event.type == wakeEventType ? EventKind::Wake : EventKind::Other;
    }
}
}  // namespace

EventKind WaitEvent() {
    ServiceRequests();
    SDL_Event event;
    // A crashed render thread cannot post a wake-up event (that allocates),
    // so the wait comes round for its box every 50 ms.
    const bool got = SDL_WaitEventTimeout(&event, 50);
    ServiceRequests();
    return got ? Translate(event) : EventKind::Other;
}

bool PollEvent(EventKind* kind) {
    ServiceRequests();
    SDL_Event event;
    if (!SDL_PollEvent(&event)) return false;
    *kind = Translate(event);
    return true;
}

namespace {
void WakeMainThread() {
    if (!videoReady) return;
    SDL_Event event = {};
    event.type = wakeEventType;
    SDL_PushEvent(&event);
}
}  // namespace

void WakeEventLoop() { WakeMainThread(); }

void MessageBox(Window* owner, const char* title, const char* text, BoxIcon icon) {
    if (MessageBoxProc hook = messageBoxHook.load()) {
        hook(owner, title, text, icon);
        return;
    }
    // Also on standard error: a player who started the demo from a terminal,
    // or has no window system at all, still reads what went wrong.
    std::fprintf(stderr, "roroz: %s: %s\n", title, text);
    const Uint32 flags = icon == BoxIcon::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    // The main thread waits for the answer, as under any modal box, and so
    // does a calling render thread. Without the helper, SDL's box touches
    // SDL's own cursor and keyboard state: the main thread's business.
    RunOnMainThread([&] {
        if (BoxThroughProcess(title, text, icon == BoxIcon::Error)) return;
        SDL_Window* parent = owner && owner->sdl ? owner->sdl : nullptr;
        ShowSdlBox(flags, title, text, parent);
    });
}

void MessageBoxFromCrash(const char* title, const char* text, BoxIcon icon) {
    if (MessageBoxProc hook = messageBoxHook.load()) {
        hook(nullptr, title, text, icon);
        return;
    }
    const auto put = [](const char* piece) { WriteFully(STDERR_FILENO, piece, std::strlen(piece)); };
    put("roroz: ");
    put(title);
    put(": ");
    put(text);
    put("\n");
    if (BoxThroughProcess(title, text, icon == BoxIcon::Error)) return;
    // No helper: the main thread shows it, which works unless the crash left
    // an allocator lock held.
    crashBoxTitle = title;
    crashBoxText = text;
    crashBoxFlags = icon == BoxIcon::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    if (!videoReady || OnMainThread()) {
        ShowSdlBox(crashBoxFlags, title, text, nullptr);
        return;
    }
    crashBoxState.store(1);
    while (crashBoxState.load() != 2) SDL_Delay(10);
    crashBoxState.store(0);
}

void SetMessageBoxHook(MessageBoxProc hook) { messageBoxHook.store(hook); }

GLContext* CreateGLContext(Window* window) {
    if (!window || !window->sdl) return nullptr;
    SDL_GLContext sdl = SDL_GL_CreateContext(window->sdl);
    if (!sdl) {
        std::fprintf(stderr, "roroz: no GL context: %s\n", SDL_GetError());
        return nullptr;
    }
    if (SDL_GL_MakeCurrent(window->sdl, sdl) != 0) {
        SDL_GL_DeleteContext(sdl);
        return nullptr;
    }
    return new GLContext{sdl, window};
}

void DeleteGLContext(GLContext* context) {
    if (!context) return;
    if (context->window && context->window->sdl) SDL_GL_MakeCurrent(context->window->sdl, nullptr);
    SDL_GL_DeleteContext(context->sdl);
    delete context;
}

void SwapBuffers(Window* window) {
    if (window && window->sdl) SDL_GL_SwapWindow(window->sdl);
}

Thread* StartThread(const char* name, ThreadProc proc, void* arg) {
    SDL_Thread* sdl = SDL_CreateThread(proc, name, arg);
    return sdl ? new Thread{sdl} : nullptr;
}

void JoinThread(Thread* thread) {
    if (!thread) return;
    SDL_WaitThread(thread->sdl, nullptr);
    delete thread;
}

void Sleep(uint32_t milliseconds) {
    if (!videoReady || !OnMainThread()) {
        SDL_Delay(milliseconds);
        return;
    }
    // The main thread keeps serving the render thread's window work while it sleeps.
    const uint32_t start = RealMilliseconds();
    for (;;) {
        ServiceRequests();
        const uint32_t spent = RealMilliseconds() - start;
        if (spent >= milliseconds) break;
        SDL_Delay(std::min<uint32_t>(milliseconds - spent, 5));
    }
}

uint32_t Milliseconds() {
    ClockProc clock = clockOverride.load();
    return clock ? clock() : RealMilliseconds();
}

void SetClock(ClockProc clock) { clockOverride.store(clock); }

}  // namespace platform
