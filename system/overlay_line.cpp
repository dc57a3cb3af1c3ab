#include "system/overlay_line.h"

#include <cstdio>

#include "system/bitmap_font.h"
#include "system/overlay_font.h"
#include "system/system.h"

namespace {

// Positions beyond this are far off any window; refusing them keeps the
// float-to-int truncation and the window arithmetic defined.
constexpr float kMaxCoordinate = 1048576.0f;

bool InRange(float v) {
    return v >= -kMaxCoordinate && v <= kMaxCoordinate;  // false for NaN
}

}  // namespace

bool PrepareOverlayLine(const System* system, float x, float y, const char* format, va_list args,
                        OverlayLine* line) {
    if (format == nullptr || system == nullptr) return false;
    const int formatted = std::vsnprintf(line->text, sizeof line->text, format, args);
    if (formatted <= 0) return false;
    line->length = formatted < static_cast<int>(sizeof line->text) ? formatted : static_cast<int>(sizeof line->text) - 1;
    line->width = static_cast<int>(system->settings.width);
    line->height = static_cast<int>(system->settings.height);
    if (line->width <= 0 || line->height <= 0 || !InRange(x) || !InRange(y)) return false;
    // Client pixels count down from the top; GL window pixels count up from
    // the bottom.
    line->left = static_cast<int>(x);
    line->bottom = line->height - static_cast<int>(y) - bitmap_font::kGlyphHeight;
    return true;
}

void OverlayFont::Create(System* system, const char* faceName) {
    (void)faceName;  // one built-in face
    this->system = system;
}
