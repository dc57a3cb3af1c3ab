#pragma once
// A Rocket sync editor's document (.rocket) written from tracks, as the
// editor saves it: root `sync rows="N"`, its `tracks`, each `track` with
// its `key` elements in row order.

#include <cstdint>
#include <vector>

#include "sync/track.h"

namespace content {

// Values are written in the shortest form that reads back to the same float.
std::vector<uint8_t> WriteRocketDocument(uint32_t rows, const std::vector<synctrack::Track>& tracks);

}  // namespace content
