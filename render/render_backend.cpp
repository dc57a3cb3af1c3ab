#include "render/render_backend.h"

#ifndef __EMSCRIPTEN__
#include "render/fixed_backend.h"
#endif
#include "render/shader_backend.h"

RenderBackend& BackendFor(RenderPath path) {
#ifndef __EMSCRIPTEN__  // WebGL has no fixed-function pipeline
    if (path == RenderPath::FixedFunction) return FixedFunctionBackend();
#else
    (void)path;
#endif
    // Never destroyed: it holds the state it tracks from frame to frame, as a
    // GL context does, and scenes that outlive main may still delete lists.
    static ShaderBackend& shader = *new ShaderBackend;
    return shader;
}

RenderBackend& Backend() { return BackendFor(ActiveRenderPath()); }
