#pragma once
// An animation channel that holds one value at every time.

#include <memory>

#include "anim/envelope.h"

inline std::unique_ptr<Envelope> Constant(float value) {
    auto envelope = std::make_unique<Envelope>();
    EnvelopeKey key;
    key.value = value;
    key.shape = Linear;
    envelope->keys.push_back(key);
    return envelope;
}
