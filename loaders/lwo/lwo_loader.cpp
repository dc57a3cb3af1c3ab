// The object loader's state and the walk over the top-level chunks.

#include "loaders/lwo/lwo_loader.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "scene/scene.h"
#include "system/log/debug_system.h"
#include "system/system.h"
#include "vfs/memory_file.h"

namespace {

// Object-file times are in seconds; without a System they convert at the
// engine's own rate.
constexpr float kFallbackFrameRate = 30.0f;

// Look of the surface given to faces that the file leaves without one:
// LightWave's default surface (grey 200, full diffuse).
constexpr float kDefaultGrey = 200.0f / 255.0f;
constexpr float kDefaultDiffuse = 1.0f;

// ID4 and U4 size in front of every top-level chunk.
constexpr uint64_t kChunkHeader = 8;

}  // namespace

LwoLoader::~LwoLoader() { Release(); }

void LwoLoader::Begin(MemoryFile* memoryFile, Scene* target) {
    scene = target;
    file = memoryFile;
    begin = end = cursor = nullptr;
    outOfContent = false;
    if (memoryFile && memoryFile->bytes.data()) {
        // The block may be longer than the content (data-file padding) but
        // never shorter; trust the smaller of the two.
        const size_t length = memoryFile->size < memoryFile->bytes.size() ? memoryFile->size : memoryFile->bytes.size();
        begin = memoryFile->bytes.data();
        end = begin + length;
    }
    cursor = begin;
}

void LwoLoader::Release() {
    for (char* name : tagNames) std::free(name);
    tagNames.Clear();
    tagSurfaces.Clear();
    for (ClipRef* clip : clips) delete clip;
    clips.Clear();
    for (char* name : imageNames) std::free(name);
    imageNames.Clear();
    for (Envelope* envelope : envelopes) delete envelope;
    envelopes.Clear();
    currentLayer = nullptr;
    currentObject = nullptr;
    currentSurface = nullptr;
}

float LwoLoader::FrameRate() const {
    if (scene && scene->system) return scene->system->frameRate;
    return kFallbackFrameRate;
}

void LwoLoader::Log([[maybe_unused]] int level, [[maybe_unused]] const char* format, ...) const {
#ifdef ROROZ_DEBUG_LOG
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    debugSystem.Write(level, text);
#endif
}

bool LwoLoader::Load(MemoryFile* memoryFile, Scene* target) {
    if (!memoryFile) {
        Log(2, "LWOLDR(Load) - File doesn't exist or software error!");
        return false;
    }
    if (!target) {
        Log(2, "LWOLDR(Load) - Scene not allocated, possibly caused by software error");
        return false;
    }
    Release();
    Begin(memoryFile, target);
    const char* name = file->name.c_str();
    Log(1, "LWOLDR(Load) - Loading \"%s\"...", name);

    uint32_t id = 0;
    ReadID4(&id);
    if (outOfContent || id != LwoId("FORM")) {
        Log(2, "LWOLDR(Load) - File %s is no valid Lightwave Object(LWO)!", name);
        return false;
    }
    ReadU4(&formSize);
    ReadID4(&id);
    if (outOfContent || id != LwoId("LWO2")) {
        Log(2, "LWOLDR(Load) - Version of file %s is not supported by this loader!", name);
        return false;
    }

    const uint32_t firstObject = scene->objectCount();
    bool failed = false;
    uint64_t position = 4;  // bytes of the form body walked (the form type)
    while (position < formSize) {
        // Less than a chunk header left, in the form and in the file: the
        // pad byte after an odd-sized last chunk, which the FORM size may
        // count whether or not it was written, or a FORM size a few bytes
        // too large. The object ends with its last whole chunk. A form that
        // promises a chunk more than the file holds still fails below.
        if (formSize - position < kChunkHeader && Remaining() < kChunkHeader) break;
        const uint8_t* chunk = cursor;
        uint32_t size = 0;
        ReadID4(&id);
        ReadU4(&size);
        position += kChunkHeader;
        if (outOfContent || size > Remaining()) {
            outOfContent = true;
            failed = true;
            break;
        }
        int64_t result = 0;
        switch (id) {
            case LwoId("TAGS"): result = ReadTAGS(size); break;
            case LwoId("LAYR"): result = ReadLAYR(size); break;
            case LwoId("PNTS"): result = ReadPNTS(size); break;
            case LwoId("POLS"): result = ReadPOLS(size); break;
            case LwoId("PTAG"): result = ReadPTAG(size); break;
            case LwoId("VMAP"): result = ReadVMAP(size); break;
            case LwoId("VMAD"): result = ReadVMAD(size); break;
            case LwoId("CLIP"): result = ReadCLIP(size); break;
            case LwoId("ENVL"): result = ReadENVL(size); break;
            case LwoId("SURF"): result = ReadSURF(size); break;
            default: break;  // BBOX and everything unknown
        }
        position += size;
        Seek(chunk, kChunkHeader + size);
        if (result == -1 || outOfContent) {
            failed = true;
            break;
        }
    }
    if (failed) Log(2, "LWOLDR(Load) - LWO wasn't successfully loaded due to error in subroutines");

    AssignDefaultSurfaces(firstObject);
    Release();
    return !failed;
}

void LwoLoader::AssignDefaultSurfaces(uint32_t firstObject) {
    Surface* fallback = nullptr;
    for (uint32_t i = firstObject; i < scene->objectCount(); ++i) {
        for (Face& face : scene->objects[i]->faces) {
            if (face.surface) continue;
            if (!fallback) {
                fallback = scene->AddSurface();
                fallback->color[0] = fallback->color[1] = fallback->color[2] = kDefaultGrey;
                fallback->diffuse = kDefaultDiffuse;
            }
            face.surface = fallback;
        }
    }
}
