#pragma once
// The crash box from a helper process. A thread that crashed inside the
// allocator leaves an arena locked, and fork() (which SDL's X11 message box
// uses) waits for every arena: no thread of the crashed process can show a
// box then. So a small process is forked at start-up, before any other
// thread exists, and waits on a pipe; the crashed thread writes the box to it
// and reads the answer, with nothing but write(2) and read(2).

namespace platform {

// Starts the helper once; false when it cannot (boxes then come from the
// main thread).
bool StartCrashBoxProcess();
// Shows the box through the helper and returns when it is answered; false
// when there is no helper or it is gone.
bool CrashBoxThroughProcess(const char* title, const char* text, bool error);
// Ends the helper (it also ends by itself when this process ends).
void StopCrashBoxProcess();

}  // namespace platform
