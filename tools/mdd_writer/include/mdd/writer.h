#pragma once
// Writer of MDD point cache files: a big-endian sample count and point
// count, every sample's time in seconds, then x, y, z of every point of
// every sample, all as 32-bit values.
//
//     mdd::PointCache cache;
//     cache.AddSample(0.0f, {{0, 0, 0}, {1, 0, 0}});
//     cache.AddSample(0.1f, {{0, 1, 0}, {1, 1, 0}});
//     std::vector<uint8_t> bytes = cache.Bytes();

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace mdd {

using Point = std::array<float, 3>;

class PointCache {
public:
    // Appends one sample. Every sample must have the same number of points;
    // std::invalid_argument otherwise.
    PointCache& AddSample(float seconds, const std::vector<Point>& points);

    std::vector<uint8_t> Bytes() const;
    // Throws std::runtime_error when the file cannot be written.
    void Save(const std::filesystem::path& path) const;

    uint32_t sampleCount() const { return static_cast<uint32_t>(times_.size()); }
    uint32_t pointCount() const { return pointCount_; }

private:
    std::vector<float> times_;
    std::vector<float> positions_;  // sample after sample, point after point
    uint32_t pointCount_ = 0;
};

// Raw header and body, for files that are odd on purpose (counts that do
// not match the data, truncated bodies).
std::vector<uint8_t> RawBytes(uint32_t sampleCount, uint32_t pointCount, const std::vector<float>& values);

}  // namespace mdd
