#pragma once
// What only a web page offers the engine beside the window system boundary
// (platform.h): the page's turn between frames, the drawing buffer kept for
// reading back, and values handed to the page's script. Implemented in
// platform_web.cpp.

#include <cstddef>

namespace platform {

// Asked before the GL context is made: the canvas keeps its last presented
// frame for the page to read (WebGL's preserveDrawingBuffer), as a
// recording on a fixed frame time needs.
void KeepDrawingBuffer(bool keep);

// Gives the page its turn (its events, its compositing of the canvas) and
// returns as soon as the browser lets the program go on.
void YieldToPage();

// Counts a frame presented without a swap (on a fixed frame time) where the
// page counts the swaps: Module.framesPresented, Module.firstFrameAt.
void CountFramePresented();

// Waits, the page having every turn, until the page's script calls
// Module.rorozContinue() (which exists only while the program waits).
void WaitForPage();

// Hands `count` floats to the page's script as Module[name], a
// Float32Array copy.
void PublishFloats(const char* name, const float* data, size_t count);

// Tells the page's script the program has ended, with its exit code.
void TellPageEnded(int code);

}  // namespace platform
