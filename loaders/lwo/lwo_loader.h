#pragma once
// Reader of LightWave object files (LWO2, big-endian IFF) into a Scene: one
// SceneObject per layer, one Surface per tag, and the envelopes, clips and
// image layers the surfaces use. A loader lives for one Load call.
//
// Safety: the file's sizes are trusted for the layout, but no read ever
// leaves the memory file's content. A read that would is not performed (the
// value reads as zero), `outOfContent` is set, and Load ends with false
// after the chunk in which it happened. A top-level chunk or a sub-chunk
// whose stated size runs past the content ends the load the same way. A
// FORM size that runs fewer than 8 bytes (less than a chunk header) past the
// last whole chunk, as one that counts a pad byte does, ends the walk there
// as a success.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "anim/vec3.h"
#include "resources/grow_array.h"
#include "anim/envelope.h"

struct MemoryFile;
struct Scene;
struct SceneObject;
struct Surface;
struct TextureLayer;

// A still image clip of the file, by its clip index.
struct ClipRef {
    uint32_t clipIndex = 0;
    const char* imageName = nullptr;  // one of the loader's imageNames; not owned
};

// Identifiers compared as the big-endian 32-bit value of their characters.
constexpr uint32_t LwoId(const char (&text)[5]) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>(text[3]));
}

class LwoLoader {
public:
    // Fixed text buffers (bytes, terminating NUL included).
    static constexpr uint32_t kNameBuffer = 256;         // tags, layer, map, clip, ordinal, source surface
    static constexpr uint32_t kSurfaceNameBuffer = 264;  // SURF name
    static constexpr uint32_t kServerNameBuffer = 64;    // envelope modifier server and channel name

    LwoLoader() = default;
    ~LwoLoader();
    LwoLoader(const LwoLoader&) = delete;
    LwoLoader& operator=(const LwoLoader&) = delete;

    // Reads the whole file into the scene. False when an argument is missing,
    // the file is not LWO2, a chunk reader failed or the file's sizes run past
    // its content; records created before a failure stay in the scene. Every
    // face of the layers read gets a surface (a shared default one when the
    // file assigns none).
    bool Load(MemoryFile* file, Scene* scene);

    // Points the reader at the start of the file's content (first step of
    // Load; lets the primitive readers be used on their own).
    void Begin(MemoryFile* file, Scene* scene);
    // Frees the loader's own lists (not the scene's records).
    void Release();

    // Primitive readers: each reads at `cursor`, advances it and returns the
    // bytes consumed. Multi-byte values are big-endian.
    uint32_t ReadBytes(void* out, uint32_t n);
    uint32_t ReadU2(uint16_t* out, uint32_t n = 1);
    uint32_t ReadU4(uint32_t* out, uint32_t n = 1);
    uint32_t ReadF4(float* out);
    uint32_t ReadVEC12(Vec3* out);
    uint32_t ReadID4(uint32_t* id);
    uint32_t ReadVX(uint32_t* index);
    // A NUL-terminated string plus its pad byte to an even count. At most
    // bufferSize - 1 characters are kept in `buffer` (cut, always
    // terminated); a null buffer skips the string. A string without a NUL
    // before the end of the content stops there and counts as a read past it.
    uint32_t ReadS0(char* buffer, uint32_t bufferSize);

    // Top-level chunk readers: called with the chunk's size and the cursor at
    // its first data byte; the bytes consumed, or -1 to end the load. The
    // geometry readers (PNTS to VMAD) skip their chunk while no layer has
    // been read.
    int64_t ReadTAGS(uint32_t size);
    int64_t ReadLAYR(uint32_t size);
    int64_t ReadPNTS(uint32_t size);
    int64_t ReadPOLS(uint32_t size);
    int64_t ReadPTAG(uint32_t size);
    int64_t ReadMapHeader(const char* complaint);
    int64_t ReadVMAP(uint32_t size);
    int64_t ReadVMAD(uint32_t size);
    int64_t ReadCLIP(uint32_t size);
    int64_t ReadENVL(uint32_t size);
    int64_t ReadSURF(uint32_t size);

    // Readers of SURF's nested blocks, over a sub-chunk body of `size` bytes.
    void ReadBLOK(uint32_t size);
    void ReadHEAD(uint32_t size);
    void ReadTMAP(uint32_t size);
    void ReadOscillator(Envelope* envelope);

    // Records a still clip (path removed) and registers its image name.
    void AddClip(uint32_t clipIndex, const char* stillName);
    // The envelope with that file index, else the file's first one, else none.
    Envelope* FindEnvelope(uint32_t index) const;
    // A copy with its own keys and oscillator list (same oscillators) and
    // fileIndex 0; none for none.
    static std::unique_ptr<Envelope> CopyEnvelope(const Envelope* envelope);

    // Engine frames per second used for the file's times: the System's
    // frame rate, or 30 when the scene has no System.
    float FrameRate() const;

    uint32_t tagCount() const { return tagNames.count(); }
    uint32_t tagSurfaceCount() const { return tagSurfaces.count(); }
    uint32_t imageNameCount() const { return imageNames.count(); }
    uint32_t clipCount() const { return clips.count(); }
    uint32_t envelopeCount() const { return envelopes.count(); }
    // Bytes of content left after the cursor.
    size_t Remaining() const { return static_cast<size_t>(end - cursor); }

    Scene* scene = nullptr;
    MemoryFile* file = nullptr;
    const uint8_t* cursor = nullptr;
    uint32_t formSize = 0;
    GrowArray<char> tagNames;        // owned copies, file order
    GrowArray<Surface> tagSurfaces;  // the scene's surfaces, one per tag
    GrowArray<char> imageNames;      // owned copies, path removed
    GrowArray<ClipRef> clips;        // owned records
    GrowArray<Envelope> envelopes;   // owned, file order
    TextureLayer* currentLayer = nullptr;
    SceneObject* currentObject = nullptr;
    Surface* currentSurface = nullptr;

    // Bounds of the content and the sticky "a read ran past it" flag.
    const uint8_t* begin = nullptr;
    const uint8_t* end = nullptr;
    bool outOfContent = false;

private:
    // Moves the cursor to `target` if it lies within the content; else marks
    // the read past the content and leaves the cursor at the end.
    void Seek(const uint8_t* base, uint64_t offset);
    // Checks that `n` bytes are readable; marks the failure when not.
    bool Need(uint64_t n);
    // Reads the values an ignored sub-chunk holds, by a small format of
    // field kinds, so that ignored fields obey the same bounds as used ones.
    void ReadIgnored(const char* format, uint32_t size);
    // Envelope index -> the owned copy for a parameter (none for index 0).
    std::unique_ptr<Envelope> EnvelopeFor(uint32_t index) const;
    void ReadVectorParameter(Vec3* value, std::array<std::unique_ptr<Envelope>, 3>* envelopes);
    void ReadLevel(float* value, std::unique_ptr<Envelope>* envelope);
    void AssignDefaultSurfaces(uint32_t firstObject);
    template <typename Handler>
    void WalkSubChunks(uint32_t bodySize, uint32_t consumed, bool skipShortTail, Handler&& handle);
    // A debug log line (only in builds with the debug log).
    void Log(int level, const char* format, ...) const __attribute__((format(printf, 3, 4)));
};
