#include "render/render_backend.h"

#include "render/fixed_backend.h"
#include "render/shader_backend.h"

RenderBackend& BackendFor(RenderPath path) {
    if (path == RenderPath::FixedFunction) return FixedFunctionBackend();
    // Never destroyed: it holds the state it tracks from frame to frame, as a
    // GL context does, and scenes that outlive main may still delete lists.
    static ShaderBackend& shader = *new ShaderBackend;
    return shader;
}

RenderBackend& Backend() { return BackendFor(ActiveRenderPath()); }
