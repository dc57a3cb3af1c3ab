#include "actions/music_channels.h"

#include <array>
#include <mutex>

namespace music_channels {

namespace {

// Items are made and run on the render thread; the demo registers the main
// music there too. The lock only keeps tests that run several engines honest.
std::mutex lock;
std::array<uint32_t*, kSlots> table{};
int32_t next = 1;

}  // namespace

void SetMain(uint32_t* handle) {
    std::lock_guard<std::mutex> guard(lock);
    table[kMainMusic] = handle;
}

int32_t Register(uint32_t* handle) {
    std::lock_guard<std::mutex> guard(lock);
    if (next >= kSlots) return -1;
    table[static_cast<size_t>(next)] = handle;
    return next++;
}

void Unregister(int32_t index) {
    std::lock_guard<std::mutex> guard(lock);
    if (index >= 0 && index < kSlots) table[static_cast<size_t>(index)] = nullptr;
}

uint32_t* Find(int32_t index) {
    std::lock_guard<std::mutex> guard(lock);
    if (index < 0 || index >= kSlots) return nullptr;
    return table[static_cast<size_t>(index)];
}

void Reset() {
    std::lock_guard<std::mutex> guard(lock);
    table.fill(nullptr);
    next = 1;
}

}  // namespace music_channels
