#include "actions/particle_random.h"

namespace particle_random {

namespace {
uint32_t state = 1;  // items are parsed on one thread only
}

uint32_t Next() {
    state = state * 214013u + 2531011u;
    return (state >> 16) & 0x7FFFu;
}

void Reset() { state = 1; }

}  // namespace particle_random
