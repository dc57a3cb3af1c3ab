#pragma once
// Writer of LightWave object files (LWO2: big-endian IFF), for tests and
// the content generator. It writes exactly what it is told, in the order it
// is told, so tests can build both well-formed files and odd ones (wrong
// sizes, unknown chunks, raw bytes).
//
//   lwo::ObjectWriter object;
//   object.Tags({"Red"})
//       .Layer(0, "cube")
//       .Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})
//       .Triangles({{0, 1, 2}})
//       .SurfaceTags({{0, 0}})
//       .Surface("Red", lwo::SurfaceBody().Color(1, 0, 0).Diffuse(0.8f));
//   std::vector<uint8_t> bytes = object.Build();
//
// Variable-length indices (VX) are written as LightWave writes them: two
// bytes below 0xFF00, otherwise 0xFF followed by the 24-bit index.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lwo {

// Big-endian byte builder.
class Bytes {
public:
    Bytes() = default;
    // Takes over bytes built elsewhere (large bodies, without a copy).
    explicit Bytes(std::vector<uint8_t> data) : data_(std::move(data)) {}
    Bytes& U1(uint8_t value);
    Bytes& U2(uint16_t value);
    Bytes& U4(uint32_t value);
    Bytes& F4(float value);
    Bytes& Vec12(float x, float y, float z);
    Bytes& Id(std::string_view id4);  // exactly four characters
    Bytes& VX(uint32_t index);        // compact form (2 or 4 bytes)
    Bytes& VX4(uint32_t index);       // always the 4-byte form
    Bytes& S0(std::string_view text); // text, NUL, pad byte to an even length
    Bytes& Raw(const void* data, size_t size);
    Bytes& Raw(std::initializer_list<uint8_t> data);
    Bytes& Append(const Bytes& other);
    // Room for `more` bytes, for callers that write large chunks.
    Bytes& Reserve(size_t more) {
        data_.reserve(data_.size() + more);
        return *this;
    }
    // ID4, U2 size, body. `sizeField` replaces the true size in the header.
    Bytes& Sub(std::string_view id, const Bytes& body, std::optional<uint16_t> sizeField = {});
    // ID4, U4 size, body (no pad byte). `sizeField` as above.
    Bytes& Chunk(std::string_view id, const Bytes& body, std::optional<uint32_t> sizeField = {});

    const std::vector<uint8_t>& data() const { return data_; }
    size_t size() const { return data_.size(); }

private:
    std::vector<uint8_t> data_;
};

// Body of a sub-chunk list; the builders below add named sub-chunks to it.
template <typename Self>
class SubChunks {
public:
    // Any sub-chunk, for odd cases (unknown IDs, wrong sizes).
    Self& Sub(std::string_view id, const Bytes& body, std::optional<uint16_t> sizeField = {}) {
        bytes_.Sub(id, body, sizeField);
        return static_cast<Self&>(*this);
    }
    // Raw bytes with no header.
    Self& Raw(const Bytes& bytes) {
        bytes_.Append(bytes);
        return static_cast<Self&>(*this);
    }
    const Bytes& bytes() const { return bytes_; }

protected:
    Bytes bytes_;
};

// Sub-chunks of a CLIP chunk.
class ClipBody : public SubChunks<ClipBody> {
public:
    ClipBody& Still(std::string_view path);  // STIL
    ClipBody& ImageSequence(uint8_t digits, uint8_t flags, uint16_t offset, uint16_t reserved, std::string_view prefix,
                            std::string_view suffix);  // ISEQ
    ClipBody& Brightness(float value, uint32_t envelope = 0);  // BRIT
};

// Sub-chunks of an ENVL chunk. Key times are in seconds.
class EnvelopeBody : public SubChunks<EnvelopeBody> {
public:
    EnvelopeBody& Type(uint16_t type);          // TYPE
    EnvelopeBody& Pre(uint16_t behaviour);      // PRE
    EnvelopeBody& Post(uint16_t behaviour);     // POST
    EnvelopeBody& Key(float seconds, float value);
    EnvelopeBody& Span(std::string_view type, std::initializer_list<float> parameters = {});
    EnvelopeBody& SpanHermite(float first, float second) { return Span("HERM", {first, second}); }
    EnvelopeBody& SpanLinear() { return Span("LINE"); }
    EnvelopeBody& SpanTcb(float tension, float continuity, float bias) { return Span("TCB ", {tension, continuity, bias}); }
    // CHAN with any server; `data` follows the server name and flags.
    EnvelopeBody& Channel(std::string_view server, uint16_t flags, const Bytes& data = {});
    // CHAN "LW_Oscillator" with its eight values in file order.
    EnvelopeBody& Oscillator(const std::array<float, 8>& values, uint16_t flags = 0);
    EnvelopeBody& Name(std::string_view channel);  // NAME
};

// Sub-chunks of a TMAP (texture mapping) sub-chunk. The envelope form writes
// a non-zero flag index followed by one envelope index per component.
class TmapBody : public SubChunks<TmapBody> {
public:
    TmapBody& Center(float x, float y, float z, uint32_t flag = 0, std::array<uint32_t, 3> envelopes = {});
    TmapBody& Size(float x, float y, float z, uint32_t flag = 0, std::array<uint32_t, 3> envelopes = {});
    TmapBody& Rotation(float h, float p, float b, uint32_t flag = 0, std::array<uint32_t, 3> envelopes = {});
    TmapBody& Falloff(uint16_t type, float x, float y, float z, uint32_t envelope = 0);  // FALL
    TmapBody& CoordinateSystem(uint16_t type);                                          // CSYS
    TmapBody& ReferenceObject(std::string_view name);                                   // OREF

private:
    TmapBody& Vector(std::string_view id, float x, float y, float z, uint32_t flag, std::array<uint32_t, 3> envelopes);
};

// The body of an IMAP (or PROC, GRAD, SHDR) block header: ordinal string
// first, then its sub-chunks.
class BlockHeader : public SubChunks<BlockHeader> {
public:
    explicit BlockHeader(std::string_view ordinal = "\x80");
    BlockHeader& Channel(std::string_view channel);  // CHAN: "COLR", "TRAN", ...
    BlockHeader& Enable(uint16_t on);                // ENAB
    BlockHeader& Opacity(uint16_t type, float value, uint32_t envelope = 0);
    BlockHeader& Negative(uint16_t on);  // NEGA
    BlockHeader& Axis(uint16_t axis);    // AXIS of the header (not the projection axis)
    BlockHeader& Name(std::string_view name);
    BlockHeader& Tmap(const TmapBody& mapping);
};

// Sub-chunks of a BLOK sub-chunk: one header, then the block attributes.
class BlockBody : public SubChunks<BlockBody> {
public:
    BlockBody& ImageMap(const BlockHeader& header = BlockHeader()) { return Header("IMAP", header); }
    BlockBody& Procedural(const BlockHeader& header = BlockHeader()) { return Header("PROC", header); }
    BlockBody& Gradient(const BlockHeader& header = BlockHeader()) { return Header("GRAD", header); }
    BlockBody& Shader(const BlockHeader& header = BlockHeader()) { return Header("SHDR", header); }
    BlockBody& Header(std::string_view id, const BlockHeader& header);
    BlockBody& Tmap(const TmapBody& mapping);
    BlockBody& Image(uint32_t clipIndex);   // IMAG
    BlockBody& Projection(uint16_t type);   // PROJ: 0 planar, 5 UV, ...
    BlockBody& Axis(uint16_t axis);         // AXIS: 0 x, 1 y, 2 z
    BlockBody& Wrap(uint16_t width, uint16_t height);
    BlockBody& UvMap(std::string_view name);  // VMAP
};

// Sub-chunks of a SURF chunk. Envelope index 0 means none.
class SurfaceBody : public SubChunks<SurfaceBody> {
public:
    SurfaceBody& Color(float r, float g, float b, uint32_t envelope = 0);      // COLR
    SurfaceBody& LineColor(float r, float g, float b, uint32_t envelope = 0);  // LCOL
    SurfaceBody& Diffuse(float value, uint32_t envelope = 0) { return Level("DIFF", value, envelope); }
    SurfaceBody& Luminosity(float value, uint32_t envelope = 0) { return Level("LUMI", value, envelope); }
    SurfaceBody& Specular(float value, uint32_t envelope = 0) { return Level("SPEC", value, envelope); }
    SurfaceBody& Reflection(float value, uint32_t envelope = 0) { return Level("REFL", value, envelope); }
    SurfaceBody& Transparency(float value, uint32_t envelope = 0) { return Level("TRAN", value, envelope); }
    SurfaceBody& Translucency(float value, uint32_t envelope = 0) { return Level("TRNL", value, envelope); }
    SurfaceBody& Glossiness(float value, uint32_t envelope = 0) { return Level("GLOS", value, envelope); }
    SurfaceBody& Level(std::string_view id, float value, uint32_t envelope = 0);
    SurfaceBody& Smoothing(float radians);  // SMAN
    SurfaceBody& Sides(uint16_t sides);     // SIDE: 1 front, 3 both
    SurfaceBody& Block(const BlockBody& block);
};

struct Point {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct PolygonTag {
    uint32_t face = 0;
    uint16_t tag = 0;
};

struct MapValue {  // VMAP entry
    uint32_t vertex = 0;
    std::vector<float> values;
};

struct FaceMapValue {  // VMAD entry
    uint32_t vertex = 0;
    uint32_t face = 0;
    std::vector<float> values;
};

struct UV {
    uint32_t vertex = 0;
    float u = 0.0f;
    float v = 0.0f;
};

struct FaceUV {
    uint32_t vertex = 0;
    uint32_t face = 0;
    float u = 0.0f;
    float v = 0.0f;
};

// A whole object file: FORM, size, form type, then the chunks in call order.
class ObjectWriter {
public:
    ObjectWriter& Tags(const std::vector<std::string>& tags);
    // LAYR; the parent index is written only when given.
    ObjectWriter& Layer(uint16_t number, std::string_view name = "", uint16_t flags = 0, Point pivot = {},
                        std::optional<uint16_t> parent = {});
    ObjectWriter& Points(const std::vector<Point>& points);
    ObjectWriter& BoundingBox(Point low, Point high);
    // POLS with any corner counts; `flags` go into the high 6 bits of each count.
    ObjectWriter& Polygons(const std::vector<std::vector<uint32_t>>& polygons, std::string_view type = "FACE",
                           uint16_t flags = 0);
    ObjectWriter& Triangles(const std::vector<std::array<uint32_t, 3>>& triangles);
    ObjectWriter& PolygonTags(std::string_view type, const std::vector<PolygonTag>& tags);  // PTAG
    ObjectWriter& SurfaceTags(const std::vector<PolygonTag>& tags) { return PolygonTags("SURF", tags); }
    ObjectWriter& VertexMap(std::string_view type, uint16_t dimension, std::string_view name,
                            const std::vector<MapValue>& values);  // VMAP
    ObjectWriter& UvMap(std::string_view name, const std::vector<UV>& values);  // VMAP TXUV
    ObjectWriter& FaceVertexMap(std::string_view type, uint16_t dimension, std::string_view name,
                                const std::vector<FaceMapValue>& values);  // VMAD
    ObjectWriter& FaceUvMap(std::string_view name, const std::vector<FaceUV>& values);  // VMAD TXUV
    ObjectWriter& Clip(uint32_t index, const ClipBody& body);
    ObjectWriter& StillClip(uint32_t index, std::string_view path) { return Clip(index, ClipBody().Still(path)); }
    ObjectWriter& Envelope(uint32_t index, const EnvelopeBody& body);  // index written as VX
    ObjectWriter& Surface(std::string_view name, const SurfaceBody& body, std::string_view source = "");
    // Any chunk, and raw bytes with no header, for odd cases.
    ObjectWriter& Chunk(std::string_view id, const Bytes& body, std::optional<uint32_t> sizeField = {});
    ObjectWriter& Raw(const Bytes& bytes);

    // Header overrides: the form type (default "LWO2") and the FORM size
    // (default: the true size).
    ObjectWriter& FormType(std::string_view type);
    ObjectWriter& FormSize(uint32_t size);

    std::vector<uint8_t> Build() const;
    // The same bytes as Build, written into `out` with one copy (for large
    // objects); `Reserve` makes room for the chunks beforehand.
    void BuildInto(std::vector<uint8_t>* out) const;
    ObjectWriter& Reserve(size_t chunkBytes);
    bool WriteFile(const std::string& path) const;

private:
    Bytes chunks_;
    std::string formType_ = "LWO2";
    std::optional<uint32_t> formSize_;
};

}  // namespace lwo
