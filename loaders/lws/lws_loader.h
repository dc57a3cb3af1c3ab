#pragma once
// Reader of LightWave scene files (.LWS, text) into a Scene. It walks the
// file line by line; the first word of a line selects a handler from the
// keyword table (lws_loader.cpp), every other line is ignored. Items come
// from lws_items.cpp, motion channels from lws_motions.cpp, point-cache
// records from lws_plugins.cpp and the final pass that turns item numbers
// into pointers from lws_resolve.cpp. A reader lives for one Load call.
//
// Safety: every read stays inside the memory file's content, whether or not
// zero bytes follow it. Lines are cut at 255 characters, the first word at
// 63; names are read with bounded scans into 256-byte buffers and point
// cache names cut at 95 characters. Parent chains that come back to an item
// are cut where they close, so every chain ends.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "anim/envelope.h"

class FileSystem;
class System;
struct Camera;
struct Light;
struct MemoryFile;
struct Scene;
struct SceneObject;

class LwsLoader {
public:
    // "LWSC", line end, the one-digit version, line end.
    static constexpr uint32_t kHeaderSize = 9;
    // Fixed text buffers (bytes, terminating NUL included).
    static constexpr uint32_t kLineBuffer = 256;
    static constexpr uint32_t kWordBuffer = 64;
    static constexpr uint32_t kNameBuffer = 256;
    // A key count above this is treated like an envelope that cannot be
    // allocated (the load fails), rather than asking for gigabytes.
    static constexpr int32_t kMaxKeyCount = 1 << 20;

    using Handler = bool (LwsLoader::*)(const char* line);
    struct Keyword {
        const char* word;
        Handler handler;  // none: accepted without effect
    };
    // The keyword table in the order of comparison.
    static const Keyword kKeywords[];
    static const size_t kKeywordCount;

    LwsLoader() = default;
    ~LwsLoader();
    LwsLoader(const LwsLoader&) = delete;
    LwsLoader& operator=(const LwsLoader&) = delete;

    // Reads the scene file `name` into `scene`, which must be attached to a
    // System. False when it is not, when the file is missing or not "LWSC",
    // or when a handler fails; items created before a failure stay in the
    // scene, and their item references keep their numbers (no pointers).
    bool Load(FileSystem* fileSystem, const char* name, Scene* scene);

    // Whether some reader on this thread is reading `file` right now: an
    // item that would load a scene file already being read (its own, or one
    // further out) would load it again inside itself, for ever.
    static bool IsReading(const MemoryFile* file);

    // The keyword dispatcher; false ends the load with failure.
    bool ParseLine(const char* line);
    // Copies the line that starts at linePos into `line` (kLineBuffer
    // bytes, cut at 255 characters) and moves past its CR LF. False when no
    // CR LF pair is left before the end of the content.
    bool NextLine(char* line);
    // The n-th line (from 0) after the current one, without moving linePos.
    // False, leaving `line` empty, when the file has no such line.
    bool PeekLine(uint32_t n, char* line) const;
    // After the last line: parents and morph targets by number become
    // pointers; parent loops are cut.
    void Resolve();

    // Scene settings (lws_loader.cpp).
    bool PreviewFirstFrame(const char* line);
    bool PreviewLastFrame(const char* line);
    bool FramesPerSecond(const char* line);
    bool AmbientColor(const char* line);
    bool AmbientIntensity(const char* line);

    // Items (lws_items.cpp).
    bool LoadObjectLayer(const char* line);
    bool AddNullObject(const char* line);
    bool AddLight(const char* line);
    bool LightName(const char* line);
    bool LightColor(const char* line);
    bool LightIntensity(const char* line);
    bool LightType(const char* line);
    bool LightRange(const char* line);
    bool LightFalloffType(const char* line);
    bool AddCamera(const char* line);
    bool CameraName(const char* line);
    bool UnseenByCamera(const char* line);
    bool ShadowOptions(const char* line);
    bool PivotPosition(const char* line);
    bool MorphTarget(const char* line);
    bool ParentItem(const char* line);
    bool TargetObject(const char* line);
    bool TargetItem(const char* line);

    // Motions (lws_motions.cpp).
    bool Channel(const char* line);
    bool MorphAmount(const char* line);
    bool OpenBlock(const char* line);  // "{"
    bool ReadNumKeys(const char* line);
    bool Key(const char* line);
    bool Oscillator(const char* line);  // "LW_Oscillator", quotes included

    // Point caches (lws_plugins.cpp).
    bool Plugin(const char* line);
    bool MdFlag(const char* line);
    bool FileName(const char* line);

    // Reader state.
    const uint8_t* text = nullptr;  // content after the header
    uint32_t textSize = 0;
    Scene* scene = nullptr;
    System* system = nullptr;
    FileSystem* fileSystem = nullptr;
    MemoryFile* file = nullptr;
    bool expectKeyCount = false;  // the next line is the key count of a new envelope
    char word[kWordBuffer] = {};  // first word of the current line
    SceneObject* currentObject = nullptr;
    Camera* currentCamera = nullptr;
    Light* currentLight = nullptr;
    Envelope* currentEnvelope = nullptr;
    int32_t objectCounter = 0;
    int32_t cameraCounter = 0;
    int32_t lightCounter = 0;
    int32_t currentKind = 0;  // ItemKind of the item motion and parent lines apply to
    int32_t currentChannel = 0;
    int32_t keyIndex = 0;
    uint32_t linePos = 0;

    // Envelopes read for a channel no item has (no item of the current kind
    // yet, or a channel number outside its slots). Their keys are read as
    // usual; they are freed with the reader.
    std::vector<std::unique_ptr<Envelope>> strayEnvelopes;

private:
    // The channel slot (currentKind, currentChannel) of the current item, or
    // none. `badKind` is set when currentKind is no item kind at all.
    std::unique_ptr<Envelope>* ChannelSlot(bool* badKind) const;
    SceneObject* MakeClone(SceneObject* layer);
    // Points the current camera at the object with that id, if it is one.
    void AimCamera(int32_t objectId);
    // Cuts every parent chain that comes back to an item it passed.
    void CutParentLoops();
    // One debug log line (only when the engine's debug log is open).
    void Log(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    const char* SceneName() const;

    const char* requestedName = nullptr;
};
