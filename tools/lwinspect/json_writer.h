#pragma once
// A small streaming JSON writer: objects, arrays, keys and scalar values,
// indented two spaces per level. Arrays opened inline keep their elements on
// one line (vectors, colours, lists of names).
//
// Strings are written as valid UTF-8 JSON whatever bytes they hold: quotes
// and backslashes are escaped, control bytes (and DEL) become \uXXXX, and
// every byte run that is not valid UTF-8 becomes one U+FFFD per maximal
// invalid subsequence. Floats use their shortest round-trip form; NaN and
// the infinities, which JSON cannot hold, are written as null.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lwinspect {

// `text` as a JSON string literal, quotes included.
std::string JsonString(std::string_view text);

class JsonWriter {
public:
    enum class Layout { Block, Inline };

    // Appends to `out`, which must outlive the writer.
    explicit JsonWriter(std::string* out);

    void BeginObject();
    void EndObject();
    void BeginArray(Layout layout = Layout::Block);
    void EndArray();
    // The key of the next value; only inside an object.
    void Key(std::string_view key);

    void String(std::string_view text);
    // The text, or null when there is none.
    void StringOrNull(const std::optional<std::string>& text);
    void Int(int64_t value);
    void Float(float value);
    void Bool(bool value);
    void Null();

    // An inline array of floats.
    void Floats(const float* values, int count);

    // True once the single top-level value is complete.
    bool Complete() const { return complete_; }

private:
    struct Level {
        bool object;
        bool inlineLayout;
        int count;
    };
    // Separator and indentation before a value (after a key: nothing).
    void BeforeValue();
    void NewLine(size_t depth);
    void End(bool object);

    std::string* out_;
    std::vector<Level> levels_;
    bool afterKey_ = false;
    bool complete_ = false;
};

}  // namespace lwinspect
