/*
 * Keeps one process-wide choice of renderer in a function-local optional. The first query without
 * a choice reads the environment and stores the answer, so later changes of the variable have no
 * effect, while an explicit choice replaces whatever is stored.
 */
#include "render/render_path.h"

#include <cstdio>
#include <cstdlib>

namespace {

RenderPath FromEnvironment() {
#ifdef __EMSCRIPTEN__
    return RenderPath::Shader;  // WebGL draws with shaders only
#else
    const char* value = std::getenv("ROROZ_RENDERER");
    // Set but empty counts as unset, without the warning.
    if (!value || *value == '\0') return RenderPath::FixedFunction;
    if (const std::optional<RenderPath> path = ParseRenderPath(value)) return *path;
    std::fprintf(stderr, "ROROZ_RENDERER=%s is neither fixed nor shader: drawing with the fixed-function path\n",
                 value);
    return RenderPath::FixedFunction;
#endif
}

std::optional<RenderPath>& Chosen() {
    static std::optional<RenderPath> chosen;
    return chosen;
}

}  // namespace

std::optional<RenderPath> ParseRenderPath(std::string_view word) {
    // The match is exact: "Shader" or "fixed " gives nothing.
    if (word == "fixed") return RenderPath::FixedFunction;
    if (word == "shader") return RenderPath::Shader;
    return std::nullopt;
}

RenderPath ActiveRenderPath() {
    std::optional<RenderPath>& chosen = Chosen();
    if (!chosen) chosen = FromEnvironment();
    return *chosen;
}

void UseRenderPath(RenderPath path) { Chosen() = path; }
