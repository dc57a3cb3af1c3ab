#pragma once
// Which of the two renderers draws: the fixed-function one (OpenGL 1.1, the
// default) or the shader one (GLSL ES 1.00 programs and vertex buffers, what
// WebGL 1 offers). Both draw the same pictures; the choice is made once per
// run, before anything is drawn.

#include <optional>
#include <string_view>

enum class RenderPath { FixedFunction, Shader };

// "fixed" or "shader"; nothing for any other word.
std::optional<RenderPath> ParseRenderPath(std::string_view word);

// The path in use: the one UseRenderPath chose, else the one the environment
// variable ROROZ_RENDERER names (an unknown value says so once on standard
// error and keeps the fixed-function path), else the fixed-function path.
RenderPath ActiveRenderPath();

// Chooses the path for what is drawn from now on. Objects keep the draw
// lists of the path that first drew them: switch before a scene is drawn.
void UseRenderPath(RenderPath path);
