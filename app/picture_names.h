#pragma once
// The GL texture names the demo's six pictures are uploaded and bound under:
// slot i of `pictures` under kFirstPictureName + i. They are the names the
// texture cache keeps free of scene textures.

#include <cstdint>

#include "app/demo_files.h"
#include "resources/texture_cache.h"

namespace demo {

inline constexpr uint32_t kFirstPictureName = TextureCache::FirstReservedName;
static_assert(kFirstPictureName + kPictureCount - 1 == TextureCache::LastReservedName,
              "the texture cache keeps exactly the pictures' names free");

constexpr uint32_t PictureName(PictureSlot slot) { return kFirstPictureName + static_cast<uint32_t>(slot); }

}  // namespace demo
