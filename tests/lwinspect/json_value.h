#pragma once
// A strict, minimal JSON reader for the tests: it accepts only well-formed
// JSON (RFC 8259) whose text is valid UTF-8, so a test that parses the
// tool's output also checks that the output is valid JSON.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class JsonValue {
public:
    enum class Type { Null, Bool, Number, String, Array, Object };

    // Nothing on malformed input; `error` (optional) then says where and why.
    static std::unique_ptr<JsonValue> Parse(std::string_view text, std::string* error = nullptr);

    Type type() const { return type_; }
    bool IsNull() const { return type_ == Type::Null; }
    bool AsBool() const;
    double AsNumber() const;
    const std::string& AsString() const;  // decoded UTF-8
    size_t size() const;                   // array elements or object members

    // Array element; fails the test (and returns a null value) when absent.
    const JsonValue& operator[](size_t index) const;
    // Object member; fails the test (and returns a null value) when absent.
    const JsonValue& operator[](std::string_view key) const;
    bool Has(std::string_view key) const;
    // Member keys in document order.
    std::vector<std::string> Keys() const;

    // Strings of an array of strings.
    std::vector<std::string> Strings() const;

private:
    friend class JsonParser;
    Type type_ = Type::Null;
    bool boolean_ = false;
    double number_ = 0.0;
    std::string string_;
    std::vector<JsonValue> elements_;
    std::vector<std::pair<std::string, JsonValue>> members_;
};
