// The window system boundary in a web browser (emscripten): the page's
// canvas as the window, a WebGL 1 context on it, the page's keys, the
// browser's clock, boxes as text on the page. The page has one thread: the
// program runs on it and gives the page its turn at every presented frame
// and every sleep (Asyncify), which is when the page's events come in.

#include <emscripten.h>
#include <emscripten/html5.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <deque>

#include "system/platform/platform.h"
#include "system/platform/web_page.h"

// The page's script may offer Module.showBox(title, text) and
// Module.demoEnded(code); without them the text goes to the console only.
EM_JS(void, roroz_show_box, (const char* title, const char* text), {
    if (Module.showBox) Module.showBox(UTF8ToString(title), UTF8ToString(text));
});
EM_JS(void, roroz_set_title, (const char* title), { document.title = UTF8ToString(title); });
EM_JS(void, roroz_publish_floats, (const char* name, const float* data, int count), {
    Module[UTF8ToString(name)] = HEAPF32.slice(data >> 2, (data >> 2) + count);
});
EM_JS(void, roroz_tell_ended, (int code), {
    if (Module.demoEnded) Module.demoEnded(code);
});
EM_JS(int, roroz_screen_width, (), { return screen.width | 0; });
EM_JS(int, roroz_screen_height, (), { return screen.height | 0; });
EM_JS(void, roroz_set_cursor, (int show), {
    if (Module.canvas) Module.canvas.style.cursor = show ? "" : "none";
});
// The program waits until the page's script calls Module.rorozContinue().
EM_ASYNC_JS(void, roroz_wait_for_page, (), {
    await new Promise(resolve => {
        Module.rorozContinue = () => {
            Module.rorozContinue = null;
            resolve();
        };
    });
});
// The page may read when the first frame came and how many followed.
EM_JS(void, roroz_count_frame, (), {
    Module.framesPresented = (Module.framesPresented || 0) + 1;
    if (!Module.firstFrameAt) Module.firstFrameAt = performance.now();
});
// A presented frame waits for the browser's next frame, as a swap waits for
// the display: the page composites the canvas and handles its events then.
EM_ASYNC_JS(void, roroz_next_animation_frame, (), {
    await new Promise(resolve => requestAnimationFrame(resolve));
});

namespace platform {

struct Window {
    int width;
    int height;
};

struct GLContext {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle;
};

namespace {

constexpr const char* kCanvas = "#canvas";
constexpr size_t kMaxWaiting = 64;

bool keepDrawingBuffer = false;
ClockProc clockOverride = nullptr;
MessageBoxProc messageBoxHook = nullptr;
const double processStart = emscripten_get_now();
std::deque<EventKind> waitingEvents;
std::deque<Key> waitingKeys;

template <typename T>
void Queue(std::deque<T>& queue, T item) {
    if (queue.size() >= kMaxWaiting) queue.pop_front();
    queue.push_back(item);
}

// Escape and the viewer's seek keys; every other key is the page's (F for
// full screen, the browser's own shortcuts).
EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void*) {
    static const struct {
        const char* name;
        Key key;
    } kKeys[] = {{" ", Key::Space},         {"ArrowLeft", Key::Left},        {"ArrowRight", Key::Right},
                 {"PageUp", Key::PageUp},   {"PageDown", Key::PageDown},     {"Home", Key::Home}};
    if (std::strcmp(event->key, "Escape") == 0) {
        Queue(waitingEvents, EventKind::KeyEscape);
        return EM_TRUE;
    }
    for (const auto& entry : kKeys) {
        if (std::strcmp(event->key, entry.name) == 0) {
            Queue(waitingKeys, entry.key);
            Queue(waitingEvents, EventKind::Other);
            return EM_TRUE;
        }
    }
    return EM_FALSE;
}

}  // namespace

bool RegisterWindowClass(const char*) {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKeyDown);
    return true;
}

void UnregisterWindowClass() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
}

Window* CreateMainWindow(const char*, int width, int height, const PixelFormat&) {
    // The canvas's drawing buffer has the window's size; the page scales it
    // into the browser window.
    if (emscripten_set_canvas_element_size(kCanvas, width, height) != EMSCRIPTEN_RESULT_SUCCESS) {
        std::fprintf(stderr, "roroz: the page has no canvas %s\n", kCanvas);
        return nullptr;
    }
    return new Window{width, height};
}

void DestroyMainWindow(Window*) {}
void ActivateWindow(Window*) {}

void GetClientSize(Window* window, int* width, int* height) {
    *width = window ? window->width : 0;
    *height = window ? window->height : 0;
}

void MoveWindow(Window* window, int, int, int width, int height) {
    if (!window) return;
    window->width = width;
    window->height = height;
    emscripten_set_canvas_element_size(kCanvas, width, height);
}

void ShowWindow(Window*) {}

void SetWindowTitle(Window*, const char* title) { roroz_set_title(title ? title : ""); }

bool GetDesktopMode(Window*, DisplayMode* mode) {
    *mode = {roroz_screen_width(), roroz_screen_height(), 32, 60};
    return mode->width > 0 && mode->height > 0;
}

// Full screen is the page's: browsers grant it only to a click or key the
// page itself handles.
bool EnterFullscreen(Window*, const DisplayMode&) { return false; }
bool EnterDesktopFullscreen(Window*) { return false; }
void LeaveFullscreen(Window*, const DisplayMode&) {}

void ShowCursor(bool show) { roroz_set_cursor(show ? 1 : 0); }
void SetArrowCursor() { roroz_set_cursor(1); }

EventKind WaitEvent() {
    EventKind event = EventKind::Other;
    PollEvent(&event);
    return event;
}

bool PollEvent(EventKind* event) {
    if (waitingEvents.empty()) return false;
    *event = waitingEvents.front();
    waitingEvents.pop_front();
    return true;
}

bool TakeKey(Key* key) {
    if (waitingKeys.empty()) return false;
    *key = waitingKeys.front();
    waitingKeys.pop_front();
    return true;
}

void WakeEventLoop() {}

void MessageBox(Window* owner, const char* title, const char* text, BoxIcon icon) {
    if (messageBoxHook) {
        messageBoxHook(owner, title, text, icon);
        return;
    }
    std::fprintf(stderr, "roroz: %s: %s\n", title, text);
    roroz_show_box(title, text);
}

void MessageBoxFromCrash(const char* title, const char* text, BoxIcon icon) { MessageBox(nullptr, title, text, icon); }

bool WriteFully(int fd, const void* data, unsigned long size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<unsigned long>(written);
    }
    return true;
}

void SetMessageBoxHook(MessageBoxProc hook) { messageBoxHook = hook; }

GLContext* CreateGLContext(Window* window) {
    if (!window) return nullptr;
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;  // the picture is opaque, as on a screen
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.preserveDrawingBuffer = keepDrawingBuffer ? EM_TRUE : EM_FALSE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle = emscripten_webgl_create_context(kCanvas, &attributes);
    if (handle <= 0) {
        std::fprintf(stderr, "roroz: this browser gives no WebGL context\n");
        return nullptr;
    }
    emscripten_webgl_make_context_current(handle);
    return new GLContext{handle};
}

void DeleteGLContext(GLContext* context) {
    if (!context) return;
    emscripten_webgl_make_context_current(0);
    emscripten_webgl_destroy_context(context->handle);
    delete context;
}

bool HasCurrentGLContext() { return emscripten_webgl_get_current_context() > 0; }

// emscripten numbers its contexts (and every other GL object) from one
// counter that only goes up.
uint64_t CurrentGLContextSerial() {
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle = emscripten_webgl_get_current_context();
    return handle > 0 ? static_cast<uint64_t>(handle) : 0;
}

void SwapBuffers(Window*) {
    roroz_count_frame();
    roroz_next_animation_frame();
}

Thread* StartThread(const char*, ThreadProc, void*) { return nullptr; }
void JoinThread(Thread*) {}

void Sleep(uint32_t milliseconds) { emscripten_sleep(milliseconds); }

uint32_t Milliseconds() {
    if (clockOverride) return clockOverride();
    return static_cast<uint32_t>(static_cast<uint64_t>(emscripten_get_now() - processStart));
}

void SetClock(ClockProc clock) { clockOverride = clock; }

void KeepDrawingBuffer(bool keep) { keepDrawingBuffer = keep; }

void YieldToPage() { emscripten_sleep(0); }

void CountFramePresented() { roroz_count_frame(); }

void WaitForPage() { roroz_wait_for_page(); }

void PublishFloats(const char* name, const float* data, size_t count) {
    roroz_publish_floats(name, data, static_cast<int>(count));
}

void TellPageEnded(int code) { roroz_tell_ended(code); }

}  // namespace platform
