/*
 * Reads JSON text by recursive descent into a tree of JsonValue nodes and gives tests checked
 * access to that tree. Parse runs one JsonParser over the text; its single cursor moves forward as
 * Value picks a routine by the first byte and the containers call Value again. The first failure
 * is recorded with its byte offset, and false then travels up through the callers until Parse
 * drops the tree. The accessors report a wrong type or a missing entry as a GoogleTest failure and
 * return a default, so the test goes on.
 */
#include "json_value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace {

// One shared null value that lives until the program ends, so operator[] can return a reference
// when nothing was found. A chained lookup then adds more failures instead of following a bad
// reference.
const JsonValue& NullValue() {
    static const JsonValue value;
    return value;
}

// Encodes a code point in one to four bytes. For U+00E9 the lead byte is 0xC0 | 3 = 0xC3 and the
// second is 0x80 | 0x29 = 0xA9. String rules out surrogates before it calls this, and a surrogate
// pair reaches 0x10FFFF at most.
void AppendUtf8(std::string* out, uint32_t code) {
    if (code < 0x80) {
        out->push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (code >> 6)));
        out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (code >> 12)));
        out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (code >> 18)));
        out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

}  // namespace

// Keeps the cursor and the first error of one parse. It fills the private fields of JsonValue as a
// friend. The text is only viewed and must outlive the parser.
class JsonParser {
public:
    explicit JsonParser(std::string_view text) : text_(text) {}

    // Accepts exactly one value with optional space around it, so {"a":1} x fails at the x.
    bool Document(JsonValue* value) {
        SkipSpace();
        if (!Value(value, 0)) return false;
        SkipSpace();
        return pos_ == text_.size() || Fail("text after the value");
    }

    std::string error;

private:
    bool Fail(const char* why) {
        // Keeps the first reason, which comes from the innermost routine and names the real place.
        // It returns false so that callers can fail and return in one statement.
        if (error.empty()) error = std::string(why) + " at byte " + std::to_string(pos_);
        return false;
    }
    // These four bytes are the only white space JSON allows; another kind stays in place and fails
    // in the next routine.
    void SkipSpace() {
        while (pos_ < text_.size() &&
               (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r')) {
            ++pos_;
        }
    }
    bool Literal(std::string_view word) {
        // The cursor is at most the text's length here, so substr cannot throw. Near the end it
        // gives a shorter piece, which compares unequal.
        if (text_.substr(pos_, word.size()) != word) return Fail("bad literal");
        pos_ += word.size();
        return true;
    }

    // Expects the cursor on the first byte of the value and a fresh JsonValue, because the
    // containers and strings append to what is there.
    bool Value(JsonValue* value, int depth) {
        // Bounds the recursion, and with it the stack. The outermost value has depth 0, so depth
        // 64 is still read and depth 65 is refused.
        if (depth > 64) return Fail("nested too deeply");
        if (pos_ >= text_.size()) return Fail("unexpected end");
        const char c = text_[pos_];
        switch (c) {
            case '{': return Object(value, depth);
            case '[': return Array(value, depth);
            case '"': value->type_ = JsonValue::Type::String; return String(&value->string_);
            case 't': value->type_ = JsonValue::Type::Bool; value->boolean_ = true; return Literal("true");
            case 'f': value->type_ = JsonValue::Type::Bool; value->boolean_ = false; return Literal("false");
            case 'n': value->type_ = JsonValue::Type::Null; return Literal("null");
            // Whatever starts no other value is tried as a number, so nan ends here with "bad
            // number".
            default: return Number(value);
        }
    }

    bool Object(JsonValue* value, int depth) {
        value->type_ = JsonValue::Type::Object;
        ++pos_;
        SkipSpace();
        // The empty object is settled before the loop. Inside the loop a key must follow each
        // comma, which makes {"a":1,} fail.
        if (pos_ < text_.size() && text_[pos_] == '}') {
            ++pos_;
            return true;
        }
        for (;;) {
            SkipSpace();
            if (pos_ >= text_.size() || text_[pos_] != '"') return Fail("expected a key");
            std::string key;
            if (!String(&key)) return false;
            SkipSpace();
            if (pos_ >= text_.size() || text_[pos_] != ':') return Fail("expected ':'");
            ++pos_;
            SkipSpace();
            JsonValue member;
            if (!Value(&member, depth + 1)) return false;
            // Members keep the order of the text, and a repeated key is stored again; lookups then
            // find the first one.
            value->members_.emplace_back(std::move(key), std::move(member));
            SkipSpace();
            if (pos_ < text_.size() && text_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < text_.size() && text_[pos_] == '}') {
                ++pos_;
                return true;
            }
            return Fail("expected ',' or '}'");
        }
    }

    bool Array(JsonValue* value, int depth) {
        value->type_ = JsonValue::Type::Array;
        ++pos_;
        SkipSpace();
        if (pos_ < text_.size() && text_[pos_] == ']') {
            ++pos_;
            return true;
        }
        for (;;) {
            SkipSpace();
            JsonValue element;
            // After a comma another value must follow: in [1,] the bracket reaches Number and is
            // refused. [1 2] fails below, where a comma or bracket is due.
            if (!Value(&element, depth + 1)) return false;
            value->elements_.push_back(std::move(element));
            SkipSpace();
            if (pos_ < text_.size() && text_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < text_.size() && text_[pos_] == ']') {
                ++pos_;
                return true;
            }
            return Fail("expected ',' or ']'");
        }
    }

    bool Hex4(uint32_t* code) {
        if (pos_ + 4 > text_.size()) return Fail("short \\u escape");
        *code = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = text_[pos_++];
            uint32_t digit;
            if (h >= '0' && h <= '9') digit = static_cast<uint32_t>(h - '0');
            else if (h >= 'a' && h <= 'f') digit = static_cast<uint32_t>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F') digit = static_cast<uint32_t>(h - 'A' + 10);
            else return Fail("bad hex digit");
            *code = *code * 16 + digit;
        }
        return true;
    }

    // One raw UTF-8 sequence, checked strictly (no overlongs, surrogates or
    // values above U+10FFFF).
    bool RawUtf8(std::string* out) {
        const auto byte = [&](size_t k) { return static_cast<uint8_t>(text_[k]); };
        const uint8_t lead = byte(pos_);
        size_t length;
        // Only the second byte has a narrower range, and only after some leads. After 0xE0 it must
        // be at least 0xA0, so the overlong E0 80 AF is refused; after 0xED at most 0x9F, which
        // shuts out the surrogates.
        uint8_t low = 0x80, high = 0xBF;
        // 0xC0 and 0xC1 could only begin overlong forms, so they fall through to the error like a
        // lone continuation byte.
        if (lead >= 0xC2 && lead <= 0xDF) length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return Fail("invalid UTF-8 lead byte");
        }
        for (size_t k = 1; k < length; ++k) {
            if (pos_ + k >= text_.size()) return Fail("truncated UTF-8");
            const uint8_t b = byte(pos_ + k);
            if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return Fail("invalid UTF-8 continuation");
        }
        // The cursor stays on the lead byte until the whole sequence has passed, so errors name
        // its start and no partial sequence is copied.
        out->append(text_.substr(pos_, length));
        pos_ += length;
        return true;
    }

    // Appends the decoded text to out and moves from the opening quote to just past the closing
    // one. It serves both keys and string values.
    bool String(std::string* out) {
        ++pos_;  // opening quote
        for (;;) {
            if (pos_ >= text_.size()) return Fail("unterminated string");
            // The byte must be unsigned: where char is signed, bytes from 0x80 up would be
            // negative and be taken for control bytes below.
            const uint8_t c = static_cast<uint8_t>(text_[pos_]);
            if (c == '"') {
                ++pos_;
                return true;
            }
            if (c < 0x20) return Fail("raw control byte in a string");
            if (c >= 0x80) {
                if (!RawUtf8(out)) return false;
                continue;
            }
            if (c != '\\') {
                out->push_back(static_cast<char>(c));
                ++pos_;
                continue;
            }
            if (++pos_ >= text_.size()) return Fail("unterminated escape");
            const char e = text_[pos_++];
            switch (e) {
                case '"': out->push_back('"'); break;
                case '\\': out->push_back('\\'); break;
                case '/': out->push_back('/'); break;
                case 'b': out->push_back('\b'); break;
                case 'f': out->push_back('\f'); break;
                case 'n': out->push_back('\n'); break;
                case 'r': out->push_back('\r'); break;
                case 't': out->push_back('\t'); break;
                case 'u': {
                    uint32_t code = 0;
                    if (!Hex4(&code)) return false;
                    if (code >= 0xD800 && code <= 0xDBFF) {
                        uint32_t second = 0;
                        if (text_.substr(pos_, 2) != "\\u") return Fail("lone high surrogate");
                        pos_ += 2;
                        // If Hex4 fails, its own message stays, because Fail keeps the first one.
                        if (!Hex4(&second) || second < 0xDC00 || second > 0xDFFF) return Fail("bad surrogate pair");
                        code = 0x10000 + ((code - 0xD800) << 10) + (second - 0xDC00);
                    } else if (code >= 0xDC00 && code <= 0xDFFF) {
                        return Fail("lone low surrogate");
                    }
                    AppendUtf8(out, code);
                    break;
                }
                default: return Fail("unknown escape");
            }
        }
    }

    // Checks the JSON grammar by hand and converts afterwards, since strtod alone would also take
    // forms such as nan, hex numbers or a leading plus.
    bool Number(JsonValue* value) {
        const size_t start = pos_;
        auto digits = [&] {
            const size_t from = pos_;
            while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
            return pos_ > from;
        };
        if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
        // A leading zero ends the integer part. In 01 the 1 is left over and Document refuses it.
        if (pos_ < text_.size() && text_[pos_] == '0') {
            ++pos_;
        } else if (!digits()) {
            return Fail("bad number");
        }
        if (pos_ < text_.size() && text_[pos_] == '.') {
            ++pos_;
            if (!digits()) return Fail("bad fraction");
        }
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
            if (!digits()) return Fail("bad exponent");
        }
        value->type_ = JsonValue::Type::Number;
        // The slice is copied because strtod needs a terminating zero, which a view into the text
        // does not have.
        value->number_ = std::strtod(std::string(text_.substr(start, pos_ - start)).c_str(), nullptr);
        return true;
    }

    std::string_view text_;
    size_t pos_ = 0;
};

// On success error is left untouched. On failure the half-filled tree is freed and null is
// returned.
std::unique_ptr<JsonValue> JsonValue::Parse(std::string_view text, std::string* error) {
    auto value = std::make_unique<JsonValue>();
    JsonParser parser(text);
    if (!parser.Document(value.get())) {
        if (error) *error = parser.error;
        return nullptr;
    }
    return value;
}

// A wrong type is recorded as a failure without ending the test. The field then still has its
// default, here false, because the parser sets only the field that belongs to the type.
bool JsonValue::AsBool() const {
    EXPECT_EQ(type_, Type::Bool);
    return boolean_;
}

double JsonValue::AsNumber() const {
    EXPECT_EQ(type_, Type::Number);
    return number_;
}

const std::string& JsonValue::AsString() const {
    EXPECT_EQ(type_, Type::String);
    return string_;
}

// A null, number, string or boolean has no members, so its size is 0 and no failure is recorded.
size_t JsonValue::size() const { return type_ == Type::Array ? elements_.size() : members_.size(); }

const JsonValue& JsonValue::operator[](size_t index) const {
    if (type_ != Type::Array || index >= elements_.size()) {
        ADD_FAILURE() << "no array element " << index;
        return NullValue();
    }
    return elements_[index];
}

// Searches the members in order, so the first of equal keys wins. A value that is not an object is
// reported like a missing key.
const JsonValue& JsonValue::operator[](std::string_view key) const {
    if (type_ == Type::Object) {
        for (const auto& member : members_) {
            if (member.first == key) return member.second;
        }
    }
    ADD_FAILURE() << "no member \"" << key << "\"";
    return NullValue();
}

// Asks without failing the test, for members that may rightly be absent.
bool JsonValue::Has(std::string_view key) const {
    if (type_ != Type::Object) return false;
    for (const auto& member : members_) {
        if (member.first == key) return true;
    }
    return false;
}

std::vector<std::string> JsonValue::Keys() const {
    std::vector<std::string> keys;
    for (const auto& member : members_) keys.push_back(member.first);
    return keys;
}

// An element that is not a string records a failure and adds an empty string, so the positions
// still match.
std::vector<std::string> JsonValue::Strings() const {
    std::vector<std::string> strings;
    EXPECT_EQ(type_, Type::Array);
    for (const JsonValue& element : elements_) strings.push_back(element.AsString());
    return strings;
}
