/*
 * Writes JSON text straight into the caller's string, with a stack of open objects and arrays as
 * its only structure. Each value first passes through BeforeValue, which uses the top level to
 * decide on comma, line break and indentation. Key does this for the whole pair and sets
 * afterKey_, so the value that follows adds nothing before itself. End pops a level and, when the
 * last one closes, ends the text with a newline and marks it complete.
 */
#include "json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace lwinspect {

namespace {

void AppendReplacement(std::string* out) { out->append("\\ufffd"); }

// Length of the valid UTF-8 sequence at `text[i]`, or 0 when it is not one;
// `*bad` then receives the length of its maximal invalid subpart (at least 1).
size_t Utf8Sequence(std::string_view text, size_t i, size_t* bad) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t lead = byte(i);
    size_t length = 0;
    uint8_t secondLow = 0x80, secondHigh = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) secondLow = 0xA0;   // no overlong forms
        if (lead == 0xED) secondHigh = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) secondLow = 0x90;   // no overlong forms
        if (lead == 0xF4) secondHigh = 0x8F;  // nothing above U+10FFFF
    } else {
        *bad = 1;
        return 0;
    }
    for (size_t k = 1; k < length; ++k) {
        // Only the second byte has a narrowed range, set by the lead byte above; later ones take
        // the full 80 to BF.
        const uint8_t low = k == 1 ? secondLow : 0x80;
        const uint8_t high = k == 1 ? secondHigh : 0xBF;
        // For E2 82 41 the check fails at k = 2, so `*bad` is 2: the first two bytes become one
        // replacement and 41 is read again as 'A'. A sequence cut off by the end of the text is
        // handled the same way.
        if (i + k >= text.size() || byte(i + k) < low || byte(i + k) > high) {
            *bad = k;
            return 0;
        }
    }
    return length;
}

}  // namespace

std::string JsonString(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    // No step in the loop header: an ASCII byte advances by 1, a valid sequence by its length, an
    // invalid run by `bad`, which is at least 1, so the loop ends.
    for (size_t i = 0; i < text.size();) {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        if (c < 0x80) {
            switch (c) {
                case '"': out.append("\\\""); break;
                case '\\': out.append("\\\\"); break;
                case '\b': out.append("\\b"); break;
                case '\f': out.append("\\f"); break;
                case '\n': out.append("\\n"); break;
                case '\r': out.append("\\r"); break;
                case '\t': out.append("\\t"); break;
                default:
                    if (c < 0x20 || c == 0x7F) {
                        char escaped[8];
                        std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                        out.append(escaped);
                    } else {
                        out.push_back(static_cast<char>(c));
                    }
            }
            ++i;
            continue;
        }
        size_t bad = 0;
        const size_t length = Utf8Sequence(text, i, &bad);
        if (length == 0) {
            AppendReplacement(&out);
            i += bad;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    out.push_back('"');
    return out;
}

JsonWriter::JsonWriter(std::string* out) : out_(out) {}

void JsonWriter::NewLine(size_t depth) {
    out_->push_back('\n');
    out_->append(depth * 2, ' ');
}

void JsonWriter::BeforeValue() {
    // The key has already written the separator and counted the pair, so the flag is just used up
    // here.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (levels_.empty()) return;
    Level& level = levels_.back();
    if (level.count > 0) out_->append(level.inlineLayout ? ", " : ",");
    // The depth is the number of open levels, so a member of the outermost object is indented by
    // two spaces.
    if (!level.inlineLayout) NewLine(levels_.size());
    ++level.count;
}

void JsonWriter::BeginObject() {
    BeforeValue();
    out_->push_back('{');
    // Anything opened inside an inline array stays inline too, or its line breaks would split the
    // parent's line.
    const bool inlineLayout = !levels_.empty() && levels_.back().inlineLayout;
    levels_.push_back({true, inlineLayout, 0});
}

void JsonWriter::BeginArray(Layout layout) {
    BeforeValue();
    out_->push_back('[');
    const bool inlineLayout = layout == Layout::Inline || (!levels_.empty() && levels_.back().inlineLayout);
    levels_.push_back({false, inlineLayout, 0});
}

void JsonWriter::End(bool object) {
    if (levels_.empty() || levels_.back().object != object) return;  // unbalanced: ignored
    // Copied, because pop_back destroys the element that is still needed below.
    const Level level = levels_.back();
    levels_.pop_back();
    // Runs after the pop, so the bracket lines up with the line that opened it. An empty level
    // closes at once as {} or [].
    if (level.count > 0 && !level.inlineLayout) NewLine(levels_.size());
    out_->push_back(object ? '}' : ']');
    if (levels_.empty()) {
        out_->push_back('\n');
        complete_ = true;
    }
}

void JsonWriter::EndObject() { End(true); }
void JsonWriter::EndArray() { End(false); }

void JsonWriter::Key(std::string_view key) {
    if (levels_.empty() || !levels_.back().object) return;
    BeforeValue();
    out_->append(JsonString(key));
    out_->append(": ");
    afterKey_ = true;
}

void JsonWriter::String(std::string_view text) {
    BeforeValue();
    out_->append(JsonString(text));
}

void JsonWriter::StringOrNull(const std::optional<std::string>& text) {
    if (text) {
        String(std::string_view(*text));
    } else {
        Null();
    }
}

void JsonWriter::Int(int64_t value) {
    BeforeValue();
    // The longest value, -9223372036854775808, takes 20 characters. to_chars adds no terminator,
    // so the length comes from result.ptr.
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    out_->append(digits, result.ptr);
}

void JsonWriter::Float(float value) {
    // Tested before BeforeValue, since Null calls it itself; a second call would write another
    // separator and count the element twice.
    if (!std::isfinite(value)) {
        Null();
        return;
    }
    BeforeValue();
    char digits[48];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    out_->append(digits, result.ptr);
}

void JsonWriter::Bool(bool value) {
    BeforeValue();
    out_->append(value ? "true" : "false");
}

void JsonWriter::Null() {
    BeforeValue();
    out_->append("null");
}

void JsonWriter::Floats(const float* values, int count) {
    BeginArray(Layout::Inline);
    for (int i = 0; i < count; ++i) Float(values[i]);
    EndArray();
}

}  // namespace lwinspect
