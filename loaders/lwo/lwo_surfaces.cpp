// Surfaces and their image texture blocks.

#include <cstring>

#include "loaders/lwo/lwo_internal.h"
#include "scene/scene.h"
#include "vfs/memory_file.h"

namespace {

// A surface that already holds this many layers gets no more; ReadBLOK and ReadHEAD both check the
// limit before a slot is indexed.
constexpr uint32_t kMaxLayers = 2;  // colour, and a second image used as its alpha
constexpr uint16_t kSingleSided = 1;
constexpr uint16_t kDoubleSided = 3;

}  // namespace

// The value comes first and the envelope index right after it, so the two reads must keep this
// order. When EnvelopeFor yields nothing, an envelope already held stays in place.
void LwoLoader::ReadLevel(float* value, std::unique_ptr<Envelope>* envelope) {
    uint32_t index = 0;
    ReadF4(value);
    ReadVX(&index);
    if (auto copy = EnvelopeFor(index)) *envelope = std::move(copy);
}

// With a zero flag the vector is complete and the envelopes are left alone. Otherwise three more
// indices are read, one per component in array order, and a component whose index yields no
// envelope keeps what it had.
void LwoLoader::ReadVectorParameter(Vec3* value, std::array<std::unique_ptr<Envelope>, 3>* components) {
    uint32_t flag = 0;
    ReadVEC12(value);
    ReadVX(&flag);
    // The first index only says whether per-component indices follow.
    if (flag == 0) return;
    for (auto& component : *components) {
        uint32_t index = 0;
        ReadVX(&index);
        if (auto copy = EnvelopeFor(index)) component = std::move(copy);
    }
}

// Fills a surface that must already be in tagSurfaces; none is created here. Returns -1 when
// content runs out in the two leading strings or no surface has the name, otherwise the full size,
// even if some subchunks were not recognized.
int64_t LwoLoader::ReadSURF(uint32_t size) {
    char name[kSurfaceNameBuffer];
    char source[kNameBuffer];
    // Both strings lie ahead of the first subchunk, so their lengths are summed for the walk to
    // account for them.
    uint32_t consumed = ReadS0(name, sizeof name);
    consumed += ReadS0(source, sizeof source);
    if (outOfContent) return -1;

    // Cleared before the search so that a failed lookup cannot leave the previous surface as the
    // one ReadBLOK adds layers to.
    currentSurface = nullptr;
    currentLayer = nullptr;
    for (Surface* surface : tagSurfaces) {
        if (surface->name && *surface->name == name) {
            currentSurface = surface;
            break;
        }
    }
    if (!currentSurface) {
        Log(2, "LWOLDR(ReadSURF) - LWO %s specified surface which couldn't be located in internal object database!",
            file->name.c_str());
        return -1;
    }

    Surface* surface = currentSurface;
    WalkSubChunks(size, consumed, true, [&](uint32_t id, uint32_t length) -> uint32_t {
        switch (id) {
            // Both ids write the same colour, so the later one in the file wins. The trailing
            // index is read and dropped: the colour gets no envelope here.
            case LwoId("COLR"):
            case LwoId("LCOL"): {
                Vec3 color;
                uint32_t unused = 0;
                ReadVEC12(&color);
                ReadVX(&unused);
                surface->color[0] = color.x;
                surface->color[1] = color.y;
                surface->color[2] = color.z;
                break;
            }
            case LwoId("DIFF"): ReadLevel(&surface->diffuse, &surface->diffuseEnvelope); break;
            case LwoId("LUMI"): ReadLevel(&surface->luminosity, &surface->luminosityEnvelope); break;
            case LwoId("SPEC"): ReadLevel(&surface->specular, &surface->specularEnvelope); break;
            case LwoId("REFL"): ReadLevel(&surface->reflection, &surface->reflectionEnvelope); break;
            case LwoId("TRAN"): ReadLevel(&surface->transparency, &surface->transparencyEnvelope); break;
            case LwoId("TRNL"): ReadLevel(&surface->translucency, &surface->translucencyEnvelope); break;
            case LwoId("SMAN"): ReadF4(&surface->smoothing); break;
            case LwoId("SIDE"): {
                // 1 clears the flag and 3 sets it; any other value, including this initial 0,
                // leaves the surface as it was.
                uint16_t sides = 0;
                ReadU2(&sides);
                if (sides == kSingleSided) surface->surfaceFlags &= static_cast<uint8_t>(~DoubleSided);
                if (sides == kDoubleSided) surface->surfaceFlags |= DoubleSided;
                break;
            }
            case LwoId("BLOK"): ReadBLOK(length); break;
            case LwoId("GLOS"):
            case LwoId("SHRP"):
            case LwoId("BUMP"):
            case LwoId("RIND"):
            case LwoId("RSAN"):
            case LwoId("ADTR"):
            case LwoId("CLRH"):
            case LwoId("CLRF"): ReadIgnored("fx", length); break;
            case LwoId("RFOP"):
            case LwoId("TROP"): ReadIgnored("u", length); break;
            case LwoId("RIMG"):
            case LwoId("TIMG"): ReadIgnored("x", length); break;
            case LwoId("GLOW"): ReadIgnored("ufxfx", length); break;
            case LwoId("LINE"):
                // The length tells which fields are present: 2 selects only "u", 8 selects "ufx",
                // and anything above 8 the longest form.
                ReadIgnored(length > 8 ? "ufxvx" : length > 2 ? "ufx" : "u", length);
                break;
            case LwoId("ALPH"): ReadIgnored("uf", length); break;
            default:
                Log(2, "LWOLDR(ReadSURF) - LWO %s contains unrecognized surface subchunk", file->name.c_str());
                break;
        }
        return length;
    });
    currentLayer = nullptr;
    return static_cast<int64_t>(size);
}

// The first subchunk decides what happens to the block: IMAP makes a layer through ReadHEAD and
// the later subchunks fill it, while other headers make none and the rest is passed over. Without
// a current surface nothing is walked.
void LwoLoader::ReadBLOK(uint32_t size) {
    currentLayer = nullptr;
    if (!currentSurface) return;
    bool header = true;
    bool skipRest = false;
    WalkSubChunks(size, 0, false, [&](uint32_t id, uint32_t length) -> uint32_t {
        if (skipRest) return length;
        if (header) {
            header = false;
            // Tested before the header is read, so with two layers present a third image block
            // neither makes a layer nor changes the earlier ones.
            if (currentSurface->layerCount >= kMaxLayers) {
                skipRest = true;
                return length;
            }
            switch (id) {
                case LwoId("IMAP"): ReadHEAD(length); break;
                case LwoId("PROC"):
                    Log(2, "LWOLDR(ReadBLOK) - File \"%s\" contains procedural textures which are not supported!",
                        file->name.c_str());
                    break;
                case LwoId("GRAD"):
                    Log(2, "LWOLDR(ReadBLOK) - File \"%s\" contains gradient textures which are not supported!",
                        file->name.c_str());
                    break;
                case LwoId("SHDR"):
                    Log(2, "LWOLDR(ReadBLOK) - File \"%s\" contains shader which isn't supported!", file->name.c_str());
                    break;
                default: break;
            }
            // Only an image map header makes a layer for the rest to fill.
            if (!currentLayer) skipRest = true;
            return length;
        }
        // Not null here: a header that made no layer has set skipRest, and the test at the top
        // returns first.
        TextureLayer* layer = currentLayer;
        switch (id) {
            case LwoId("TMAP"): ReadTMAP(length); break;
            case LwoId("IMAG"): {
                uint32_t clipIndex = 0;
                ReadVX(&clipIndex);
                // Only clips already listed can match, and the first with the index wins. Without
                // a match the layer keeps its imageName and a message is logged.
                const ClipRef* found = nullptr;
                for (const ClipRef* clip : clips) {
                    if (clip->clipIndex == clipIndex) {
                        found = clip;
                        break;
                    }
                }
                if (found)
                    layer->imageName = found->imageName;
                else
                    Log(2, "LWOLDR(ReadBLOK) - Object \"%s\" tried to assign a non-existant texture!", file->name.c_str());
                break;
            }
            case LwoId("PROJ"): {
                uint16_t projection = 0;
                ReadU2(&projection);
                // Only the low byte is kept, so 258 would be stored as 2; the axis below is
                // narrowed the same way.
                layer->projection = static_cast<uint8_t>(projection & 0xFF);
                break;
            }
            case LwoId("AXIS"): {
                uint16_t axis = 0;
                ReadU2(&axis);
                layer->axis = static_cast<uint8_t>(axis & 0xFF);
                break;
            }
            case LwoId("WRAP"): ReadIgnored("uu", length); break;
            case LwoId("WRPW"):
            case LwoId("WRPH"):
            case LwoId("TAMP"): ReadIgnored("fx", length); break;
            case LwoId("VMAP"): ReadIgnored("s", length); break;
            case LwoId("AAST"):
            case LwoId("STCK"): ReadIgnored("uf", length); break;
            case LwoId("PIXB"): ReadIgnored("u", length); break;
            case LwoId("VALU"):
            case LwoId("FTPS"): ReadIgnored("F", length); break;
            case LwoId("FUNC"): ReadIgnored("s", length); break;
            case LwoId("COLR"): ReadIgnored("vx", length); break;
            case LwoId("GRST"):
            case LwoId("GREN"): ReadIgnored("f", length); break;
            case LwoId("ITPS"): ReadIgnored("U", length); break;
            case LwoId("ETPS"): ReadIgnored("X", length); break;
            default: break;
        }
        return length;
    });
    // From here ReadTMAP does nothing until another header makes a layer.
    currentLayer = nullptr;
}

// Makes the next layer of the current surface and leaves it in currentLayer, which is how ReadBLOK
// learns that the header succeeded and which layer to fill.
void LwoLoader::ReadHEAD(uint32_t size) {
    char ordinal[kNameBuffer];
    const uint32_t consumed = ReadS0(ordinal, sizeof ordinal);
    Surface* surface = currentSurface;
    if (!surface || surface->layerCount >= kMaxLayers) return;
    // layerCount is the index of the next free slot, so the bound must be checked first. With one
    // layer present, layers[1] is filled and the count becomes 2.
    auto& slot = surface->layers[surface->layerCount];
    slot = std::make_unique<TextureLayer>();
    ++surface->layerCount;
    TextureLayer* layer = slot.get();
    // Must be set before the walk, since ReadTMAP takes its target from here.
    currentLayer = layer;
    layer->ordinal = ordinal;
    WalkSubChunks(size, consumed, false, [&](uint32_t id, uint32_t length) -> uint32_t {
        switch (id) {
            case LwoId("CHAN"): {
                uint32_t channel = 0;
                ReadID4(&channel);
                // TRAN gives channel 2. COLR and every other id give 1, the others with a message;
                // without a CHAN subchunk the layer keeps its initial channel.
                if (channel == LwoId("TRAN")) {
                    layer->channel = 2;
                } else {
                    if (channel != LwoId("COLR"))
                        Log(2,
                            "LWOLDR(ReadIMAP) - Surface \"%s\" contains unsupported texture layer type, layer is set "
                            "to solid texturing",
                            surface->name ? surface->name->c_str() : "");
                    layer->channel = 1;
                }
                break;
            }
            case LwoId("TMAP"): ReadTMAP(length); break;
            case LwoId("NAME"):
            case LwoId("OREF"): ReadIgnored("s", length); break;
            case LwoId("ENAB"):
            case LwoId("AXIS"):
            case LwoId("NEGA"): ReadIgnored("u", length); break;
            case LwoId("OPAC"): ReadIgnored("ufx", length); break;
            default: Log(2, "LWOLDR(ReadHEAD) - Unrecognized subchunk in LWO %s!", file->name.c_str()); break;
        }
        return length;
    });
}

// Serves both a TMAP inside the image header and one in the block body. Both write the same layer,
// so values from the later one replace the earlier.
void LwoLoader::ReadTMAP(uint32_t size) {
    TextureLayer* layer = currentLayer;
    if (!layer) return;
    WalkSubChunks(size, 0, false, [&](uint32_t id, uint32_t length) -> uint32_t {
        switch (id) {
            case LwoId("CNTR"): ReadVectorParameter(&layer->center, &layer->centerEnvelope); break;
            case LwoId("SIZE"): ReadVectorParameter(&layer->size, &layer->sizeEnvelope); break;
            case LwoId("ROTA"): ReadVectorParameter(&layer->rotation, &layer->rotationEnvelope); break;
            case LwoId("FALL"): ReadIgnored("uvx", length); break;
            case LwoId("CSYS"): ReadIgnored("u", length); break;
            case LwoId("OREF"):
            case LwoId("IMAG"): ReadIgnored("s", length); break;
            default: break;
        }
        return length;
    });
}
