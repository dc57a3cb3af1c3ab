#include "system/capture/box_filter.h"

#include <algorithm>
#include <cstring>
#include <vector>

void BoxFilterFlip(const uint8_t* in, int width, int height, int factor, uint8_t* out) {
    const size_t outRow = static_cast<size_t>(width) * 4;
    if (factor <= 1) {
        for (int y = 0; y < height; ++y) {
            std::memcpy(out + static_cast<size_t>(y) * outRow, in + static_cast<size_t>(height - 1 - y) * outRow,
                        outRow);
        }
        return;
    }
    const size_t inRow = outRow * static_cast<size_t>(factor);
    const uint32_t count = static_cast<uint32_t>(factor * factor);
    std::vector<uint32_t> sums(static_cast<size_t>(width) * 4);
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0u);
        // Output row y (from the top) is made of input rows counted from the bottom.
        const int firstInRow = (height - 1 - y) * factor;
        for (int j = 0; j < factor; ++j) {
            const uint8_t* row = in + static_cast<size_t>(firstInRow + j) * inRow;
            for (int x = 0; x < width; ++x) {
                uint32_t* sum = &sums[static_cast<size_t>(x) * 4];
                const uint8_t* block = row + static_cast<size_t>(x) * factor * 4;
                for (int i = 0; i < factor; ++i) {
                    sum[0] += block[i * 4 + 0];
                    sum[1] += block[i * 4 + 1];
                    sum[2] += block[i * 4 + 2];
                    sum[3] += block[i * 4 + 3];
                }
            }
        }
        uint8_t* target = out + static_cast<size_t>(y) * outRow;
        for (size_t c = 0; c < sums.size(); ++c) target[c] = static_cast<uint8_t>((sums[c] + count / 2) / count);
    }
}
