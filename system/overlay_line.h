#pragma once
// The line an overlay print draws: its text formatted and its place in GL
// window pixels, shared by the GL 1.1 drawing and the WebGL one (which
// also share OverlayFont::Create, in overlay_line.cpp).

#include <cstdarg>

class System;

struct OverlayLine {
    char text[256];
    int length;  // characters of text drawn
    int left;    // window column of the first cell
    int bottom;  // window row of the text's lowest pixel row
    int width;   // the window's size
    int height;
};

// Formats the text and places it with its top-left corner at client pixel
// x, y. False when there is nothing to draw: no system, an empty text, a
// window without size or a position far off any window.
bool PrepareOverlayLine(const System* system, float x, float y, const char* format, va_list args,
                        OverlayLine* line);
