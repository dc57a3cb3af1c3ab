#pragma once
// Everything that crosses from the engine into the window system, in one
// place. The engine never includes SDL; this header is the whole boundary.
// Each entry says what it promises. Implemented in platform_sdl.cpp (desktop)
// and platform_web.cpp (web browsers).

#include <cstdint>

namespace platform {

// ---------------------------------------------------------------- window ---

struct Window;  // opaque; one main window per process

// Pixel format wanted from the window's GL surface (fixed at creation on
// this platform): double-buffered RGBA with colorBits and depthBits.
struct PixelFormat {
    uint32_t colorBits;  // 16 gives 5/6/5, anything else 8/8/8
    uint32_t depthBits;
};

// Prepares the window system under the given class name (also the X11
// WM_CLASS). Returns false when no window system is reachable; the caller
// goes on regardless, window creation then fails.
bool RegisterWindowClass(const char* className);
// Releases what RegisterWindowClass prepared. Safe to call more than once.
void UnregisterWindowClass();

// A hidden, framed, non-resizable window at 0,0 whose client area is
// width x height, titled `title`, able to carry the given GL pixel format.
// nullptr on failure (the reason goes to standard error).
Window* CreateMainWindow(const char* title, int width, int height, const PixelFormat& format);
// Destroys the window (the default handling of a close request).
void DestroyMainWindow(Window* window);
void ActivateWindow(Window* window);
void GetClientSize(Window* window, int* width, int* height);
// Moves to x,y and sets the outer size; on this platform outer and client
// size coincide, so the size is the client size.
void MoveWindow(Window* window, int x, int y, int width, int height);
void ShowWindow(Window* window);
// Sets the title bar's text; callable from any thread without waiting (the
// main thread shows the latest text asked for when it next handles events).
void SetWindowTitle(Window* window, const char* title);

// ----------------------------------------------------------- display mode ---

struct DisplayMode {
    int width;
    int height;
    int bitsPerPixel;  // 16 or 32 (24-bit true colour reports 32)
    int refreshRate;
};

// The desktop mode of the window's display; false when it cannot be read.
bool GetDesktopMode(Window* window, DisplayMode* mode);
// Switches the window to full screen in a mode with exactly this width,
// height and bits per pixel, without frame. False when the display does not
// offer such a mode or the switch fails; the desktop then stays as it was.
bool EnterFullscreen(Window* window, const DisplayMode& mode);
// Makes the window a borderless window over the whole display, at the
// desktop's own size and mode. False when even that cannot be had (the reason
// goes to standard error).
bool EnterDesktopFullscreen(Window* window);
// Leaves full screen (either kind) and restores the given desktop mode.
void LeaveFullscreen(Window* window, const DisplayMode& saved);

// ---------------------------------------------------------------- cursor ---

void ShowCursor(bool show);
// The standard arrow cursor, shown.
void SetArrowCursor();

// ---------------------------------------------------------------- events ---

enum class EventKind {
    Paint,         // the window wants painting / became visible
    Close,         // close request: close button, window manager, SIGTERM
    KeyEscape,     // Escape pressed
    Wake,          // posted by WakeEventLoop
    Other,
};

// Blocks until the next event of the main window's thread arrives.
EventKind WaitEvent();
// The next event waiting, without blocking: false when none waits. Where the
// program has one thread (a web page), its events come in while a presented
// frame gives the page its turn, and are taken with this.
bool PollEvent(EventKind* event);

// Keys a program may read for itself (a viewer's seek keys). WaitEvent
// records each press of these in a short queue (the oldest go when more
// than 64 wait) and still reports it as Other.
enum class Key { Space, Left, Right, PageUp, PageDown, Home };
// Callable from any thread: true with the oldest recorded press, removed
// from the queue; false when none waits.
bool TakeKey(Key* key);
// Wakes a WaitEvent on the main thread; callable from any thread.
void WakeEventLoop();

// ----------------------------------------------------------- message box ---

enum class BoxIcon { Error, Information };
// Modal box with one OK button; returns when the user answers it. `owner`
// may be nullptr. The title and text also go to standard error. The box is
// shown by a helper process forked at start-up (box_process.h): neither it
// nor the box outlives the program, whichever way the program ends.
void MessageBox(Window* owner, const char* title, const char* text, BoxIcon icon);
// The same box for a thread that has just crashed, perhaps inside the
// allocator or while holding a lock: nothing on the way allocates or locks.
// The standard-error copy is written with write(2); the box is shown by the
// helper process, reached through a socket. Without one the main thread
// shows it the next time it waits for events or sleeps (it looks at least
// every 50 ms) while the caller polls.
// Returns when the box is answered.
void MessageBoxFromCrash(const char* title, const char* text, BoxIcon icon);
// write(2) until all of `data` is out or the descriptor fails; neither
// allocates nor locks, so a crashed thread may use it.
bool WriteFully(int fd, const void* data, unsigned long size);
// Tests replace the box with a recorder; nullptr restores the real box.
using MessageBoxProc = void (*)(Window* owner, const char* title, const char* text, BoxIcon icon);
void SetMessageBoxHook(MessageBoxProc hook);

// ------------------------------------------------------------ GL context ---

struct GLContext;
// Creates a GL context on the window and makes it current on the calling
// thread. nullptr when the window's surface has no usable pixel format.
GLContext* CreateGLContext(Window* window);
// Makes no context current on the calling thread and deletes the context.
void DeleteGLContext(GLContext* context);
// True when some GL context is current on the calling thread.
bool HasCurrentGLContext();
// A number for the current GL context that no other context of this run
// ever has, or 0 when the platform keeps none; GL objects made in a context
// with the same number are still there. On the page this stands in for
// asking GL (glIsProgram), which waits there for every command before it.
uint64_t CurrentGLContextSerial();
// Presents the back buffer.
void SwapBuffers(Window* window);

// --------------------------------------------------------------- threads ---

struct Thread;
using ThreadProc = int (*)(void* arg);
// Starts proc(arg) on a new thread with the default stack; nullptr on failure.
Thread* StartThread(const char* name, ThreadProc proc, void* arg);
// Waits for the thread to end and frees its handle.
void JoinThread(Thread* thread);

void Sleep(uint32_t milliseconds);

// ----------------------------------------------------------------- clock ---

// Milliseconds of real time since the process started; wraps at 2^32.
uint32_t Milliseconds();
// Replaces the clock (tests); nullptr restores the real one.
using ClockProc = uint32_t (*)();
void SetClock(ClockProc clock);

}  // namespace platform
