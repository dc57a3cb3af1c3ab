// Sub-chunks and chunk IDs; the cursor and the body builder live in the
// header so that the readers' inner loops inline them.

#include "chunk_reading.h"

namespace lwprep {

uint32_t IdOf(std::string_view text) {
    uint32_t id = 0;
    for (size_t i = 0; i < 4; ++i) id = (id << 8) | static_cast<uint8_t>(i < text.size() ? text[i] : ' ');
    return id;
}

std::string IdText(uint32_t id) {
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((id >> (24 - 8 * i)) & 0xFF);
        text[i] = (c >= 32 && c < 127) ? c : '?';
    }
    return text;
}

std::vector<uint8_t> EvenBody(const uint8_t* data, size_t size) {
    std::vector<uint8_t> body(data, data + size);
    if (body.size() & 1) body.push_back(0);
    return body;
}

std::vector<SubChunk> ReadSubChunks(Cursor& in, const char* what) {
    std::vector<SubChunk> subs;
    while (in.Left() >= 6) {
        SubChunk sub;
        sub.id = in.U4();
        const uint16_t size = in.U2();
        if (in.Left() < size) throw Unreadable{std::string(what) + " sub-chunk " + IdText(sub.id) + " runs past its chunk"};
        sub.body = EvenBody(in.Pos(), size);
        in.Skip(size);
        if ((size & 1) && in.Left() > 0 && *in.Pos() == 0) in.Skip(1);
        subs.push_back(std::move(sub));
    }
    return subs;
}

lwo::Bytes SubChunkBytes(const std::vector<SubChunk>& subs) {
    lwo::Bytes bytes;
    for (const SubChunk& sub : subs) {
        if (sub.body.size() > 0xFFFF) continue;  // cannot be written back; only padding made it so
        bytes.Sub(IdText(sub.id), lwo::Bytes().Raw(sub.body.data(), sub.body.size()));
    }
    return bytes;
}

}  // namespace lwprep
