#pragma once
// The viewer's window by the start of its title (the title carries the
// current frame, so it changes while the scene plays), read with Xlib.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <thread>

class WindowTitles {
public:
    WindowTitles() : display_(XOpenDisplay(nullptr)) {}
    ~WindowTitles() {
        if (display_) XCloseDisplay(display_);
    }
    WindowTitles(const WindowTitles&) = delete;
    WindowTitles& operator=(const WindowTitles&) = delete;
    bool ok() const { return display_ != nullptr; }

    // The title as SDL sets it (_NET_WM_NAME, UTF-8), else WM_NAME.
    std::string Title(unsigned long window) {
        if (!display_) return {};
        const Atom names[] = {XInternAtom(display_, "_NET_WM_NAME", False), XA_WM_NAME};
        for (Atom property : names) {
            Atom type;
            int format;
            unsigned long count, after;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display_, window, property, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                                   &after, &data) == Success &&
                data) {
                std::string title(reinterpret_cast<char*>(data), count);
                XFree(data);
                if (!title.empty()) return title;
            }
        }
        return {};
    }

    // A mapped window whose title starts with `prefix`, waiting up to timeoutMs; 0 if none.
    unsigned long WaitForPrefix(const std::string& prefix, int timeoutMs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        do {
            if (unsigned long found = Find(DefaultRootWindow(display_), prefix)) return found;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (display_ && std::chrono::steady_clock::now() < end);
        return 0;
    }

    // Waits up to timeoutMs for the window's title to be `title`; the last title seen.
    std::string WaitForTitle(unsigned long window, const std::string& title, int timeoutMs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        std::string seen;
        do {
            seen = Title(window);
            if (seen == title) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < end);
        return seen;
    }

private:
    unsigned long Find(Window parent, const std::string& prefix) {
        if (!display_) return 0;
        Window root, parentOut, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display_, parent, &root, &parentOut, &children, &count)) return 0;
        unsigned long found = 0;
        for (unsigned int i = 0; i < count && !found; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display_, children[i], &attributes) && attributes.map_state == IsViewable &&
                Title(children[i]).rfind(prefix, 0) == 0)
                found = children[i];
            if (!found) found = Find(children[i], prefix);
        }
        if (children) XFree(children);
        return found;
    }

    Display* display_;
};
