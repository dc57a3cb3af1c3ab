/*
 * Allocates a picture whose zeroed bytes are black.
 */
#include "resources/picture.h"

#include <new>

std::unique_ptr<Picture> Picture::Black(int32_t width, int32_t height) {
    auto picture = std::make_unique<Picture>();
    picture->width = width;
    picture->height = height;
    // Rounds the row up to a multiple of 4: width 5 gives 15 + 3 = 18, masked to 16.
    picture->pitch = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    try {
        picture->bytes.resize(static_cast<size_t>(picture->pitch) * static_cast<size_t>(height));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return picture;
}
