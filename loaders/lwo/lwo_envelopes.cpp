// Clips (image names for the texture cache) and envelopes of object files.

#include <cstring>

#include "loaders/lwo/lwo_internal.h"
#include "scene/scene.h"
#include "system/system.h"
#include "vfs/memory_file.h"

namespace {

constexpr uint32_t kKeyBytes = 8;  // F4 time, F4 value, whatever the size field says
constexpr int kOscillatorValues = 8;

// The text after the last drive or directory separator.
const char* WithoutPath(const char* name) {
    // The result points into the given name, nothing is copied. "C:images/wood.tga" gives
    // "wood.tga", a name without separators comes back whole, and one ending in a separator gives
    // an empty text.
    const char* base = name;
    for (const char* p = name; *p; ++p)
        if (*p == ':' || *p == '/' || *p == '\\') base = p + 1;
    return base;
}

}  // namespace

// Only a STIL subchunk leads to a clip; the other kinds are read past. The name is held back until
// the walk is over, so with several STIL subchunks the last one counts.
int64_t LwoLoader::ReadCLIP(uint32_t size) {
    uint32_t clipIndex = 0;
    const uint32_t consumed = ReadU4(&clipIndex);
    char still[kNameBuffer] = {};
    bool isStill = false;
    WalkSubChunks(size, consumed, true, [&](uint32_t id, uint32_t length) -> uint32_t {
        switch (id) {
            case LwoId("STIL"):
                ReadS0(still, sizeof still);
                isStill = true;
                break;
            case LwoId("ISEQ"): ReadIgnored("bbuuss", length); break;
            case LwoId("ANIM"): ReadIgnored("ss", length); break;
            case LwoId("XREF"): ReadIgnored("ls", length); break;
            case LwoId("ALPH"): ReadIgnored("x", length); break;
            case LwoId("STCC"): ReadIgnored("uus", length); break;
            case LwoId("BRIT"):
            case LwoId("CONT"):
            case LwoId("GAMM"):
            case LwoId("HUE "):
            case LwoId("SATR"): ReadIgnored("fx", length); break;
            case LwoId("NEGA"): ReadIgnored("u", length); break;
            case LwoId("CROP"): ReadIgnored("ffff", length); break;
            case LwoId("COMP"): ReadIgnored("xfx", length); break;
            case LwoId("IFLT"):
            case LwoId("PFLT"): ReadIgnored("su", length); break;  // the rest is skipped
            default:
                Log(2, "LWOLDR(ReadCLIP) - Clip chunk in LWO %s contains unrecognized subchunks!", file->name.c_str());
                break;
        }
        return length;
    });
    // A clip whose data ran out is not registered, since its name may be incomplete.
    if (isStill && !outOfContent) AddClip(clipIndex, still);
    return static_cast<int64_t>(size);
}

// The name lies in a local buffer of ReadCLIP, so it is copied first. The list of names and the
// ClipRef share that one copy, which must stay valid as long as the clips are used.
void LwoLoader::AddClip(uint32_t clipIndex, const char* stillName) {
    char* imageName = LwoCopyText(WithoutPath(stillName));
    imageNames.Append(imageName);
    // No System means no texture cache to tell; the layers still keep the name.
    if (scene && scene->system) scene->system->textureCache.AddName(imageName);
    clips.Append(new ClipRef{clipIndex, imageName});
}

// The envelope joins the list before its content is read, so it can be found by index even if it
// turns out to have no keys.
int64_t LwoLoader::ReadENVL(uint32_t size) {
    auto* envelope = new Envelope();
    envelopes.Append(envelope);
    uint16_t fileIndex = 0;
    const uint32_t consumed = ReadU2(&fileIndex);
    envelope->fileIndex = fileIndex;
    const float rate = FrameRate();
    bool hasKey = false;
    WalkSubChunks(size, consumed, false, [&](uint32_t id, uint32_t length) -> uint32_t {
        switch (id) {
            case LwoId("PRE "):
            case LwoId("POST"): ReadIgnored("u", length); break;
            case LwoId("TYPE"): ReadIgnored("bb", length); break;
            case LwoId("KEY "): {
                if (length != kKeyBytes)
                    Log(2,
                        "LWOLDR(ReadENVL) - Something strange occured in LWO \"%s\" Envelope Loader -> Blocksize "
                        "invalid. I'm trying to continue but this may be caused by authors lazyness after midnight",
                        file->name.c_str());
                EnvelopeKey key;
                ReadF4(&key.time);
                ReadF4(&key.value);
                // Key times are turned from seconds into frames: 2.5 s at rate 30 becomes frame
                // 75.
                key.time *= rate;
                envelope->keys.push_back(key);
                hasKey = true;
                // Reports the eight bytes really read and not the stated length, so a wrong size
                // field does not shift the walk away from the data.
                return kKeyBytes;
            }
            case LwoId("SPAN"): {
                if (!hasKey) break;  // nothing to shape yet
                uint32_t type = 0;
                ReadID4(&type);
                // A span shapes the key read last, so it must follow its KEY. A type other than
                // HERM or LINE leaves the key as it was.
                EnvelopeKey& key = envelope->keys.back();
                if (type == LwoId("HERM")) {
                    float first = 0.0f;
                    float second = 0.0f;
                    ReadF4(&first);
                    ReadF4(&second);
                    key.inTangent = first;
                    key.outTangent = second;
                    key.shape = Hermite;
                } else if (type == LwoId("LINE")) {
                    key.shape = Linear;
                    key.inTangent = 0.0f;
                    key.outTangent = 0.0f;
                }
                break;
            }
            case LwoId("CHAN"): {
                char server[kServerNameBuffer];
                uint16_t flags = 0;
                ReadS0(server, sizeof server);
                ReadU2(&flags);
                // Data of other channel plug-ins is left unread and passed over by the returned
                // length.
                if (std::strcmp(server, "LW_Oscillator") == 0) ReadOscillator(envelope);
                break;
            }
            case LwoId("NAME"): {
                char channel[kServerNameBuffer];
                ReadS0(channel, sizeof channel);
                break;
            }
            default: break;
        }
        return length;
    });
    return static_cast<int64_t>(size);
}

// The oscillator is obtained from the scene, and the envelope only notes its pointer.
void LwoLoader::ReadOscillator(Envelope* envelope) {
    Oscillator* oscillator = scene->AddOscillator();
    envelope->oscillators.push_back(oscillator);
    float value[kOscillatorValues] = {};
    // All eight values are read in file order, though only numbers 0, 1, 5 and 6 are used.
    for (float& v : value) ReadF4(&v);
    const float rate = FrameRate();
    // The first value is a frequency, turned into a length in frames: 2 cycles a second at rate 30
    // give a period of 15.
    oscillator->period = rate / value[0];
    oscillator->amplitude = value[1];
    oscillator->startFrame = value[5] * rate;
    oscillator->endFrame = value[6] * rate;
}

// The first envelope with the index wins. Without a match the first one in the list stands in:
// with indices 3 and 5, asking for 7 returns number 3. Null comes back only when the file has no
// envelopes.
Envelope* LwoLoader::FindEnvelope(uint32_t index) const {
    for (Envelope* envelope : envelopes)
        if (envelope->fileIndex == index) return envelope;
    if (envelopes.count() == 0) return nullptr;
    Log(2, "LWOLDR(FindEnvelope) - LWO \"%s\" referenced to non-existing envelope. I'm trying to fake that envelope with an other one!",
        file ? file->name.c_str() : "");
    return envelopes[0];
}

// The keys are duplicated, but the copy points to the same oscillators as the original. A null
// envelope gives null.
std::unique_ptr<Envelope> LwoLoader::CopyEnvelope(const Envelope* envelope) {
    if (!envelope) return nullptr;
    auto copy = std::make_unique<Envelope>();
    copy->keys = envelope->keys;
    copy->oscillators = envelope->oscillators;
    copy->fileIndex = 0;
    return copy;
}

std::unique_ptr<Envelope> LwoLoader::EnvelopeFor(uint32_t index) const {
    if (index == 0) return nullptr;
    return CopyEnvelope(FindEnvelope(index));
}
