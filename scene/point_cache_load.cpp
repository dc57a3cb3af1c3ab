// Reading an object's MDD point cache: big-endian counts, sample times and
// the positions of every point of every sample.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "scene/scene_object.h"
#include "vfs/file_system.h"
#include "vfs/memory_file.h"

namespace {

uint32_t BigEndian32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           static_cast<uint32_t>(p[3]);
}

float BigEndianFloat(const uint8_t* p) {
    const uint32_t bits = BigEndian32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The frame step in whole engine frames from the second sample's time, or
// 0 when it is not a usable step (zero, negative, NaN, beyond int range).
int32_t FramesPerSample(float secondTime) {
    const float frames = secondTime * 30.0f;  // the cache's own frame rate, not the scene's
    if (!(frames >= 1.0f) || frames >= 2147483520.0f) return 0;
    return static_cast<int32_t>(frames);
}

}  // namespace

bool SceneObject::LoadMDD(FileSystem* fileSystem) {
    if (!mdd) return false;
    // A cache that cannot be played leaves the object as a plain object:
    // undeformed, drawn with its own matrix.
    auto refuse = [this] {
        mdd.reset();
        return false;
    };
    mdd->fileName[sizeof mdd->fileName - 1] = '\0';
    MemoryFile* file = fileSystem ? fileSystem->Open(mdd->fileName) : nullptr;
    if (!file || !file->present || file->bytes.data() == nullptr) return refuse();
    const uint64_t size = file->bytes.size() < file->size ? file->bytes.size() : file->size;
    const uint8_t* bytes = file->bytes.data();
    if (size < 16) return refuse();

    const uint64_t sampleCount = BigEndian32(bytes);
    const uint64_t pointCount = BigEndian32(bytes + 4);
    if (sampleCount < 2) return refuse();
    const uint64_t positionsAt = 8 + 4 * sampleCount;
    const uint64_t values = sampleCount * pointCount * 3;  // below 2^66 / 2^32: no overflow in 64 bits
    if (positionsAt > size || values > (size - positionsAt) / 4 || values > INT32_MAX) return refuse();

    const int32_t step = FramesPerSample(BigEndianFloat(bytes + 12));
    const int64_t length = static_cast<int64_t>(sampleCount - 1) * step;
    if (step == 0 || length > INT32_MAX) return refuse();

    mdd->framesPerSample = step;
    mdd->lengthFrames = static_cast<int32_t>(length);
    mdd->sampleCount = static_cast<int32_t>(sampleCount);
    mdd->pointCount = static_cast<int32_t>(pointCount);
    mdd->samples.resize(static_cast<size_t>(values));
    const uint8_t* p = bytes + positionsAt;
    for (float& value : mdd->samples) {
        value = BigEndianFloat(p);
        p += 4;
    }
    flags |= Animated;
    return true;
}
