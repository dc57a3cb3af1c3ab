#pragma once
// The fixed-function back end: every call goes to OpenGL 1.1 as it is
// (immediate mode, display lists, glLight, glMaterial).

#include "render/render_backend.h"

// The one instance, never destroyed (scenes that outlive main may still
// delete their lists).
RenderBackend& FixedFunctionBackend();
