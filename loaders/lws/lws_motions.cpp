// Scene file motions: channel envelopes with their keys, and LW_Oscillator
// modifiers on them.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "loaders/lws/lws_fields.h"
#include "loaders/lws/lws_loader.h"
#include "scene/scene.h"
#include "system/system.h"

namespace {

// The fields of the most recent Key line. They outlive the line, the reader
// and the scene: a Key line that stops early reuses the values of the Key
// line read before it, by whichever reader, for the whole run (render
// thread only).
struct KeyFields {
    float value = 0.0f;
    float time = 0.0f;  // seconds
    int32_t spanType = 0;
    float parameters[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
};
KeyFields lastKey;

// LightWave's span types, by number, as the engine's interpolations.
int32_t ShapeOfSpan(int32_t spanType) {
    switch (spanType & 0xFF) {
        case 0: return Tcb;
        case 1: return Hermite;
        case 2: return Bezier1D;
        case 3: return Linear;
        case 4: return Stepped;
        case 5: return Bezier2D;
        default: return InterpolationNone;
    }
}

// Oscillator periods divide by a parameter of the file; a zero gives the
// IEEE infinity (or NaN), which the envelope evaluation has to live with.
static_assert(std::numeric_limits<float>::is_iec559);

constexpr int kOscillatorLines = 8;

}  // namespace

std::unique_ptr<Envelope>* LwsLoader::ChannelSlot(bool* badKind) const {
    *badKind = false;
    // Channel numbers outside an item's slots, and items not there yet, give none.
    auto slotOf = [this](auto* item) -> std::unique_ptr<Envelope>* {
        if (item == nullptr || currentChannel < 0) return nullptr;
        const auto slot = static_cast<size_t>(currentChannel);
        return slot < item->channels.size() ? &item->channels[slot] : nullptr;
    };
    switch (currentKind) {
        case ObjectItem: return slotOf(currentObject);
        case CameraItem: return slotOf(currentCamera);
        case LightItem: return slotOf(currentLight);
        default:
            *badKind = true;
            return nullptr;
    }
}

bool LwsLoader::Channel(const char* line) {
    IntAfterWord(line, currentChannel);
    return true;
}

bool LwsLoader::MorphAmount(const char*) {
    currentChannel = MorphAmountChannel;
    return true;
}

bool LwsLoader::OpenBlock(const char* line) {
    char kind[kWordBuffer] = {};
    std::sscanf(line, "%*s %63s", kind);
    if (std::strcmp(kind, "Envelope") == 0) expectKeyCount = true;
    return true;
}

bool LwsLoader::ReadNumKeys(const char* line) {
    int32_t count = 0;
    LineFields(line).Int(count);
    if (count < 0 || count > kMaxKeyCount) {
        Log("LWSLDR(ReadNumKeys) - \"%s\": Not enough memory available!", SceneName());
        return false;
    }
    bool badKind = false;
    std::unique_ptr<Envelope>* slot = ChannelSlot(&badKind);
    if (badKind) {
        Log("LWSLDR(ReadNumKeys) - \"%s\":Error in Objecttype", SceneName());
        return false;
    }
    auto envelope = std::make_unique<Envelope>();
    envelope->keys.resize(static_cast<size_t>(count));
    keyIndex = 0;
    currentEnvelope = envelope.get();
    // A block for a channel that no item has is read all the same, then dropped.
    if (slot != nullptr)
        *slot = std::move(envelope);
    else
        strayEnvelopes.push_back(std::move(envelope));
    return true;
}

bool LwsLoader::Key(const char* line) {
    // The values are taken before looking for room: a Key line beyond the
    // key count is not stored, but later short lines still reuse it.
    LineFields fields(line);
    fields.Skip();
    fields.Float(lastKey.value);
    fields.Float(lastKey.time);
    fields.Int(lastKey.spanType);
    for (float& parameter : lastKey.parameters) fields.Float(parameter);
    if (currentEnvelope == nullptr || keyIndex < 0 || keyIndex >= currentEnvelope->keyCount()) return true;

    EnvelopeKey& key = currentEnvelope->keys[static_cast<size_t>(keyIndex)];
    key.time = lastKey.time * scene->framesPerSecond;  // seconds to frames at the scene's rate
    key.tension = lastKey.parameters[0];
    key.continuity = lastKey.parameters[1];
    key.bias = lastKey.parameters[2];
    key.inTangent = lastKey.parameters[3];
    key.outTangent = lastKey.parameters[4];
    key.value = lastKey.value;
    key.shape = ShapeOfSpan(lastKey.spanType);
    ++keyIndex;
    return true;
}

bool LwsLoader::Oscillator(const char*) {
    // The eight parameter lines stay where they are and are read again as
    // ordinary lines afterwards; being numbers, they match no keyword.
    float parameters[kOscillatorLines] = {};
    char parameterLine[kLineBuffer];
    for (int i = 0; i < kOscillatorLines; ++i) {
        if (PeekLine(static_cast<uint32_t>(i), parameterLine)) std::sscanf(parameterLine, "%f", &parameters[i]);
    }
    // Oscillator times use the engine's rate, not the scene's.
    const float rate = system->frameRate;
    ::Oscillator* oscillator = scene->AddOscillator();
    oscillator->period = rate / parameters[1];
    oscillator->amplitude = parameters[2];
    oscillator->startFrame = parameters[6] * rate;
    oscillator->endFrame = parameters[7] * rate;

    bool badKind = false;
    std::unique_ptr<Envelope>* slot = ChannelSlot(&badKind);
    if (slot != nullptr && *slot != nullptr) (*slot)->oscillators.push_back(oscillator);
    return true;
}
