#include "sound/song_rows.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>

namespace snd {

namespace {

// The rate the song is played at to time its rows, and the step between
// looks at the position: a row changes within a step, so a row start is
// known to within a millisecond, and no row (the shortest lasts about 10 ms)
// is missed. A low rate keeps the timing of a song of minutes to a fraction
// of a second.
constexpr int32_t kRate = 8000;
constexpr size_t kStep = 8;

uint32_t PositionOf(openmpt_module* mod) {
    const uint32_t order = static_cast<uint32_t>(std::max(0, openmpt_module_get_current_order(mod))) & 0xFFFFu;
    const uint32_t row = static_cast<uint32_t>(std::max(0, openmpt_module_get_current_row(mod))) & 0xFFFFu;
    return order | row << 16;
}

}  // namespace

std::shared_ptr<const SongRows> SongRows::Build(const uint8_t* bytes, size_t size) {
    if (bytes == nullptr || size == 0) return nullptr;
    openmpt_module* mod = openmpt_module_create_from_memory2(bytes, size, openmpt_log_func_silent, nullptr,
                                                             openmpt_error_func_ignore, nullptr, nullptr, nullptr,
                                                             nullptr);
    if (mod == nullptr) return nullptr;
    openmpt_module_ctl_set_text(mod, "play.at_end", "stop");
    openmpt_module_set_repeat_count(mod, 0);
    // Only the timing matters: the cheapest resampling.
    openmpt_module_set_render_param(mod, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH, 1);
    auto rows = std::make_shared<SongRows>();
    std::vector<float> scratch(kStep);
    uint64_t frames = 0;
    uint32_t position = PositionOf(mod);
    rows->rows_.push_back({position, 0.0});
    const uint64_t maxFrames = static_cast<uint64_t>(kMaxSeconds * kRate);
    while (frames < maxFrames) {
        const size_t got = openmpt_module_read_float_mono(mod, kRate, kStep, scratch.data());
        frames += got;
        // The song ended within the step: where it stopped is no row.
        if (got < kStep) break;
        const uint32_t now = PositionOf(mod);
        // A row that starts within this step began at most `got` frames ago;
        // the step's end is the earliest moment it is certainly playing.
        if (now != position) {
            position = now;
            rows->rows_.push_back({now, static_cast<double>(frames) / kRate});
        }
    }
    openmpt_module_destroy(mod);
    rows->end_ = static_cast<double>(frames) / kRate;
    for (size_t i = rows->rows_.size(); i > 0; --i) rows->first_[rows->rows_[i - 1].position] = i - 1;
    return rows;
}

double SongRows::RowSeconds(size_t index) const {
    if (index >= rows_.size()) return 0.0;
    const double next = index + 1 < rows_.size() ? rows_[index + 1].seconds : end_;
    return next - rows_[index].seconds;
}

std::optional<size_t> SongRows::FirstIndexOf(uint32_t position) const {
    auto it = first_.find(position);
    if (it == first_.end()) return std::nullopt;
    return it->second;
}

}  // namespace snd
