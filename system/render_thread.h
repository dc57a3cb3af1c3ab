#pragma once
// The render thread: GL context, optional full screen, the fixed GL state,
// then the demo's main routine under the crash guard, then teardown.

// Thread procedure; `flags` is the address of RunFlags. 0, or 1 when no GL
// context could be made.
int RenderThread(void* flags);
