/*
 * Samples gather in memory and are serialised in one go: AddSample keeps times and coordinates in
 * two arrays, Bytes joins them with the times first, and RawBytes puts the counts in front.
 * RawBytes compares nothing, so counts that match the data rest on AddSample.
 */
#include "mdd/writer.h"

#include <bit>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace mdd {

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    // Going from the top byte down gives big-endian order on any host: 0x01020304 goes out as 01
    // 02 03 04.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void PutFloat(std::vector<uint8_t>& out, float value) { PutU32(out, std::bit_cast<uint32_t>(value)); }

}  // namespace

PointCache& PointCache::AddSample(float seconds, const std::vector<Point>& points) {
    // The first sample fixes the count; a mismatch throws before anything is stored, so the cache
    // stays as it was.
    if (!times_.empty() && points.size() != pointCount_)
        throw std::invalid_argument("every sample of a point cache needs the same number of points");
    pointCount_ = static_cast<uint32_t>(points.size());
    times_.push_back(seconds);
    for (const Point& p : points) positions_.insert(positions_.end(), p.begin(), p.end());
    return *this;
}

std::vector<uint8_t> PointCache::Bytes() const {
    std::vector<float> values = times_;
    values.insert(values.end(), positions_.begin(), positions_.end());
    return RawBytes(sampleCount(), pointCount_, values);
}

void PointCache::Save(const std::filesystem::path& path) const {
    const std::vector<uint8_t> bytes = Bytes();
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open is caught here too, as writing to an unopened stream sets its error state.
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

std::vector<uint8_t> RawBytes(uint32_t sampleCount, uint32_t pointCount, const std::vector<float>& values) {
    std::vector<uint8_t> out;
    out.reserve(8 + values.size() * 4);
    PutU32(out, sampleCount);
    PutU32(out, pointCount);
    for (float value : values) PutFloat(out, value);
    return out;
}

}  // namespace mdd
