#include "render/render_backend.h"

#include "render/fixed_backend.h"
#include "render/shader_backend.h"

RenderBackend& BackendFor(RenderPath path) {
    // Both live as long as the program and are never destroyed: the shader
    // one holds the state it tracks from frame to frame, as a GL context
    // does, and scenes that outlive main may still delete their lists.
    static FixedBackend& fixed = *new FixedBackend;
    static ShaderBackend& shader = *new ShaderBackend;
    if (path == RenderPath::Shader) return shader;
    return fixed;
}

RenderBackend& Backend() { return BackendFor(ActiveRenderPath()); }
