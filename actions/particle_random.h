#pragma once
// The particle layouts' random numbers: one generator for the whole run,
// never seeded, so every run lays the particles out the same way. Each draw
// steps state = state * 214013 + 2531011 (mod 2^32) from a state of 1 and
// returns bits 16 to 30 of the new state (0 to 32767).

#include <cstdint>

namespace particle_random {

uint32_t Next();
// Back to the state of a fresh run (tests).
void Reset();

}  // namespace particle_random
