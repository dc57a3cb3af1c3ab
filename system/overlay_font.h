#pragma once
// Text drawn into the window with a small bitmap font of our own, for the
// engine's FPS display.

class System;

class OverlayFont {
public:
    // Remembers the system it draws into. The face name is accepted for the
    // callers' sake; there is one built-in face.
    void Create(System* system, const char* faceName);
    // Draws one line of printf-formatted text (at most 255 characters) with
    // its top-left corner at client pixel x, y: white on black. Render thread,
    // GL context current. Leaves the GL state as it found it.
    void Print(float x, float y, const char* format, ...) __attribute__((format(printf, 4, 5)));

    System* system = nullptr;
};
