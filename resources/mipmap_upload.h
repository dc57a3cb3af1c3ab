#pragma once
// A picture's mipmap chain into the bound GL_TEXTURE_2D with OpenGL ES 2
// calls only: the levels come from BuildMipmapLevels, not GLU, and three
// channels are swapped here, not by a BGR format.

#include "resources/mipmap_levels.h"

// Three channels come in blue, green, red order and go up as GL_RGB; four go
// up as they are, GL_RGBA. Returns level 0's size, {0, 0} (after a line in
// the debug log) when the levels could not be built.
MipmapSize UploadMipmaps(const MipmapSource& source);
