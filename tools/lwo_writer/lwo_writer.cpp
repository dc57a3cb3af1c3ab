/*
 * Builds LightWave object files as nested byte buffers. Bytes appends big-endian primitives, the
 * body builders collect sub-chunks in a buffer of their own, and ObjectWriter gathers finished
 * chunks in chunks_. Each size field is measured from a body that is already complete, and the
 * body is then copied into its parent, so inner parts must be finished before they are passed
 * outward; later changes to them have no effect. The FORM header is made only in Build and
 * BuildInto, which is why FormType and FormSize may be called at any point before those.
 */
#include "lwo_writer/lwo_writer.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace lwo {

namespace {

// A leading 0xFF byte marks the long form, so the largest index that fits in two bytes is 0xFEFF.
constexpr uint32_t kLongIndexStart = 0xFF00;  // from here on VX takes four bytes

}  // namespace

Bytes& Bytes::U1(uint8_t value) {
    data_.push_back(value);
    return *this;
}

Bytes& Bytes::U2(uint16_t value) {
    data_.push_back(static_cast<uint8_t>(value >> 8));
    data_.push_back(static_cast<uint8_t>(value));
    return *this;
}

Bytes& Bytes::U4(uint32_t value) {
    // The shift is signed so that the loop can end at -8; an unsigned counter would wrap and never
    // fail the test.
    for (int shift = 24; shift >= 0; shift -= 8) data_.push_back(static_cast<uint8_t>(value >> shift));
    return *this;
}

Bytes& Bytes::F4(float value) {
    uint32_t bits = 0;
    // Copies the bit pattern rather than converting the number: 1.0f becomes 3F 80 00 00.
    std::memcpy(&bits, &value, sizeof bits);
    return U4(bits);
}

Bytes& Bytes::Vec12(float x, float y, float z) { return F4(x).F4(y).F4(z); }

Bytes& Bytes::Id(std::string_view id4) {
    // Checked before anything is appended, so a throw leaves the buffer as it was. Shorter names
    // need trailing spaces, as in "KEY ".
    if (id4.size() != 4) throw std::invalid_argument("an IFF identifier has four characters");
    return Raw(id4.data(), 4);
}

// 0xFEFF is written as FE FF, while 0xFF00 becomes FF 00 FF 00.
Bytes& Bytes::VX(uint32_t index) {
    if (index < kLongIndexStart) return U2(static_cast<uint16_t>(index));
    return VX4(index);
}

// The top byte of the index is replaced by the marker, so only 24 bits are kept. Index 5 gives FF
// 00 00 05.
Bytes& Bytes::VX4(uint32_t index) { return U4(0xFF000000u | (index & 0x00FFFFFFu)); }

Bytes& Bytes::S0(std::string_view text) {
    Raw(text.data(), text.size());
    U1(0);
    // The length counts the NUL, not the position in the buffer. "Red" takes 4 bytes without a
    // pad, "cube" takes 5 plus a pad, and an empty text takes two zero bytes.
    if ((text.size() + 1) & 1) U1(0);
    return *this;
}

// `data` must not point into this same buffer, because a vector cannot insert a range of its own
// elements.
Bytes& Bytes::Raw(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    data_.insert(data_.end(), bytes, bytes + size);
    return *this;
}

Bytes& Bytes::Raw(std::initializer_list<uint8_t> data) {
    data_.insert(data_.end(), data.begin(), data.end());
    return *this;
}

Bytes& Bytes::Append(const Bytes& other) { return Raw(other.data_.data(), other.data_.size()); }

Bytes& Bytes::Sub(std::string_view id, const Bytes& body, std::optional<uint16_t> sizeField) {
    // The limit applies only when the true size goes into the header; with a `sizeField` a body of
    // any length is accepted. The test comes before the identifier, so no half-written header
    // remains after a throw.
    if (!sizeField && body.size() > 0xFFFF) throw std::length_error("sub-chunk body longer than 65535 bytes");
    Id(id);
    // An override changes the header alone; the body is still appended in full.
    U2(sizeField ? *sizeField : static_cast<uint16_t>(body.size()));
    return Append(body);
}

Bytes& Bytes::Chunk(std::string_view id, const Bytes& body, std::optional<uint32_t> sizeField) {
    Id(id);
    // The size covers the body only, not the eight bytes of identifier and size in front of it.
    U4(sizeField ? *sizeField : static_cast<uint32_t>(body.size()));
    return Append(body);
}

// Clips.

ClipBody& ClipBody::Still(std::string_view path) { return Sub("STIL", Bytes().S0(path)); }

ClipBody& ClipBody::ImageSequence(uint8_t digits, uint8_t flags, uint16_t offset, uint16_t reserved,
                                  std::string_view prefix, std::string_view suffix) {
    // The two single bytes pair up, so the fields after them start at even offsets and the body
    // length stays even.
    return Sub("ISEQ", Bytes().U1(digits).U1(flags).U2(offset).U2(reserved).S0(prefix).S0(suffix));
}

// The envelope index is written even when it is 0, giving a body of 4 + 2 = 6 bytes.
ClipBody& ClipBody::Brightness(float value, uint32_t envelope) { return Sub("BRIT", Bytes().F4(value).VX(envelope)); }

// Envelopes.

EnvelopeBody& EnvelopeBody::Type(uint16_t type) { return Sub("TYPE", Bytes().U2(type)); }
EnvelopeBody& EnvelopeBody::Pre(uint16_t behaviour) { return Sub("PRE ", Bytes().U2(behaviour)); }
EnvelopeBody& EnvelopeBody::Post(uint16_t behaviour) { return Sub("POST", Bytes().U2(behaviour)); }
EnvelopeBody& EnvelopeBody::Key(float seconds, float value) { return Sub("KEY ", Bytes().F4(seconds).F4(value)); }

// The type goes through Id and so must have four characters, hence "TCB " with a space. Nothing
// but the call order ties a span to a key. Without parameters the body is just the 4-byte type.
EnvelopeBody& EnvelopeBody::Span(std::string_view type, std::initializer_list<float> parameters) {
    Bytes body;
    body.Id(type);
    for (float parameter : parameters) body.F4(parameter);
    return Sub("SPAN", body);
}

EnvelopeBody& EnvelopeBody::Channel(std::string_view server, uint16_t flags, const Bytes& data) {
    return Sub("CHAN", Bytes().S0(server).U2(flags).Append(data));
}

// The body comes to 48 bytes: 14 for the server name with its NUL, 2 for the flags and 32 for the
// eight floats.
EnvelopeBody& EnvelopeBody::Oscillator(const std::array<float, 8>& values, uint16_t flags) {
    Bytes data;
    for (float value : values) data.F4(value);
    return Channel("LW_Oscillator", flags, data);
}

EnvelopeBody& EnvelopeBody::Name(std::string_view channel) { return Sub("NAME", Bytes().S0(channel)); }

// Texture mapping.

TmapBody& TmapBody::Vector(std::string_view id, float x, float y, float z, uint32_t flag,
                           std::array<uint32_t, 3> envelopes) {
    Bytes body;
    body.Vec12(x, y, z).VX(flag);
    // With flag 0 the `envelopes` argument is ignored and the body is 14 bytes. With a non-zero
    // flag and small indices it grows to 14 + 3 * 2 = 20.
    if (flag != 0)
        for (uint32_t envelope : envelopes) body.VX(envelope);
    return Sub(id, body);
}

TmapBody& TmapBody::Center(float x, float y, float z, uint32_t flag, std::array<uint32_t, 3> envelopes) {
    return Vector("CNTR", x, y, z, flag, envelopes);
}
TmapBody& TmapBody::Size(float x, float y, float z, uint32_t flag, std::array<uint32_t, 3> envelopes) {
    return Vector("SIZE", x, y, z, flag, envelopes);
}
TmapBody& TmapBody::Rotation(float h, float p, float b, uint32_t flag, std::array<uint32_t, 3> envelopes) {
    return Vector("ROTA", h, p, b, flag, envelopes);
}
// Unlike Vector, this takes one envelope index for all three components and no flag.
TmapBody& TmapBody::Falloff(uint16_t type, float x, float y, float z, uint32_t envelope) {
    return Sub("FALL", Bytes().U2(type).Vec12(x, y, z).VX(envelope));
}
TmapBody& TmapBody::CoordinateSystem(uint16_t type) { return Sub("CSYS", Bytes().U2(type)); }
TmapBody& TmapBody::ReferenceObject(std::string_view name) { return Sub("OREF", Bytes().S0(name)); }

// Block headers and blocks.

BlockHeader::BlockHeader(std::string_view ordinal) { bytes_.S0(ordinal); }

// The channel is four bare characters with no NUL, unlike the CHAN of EnvelopeBody, which starts
// with a padded string.
BlockHeader& BlockHeader::Channel(std::string_view channel) { return Sub("CHAN", Bytes().Id(channel)); }
BlockHeader& BlockHeader::Enable(uint16_t on) { return Sub("ENAB", Bytes().U2(on)); }
BlockHeader& BlockHeader::Opacity(uint16_t type, float value, uint32_t envelope) {
    return Sub("OPAC", Bytes().U2(type).F4(value).VX(envelope));
}
BlockHeader& BlockHeader::Negative(uint16_t on) { return Sub("NEGA", Bytes().U2(on)); }
BlockHeader& BlockHeader::Axis(uint16_t axis) { return Sub("AXIS", Bytes().U2(axis)); }
BlockHeader& BlockHeader::Name(std::string_view name) { return Sub("NAME", Bytes().S0(name)); }
BlockHeader& BlockHeader::Tmap(const TmapBody& mapping) { return Sub("TMAP", mapping.bytes()); }

// The header's bytes already begin with the ordinal string, so the ordinal counts towards the size
// written here.
BlockBody& BlockBody::Header(std::string_view id, const BlockHeader& header) { return Sub(id, header.bytes()); }
BlockBody& BlockBody::Tmap(const TmapBody& mapping) { return Sub("TMAP", mapping.bytes()); }
BlockBody& BlockBody::Image(uint32_t clipIndex) { return Sub("IMAG", Bytes().VX(clipIndex)); }
BlockBody& BlockBody::Projection(uint16_t type) { return Sub("PROJ", Bytes().U2(type)); }
BlockBody& BlockBody::Axis(uint16_t axis) { return Sub("AXIS", Bytes().U2(axis)); }
BlockBody& BlockBody::Wrap(uint16_t width, uint16_t height) { return Sub("WRAP", Bytes().U2(width).U2(height)); }
BlockBody& BlockBody::UvMap(std::string_view name) { return Sub("VMAP", Bytes().S0(name)); }

// Surfaces.

SurfaceBody& SurfaceBody::Color(float r, float g, float b, uint32_t envelope) {
    return Sub("COLR", Bytes().Vec12(r, g, b).VX(envelope));
}
SurfaceBody& SurfaceBody::LineColor(float r, float g, float b, uint32_t envelope) {
    return Sub("LCOL", Bytes().Vec12(r, g, b).VX(envelope));
}
SurfaceBody& SurfaceBody::Level(std::string_view id, float value, uint32_t envelope) {
    return Sub(id, Bytes().F4(value).VX(envelope));
}
SurfaceBody& SurfaceBody::Smoothing(float radians) { return Sub("SMAN", Bytes().F4(radians)); }
SurfaceBody& SurfaceBody::Sides(uint16_t sides) { return Sub("SIDE", Bytes().U2(sides)); }
// The whole texture layer, nested mappings included, has to fit the 16-bit size, or Bytes::Sub
// throws std::length_error.
SurfaceBody& SurfaceBody::Block(const BlockBody& block) { return Sub("BLOK", block.bytes()); }

// Object files.

ObjectWriter& ObjectWriter::Tags(const std::vector<std::string>& tags) {
    Bytes body;
    // No count or index is stored; a tag's position in the list is its number, so reordering the
    // names changes what PolygonTag::tag refers to.
    for (const std::string& tag : tags) body.S0(tag);
    return Chunk("TAGS", body);
}

ObjectWriter& ObjectWriter::Layer(uint16_t number, std::string_view name, uint16_t flags, Point pivot,
                                  std::optional<uint16_t> parent) {
    Bytes body;
    body.U2(number).U2(flags).Vec12(pivot.x, pivot.y, pivot.z).S0(name);
    // Nothing marks the parent's presence except the chunk size: a layer named "cube" has 22 bytes
    // without it and 24 with it. A parent of 0 is still written.
    if (parent) body.U2(*parent);
    return Chunk("LAYR", body);
}

ObjectWriter& ObjectWriter::Points(const std::vector<Point>& points) {
    Bytes body;
    for (const Point& point : points) body.Vec12(point.x, point.y, point.z);
    return Chunk("PNTS", body);
}

ObjectWriter& ObjectWriter::BoundingBox(Point low, Point high) {
    return Chunk("BBOX", Bytes().Vec12(low.x, low.y, low.z).Vec12(high.x, high.y, high.z));
}

ObjectWriter& ObjectWriter::Polygons(const std::vector<std::vector<uint32_t>>& polygons, std::string_view type,
                                     uint16_t flags) {
    Bytes body;
    body.Id(type);
    for (const auto& polygon : polygons) {
        // The count has the low ten bits, so it can express at most 1023 corners. Flags of 1 with
        // three corners give 0x0403.
        body.U2(static_cast<uint16_t>((flags << 10) | (polygon.size() & 0x03FF)));
        for (uint32_t index : polygon) body.VX(index);
    }
    return Chunk("POLS", body);
}

// Gives the same bytes as Polygons with three corners each and no flags, but needs no separate
// vector per polygon.
ObjectWriter& ObjectWriter::Triangles(const std::vector<std::array<uint32_t, 3>>& triangles) {
    Bytes body;
    body.Id("FACE");
    for (const auto& triangle : triangles) {
        body.U2(3);
        for (uint32_t index : triangle) body.VX(index);
    }
    return Chunk("POLS", body);
}

ObjectWriter& ObjectWriter::PolygonTags(std::string_view type, const std::vector<PolygonTag>& tags) {
    Bytes body;
    body.Id(type);
    for (const PolygonTag& tag : tags) body.VX(tag.face).U2(tag.tag);
    return Chunk("PTAG", body);
}

ObjectWriter& ObjectWriter::VertexMap(std::string_view type, uint16_t dimension, std::string_view name,
                                      const std::vector<MapValue>& values) {
    Bytes body;
    body.Id(type).U2(dimension).S0(name);
    // The number of values is not compared with `dimension`. A reader steps through entries by
    // that dimension, so a well-formed map needs exactly that many floats in each.
    for (const MapValue& value : values) {
        body.VX(value.vertex);
        for (float component : value.values) body.F4(component);
    }
    return Chunk("VMAP", body);
}

ObjectWriter& ObjectWriter::UvMap(std::string_view name, const std::vector<UV>& values) {
    std::vector<MapValue> map;
    map.reserve(values.size());
    // Two floats per entry match the dimension of 2 passed below; a small vertex index makes each
    // entry 2 + 8 = 10 bytes.
    for (const UV& uv : values) map.push_back({uv.vertex, {uv.u, uv.v}});
    return VertexMap("TXUV", 2, name, map);
}

ObjectWriter& ObjectWriter::FaceVertexMap(std::string_view type, uint16_t dimension, std::string_view name,
                                          const std::vector<FaceMapValue>& values) {
    Bytes body;
    body.Id(type).U2(dimension).S0(name);
    for (const FaceMapValue& value : values) {
        // The vertex comes before the face, the reverse of how one might look up a corner;
        // swapping them would still give a chunk of plausible size.
        body.VX(value.vertex).VX(value.face);
        for (float component : value.values) body.F4(component);
    }
    return Chunk("VMAD", body);
}

ObjectWriter& ObjectWriter::FaceUvMap(std::string_view name, const std::vector<FaceUV>& values) {
    std::vector<FaceMapValue> map;
    map.reserve(values.size());
    for (const FaceUV& uv : values) map.push_back({uv.vertex, uv.face, {uv.u, uv.v}});
    return FaceVertexMap("TXUV", 2, name, map);
}

ObjectWriter& ObjectWriter::Clip(uint32_t index, const ClipBody& body) {
    // The index is a full four bytes here, whereas BlockBody::Image refers to the same clip in
    // compact form: clip 5 is 00 00 00 05 here and 00 05 there.
    return Chunk("CLIP", Bytes().U4(index).Append(body.bytes()));
}

ObjectWriter& ObjectWriter::Envelope(uint32_t index, const EnvelopeBody& body) {
    return Chunk("ENVL", Bytes().VX(index).Append(body.bytes()));
}

ObjectWriter& ObjectWriter::Surface(std::string_view name, const SurfaceBody& body, std::string_view source) {
    // Both strings are present even when `source` is empty, so "Red" alone puts 4 + 2 = 6 bytes
    // before the first sub-chunk.
    return Chunk("SURF", Bytes().S0(name).S0(source).Append(body.bytes()));
}

ObjectWriter& ObjectWriter::Chunk(std::string_view id, const Bytes& body, std::optional<uint32_t> sizeField) {
    chunks_.Chunk(id, body, sizeField);
    return *this;
}

ObjectWriter& ObjectWriter::Raw(const Bytes& bytes) {
    // These bytes count towards the default FORM size like those of a regular chunk.
    chunks_.Append(bytes);
    return *this;
}

ObjectWriter& ObjectWriter::FormType(std::string_view type) {
    formType_ = std::string(type);
    return *this;
}

ObjectWriter& ObjectWriter::FormSize(uint32_t size) {
    // Held as an optional, so 0 is a real override too. It stays in force for each later build.
    formSize_ = size;
    return *this;
}

std::vector<uint8_t> ObjectWriter::Build() const {
    Bytes file;
    file.Id("FORM");
    // The added 4 is the form type, which lies inside the FORM. An object with no chunks states
    // size 4 and is 12 bytes long.
    file.U4(formSize_ ? *formSize_ : static_cast<uint32_t>(4 + chunks_.size()));
    file.Id(formType_);
    file.Append(chunks_);
    return file.data();
}

bool ObjectWriter::WriteFile(const std::string& path) const {
    const std::vector<uint8_t> bytes = Build();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // fclose comes first in the test so that the file is closed even after a short write. Its
    // result matters because buffered data may only reach the disk, and fail, at that point.
    return std::fclose(out) == 0 && written;
}

}  // namespace lwo

namespace lwo {

void ObjectWriter::BuildInto(std::vector<uint8_t>* out) const {
    Bytes header;
    header.Id("FORM");
    header.U4(formSize_ ? *formSize_ : static_cast<uint32_t>(4 + chunks_.size()));
    header.Id(formType_);
    // Earlier contents of `out` are dropped but its capacity stays, so one vector can be reused
    // for several objects. `out` must not be null.
    out->clear();
    out->reserve(header.size() + chunks_.size());
    out->insert(out->end(), header.data().begin(), header.data().end());
    out->insert(out->end(), chunks_.data().begin(), chunks_.data().end());
}

ObjectWriter& ObjectWriter::Reserve(size_t chunkBytes) {
    // Affects capacity only. The estimate should include the eight header bytes of each chunk
    // still to come.
    chunks_.Reserve(chunkBytes);
    return *this;
}

}  // namespace lwo
