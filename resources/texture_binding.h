#pragma once
// Binding a texture name to GL_TEXTURE_2D. Desktop GL makes a texture for
// any name the first time it is bound, and the demo's pictures live under
// fixed names it never generates; WebGL knows only the names it gave out,
// so there the first bind of such a name makes its texture.

#include <cstdint>

void BindTexture2D(uint32_t name);
