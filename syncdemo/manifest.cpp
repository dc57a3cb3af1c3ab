/*
 * Turns the text of a demo's manifest into a Manifest, or into one error line. ParseManifest walks
 * the bytes line by line, cuts each into words with TakeWord and has names, rows and rates tested
 * by small checkers. It collects the entries in a local Manifest and hands that over after the
 * checks on the whole text have passed, so a refused manifest leaves the caller's untouched.
 * PartIndex stands apart: it turns a track's value into an index of the listed parts.
 */
#include "syncdemo/manifest.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace syncdemo {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The next word of `rest`, which then holds what follows it (blanks skipped).
std::string_view TakeWord(std::string_view& rest) {
    // The word is a view into the caller's bytes, not a copy, so what has to outlive the parse is
    // copied into a std::string. From "intro  scene a b.lws" it returns "intro" and leaves "scene
    // a b.lws"; with no word left it returns an empty view.
    size_t start = 0;
    while (start < rest.size() && IsBlank(rest[start])) ++start;
    size_t end = start;
    while (end < rest.size() && !IsBlank(rest[end])) ++end;
    const std::string_view word = rest.substr(start, end - start);
    while (end < rest.size() && IsBlank(rest[end])) ++end;
    rest = rest.substr(end);
    return word;
}

std::string_view TrimEnd(std::string_view text) {
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool IsPartName(std::string_view name) {
    if (name.empty() || name.size() > kMaxPartName) return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-';
        if (!ok) return false;
    }
    return true;
}

// A whole number of rows, decimal, without sign.
bool ParseRow(std::string_view word, uint32_t* row) {
    // Ten digits are enough for 4294967295, the largest row, and ten nines still fit the 64-bit
    // sum, so the loop cannot overflow. 4294967296 gets through the loop and is refused by the
    // range check after it.
    if (word.empty() || word.size() > 10) return false;
    uint64_t value = 0;
    for (const char c : word) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > UINT32_MAX) return false;
    *row = static_cast<uint32_t>(value);
    return true;
}

bool ParseRate(std::string_view word, double* rate) {
    if (word.empty() || word.size() > 32) return false;
    const std::string text(word);
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    // Refuses what strtod alone would let through: "12x" stops before the end of the text, "1e999"
    // sets errno, and "inf" or "nan" is not finite. "1e3" passes and is just within the limit.
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(value)) return false;
    if (!(value > 0.0) || value > kMaxRowsPerSecond) return false;
    *rate = value;
    return true;
}

std::string Quoted(std::string_view text) {
    // Control bytes become '?' and text is cut after 40 bytes, so a stray character in the
    // manifest cannot break up the one-line message.
    constexpr size_t kShown = 40;
    std::string shown(text.substr(0, kShown));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return "\"" + shown + (text.size() > kShown ? "...\"" : "\"");
}

}  // namespace

bool ParseManifest(const uint8_t* bytes, size_t size, Manifest* manifest, std::string* error) {
    Manifest result;
    // Line numbers start at 1, so 0 in these two means that no such line has been seen yet.
    int rateLine = 0;
    int endLine = 0;
    const std::string file = kManifestName;
    const auto fail = [&](int line, const std::string& what) {
        *error = file + ":" + std::to_string(line) + ": " + what;
        return false;
    };
    std::string_view text(reinterpret_cast<const char*>(bytes), bytes != nullptr ? size : 0);
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a UTF-8 mark some editors write
    int number = 0;
    while (!text.empty()) {
        ++number;
        const size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find('\0') != std::string_view::npos) return fail(number, "a NUL byte: this is not a text file");
        // Has to come before the words are taken: music and part entries keep the rest of the line
        // as the file name, and blanks at its end would become part of it.
        line = TrimEnd(line);
        std::string_view rest = line;
        const std::string_view keyword = TakeWord(rest);
        if (keyword.empty() || keyword.front() == '#') continue;

        if (keyword == "music") {
            if (rest.empty()) return fail(number, "music: no file named");
            if (!result.music.empty())
                return fail(number, "music: a second music line (the first is line " +
                                        std::to_string(result.musicLine) + ")");
            // The rate's branch makes the same test the other way round, so the clash is found
            // whichever line comes first.
            if (rateLine != 0)
                return fail(number, "music: rows-per-second was given on line " + std::to_string(rateLine) +
                                        "; a demo has music or a rate, not both");
            result.music = std::string(rest);
            result.musicLine = number;
        } else if (keyword == "rows-per-second") {
            const std::string_view word = TakeWord(rest);
            if (!result.music.empty())
                return fail(number, "rows-per-second: music was given on line " + std::to_string(result.musicLine) +
                                        "; a demo has music or a rate, not both");
            if (rateLine != 0)
                return fail(number, "rows-per-second: a second rate (the first is line " + std::to_string(rateLine) +
                                        ")");
            if (!ParseRate(word, &result.rowsPerSecond) || !rest.empty())
                return fail(number, "rows-per-second: " + Quoted(word.empty() ? line.substr(keyword.size()) : word) +
                                        " is not a number above 0 and at most 1000");
            rateLine = number;
        } else if (keyword == "end") {
            const std::string_view word = TakeWord(rest);
            if (endLine != 0)
                return fail(number, "end: a second end (the first is line " + std::to_string(endLine) + ")");
            uint32_t row = 0;
            // Nothing may follow the number, so "end 64 rows" is refused instead of being read as
            // 64.
            if (!ParseRow(word, &row) || !rest.empty())
                return fail(number, "end: " + Quoted(word) + " is not a row number (a whole number from 0)");
            result.endRow = row;
            endLine = number;
        } else if (keyword == "part") {
            const std::string_view name = TakeWord(rest);
            const std::string_view kind = TakeWord(rest);
            if (name.empty() || kind.empty() || rest.empty())
                return fail(number, "part: expected \"part NAME scene FILE\" or \"part NAME picture FILE\"");
            if (!IsPartName(name))
                return fail(number, "part: " + Quoted(name) +
                                        " is not a part name (1 to 64 letters, digits, '_' and '-')");
            for (const PartEntry& other : result.parts)
                if (other.name == name)
                    return fail(number, "part: the name " + Quoted(name) + " is taken by line " +
                                            std::to_string(other.line));
            PartEntry part;
            if (kind == "scene")
                part.kind = PartKind::Scene;
            else if (kind == "picture")
                part.kind = PartKind::Picture;
            else
                return fail(number, "part: " + Quoted(kind) + " is neither scene nor picture");
            if (result.parts.size() >= kMaxParts)
                return fail(number, "part: more than " + std::to_string(kMaxParts) + " parts");
            part.name = std::string(name);
            part.file = std::string(rest);
            part.line = number;
            result.parts.push_back(std::move(part));
        } else {
            return fail(number, "unknown keyword " + Quoted(keyword) +
                                    " (music, rows-per-second, end, part; # starts a comment)");
        }
    }
    // These checks wait until the last line is read because the entries may come in any order.
    if (result.music.empty() && rateLine == 0) {
        *error = file + ": neither a music line nor a rows-per-second line";
        return false;
    }
    if (result.music.empty() && !result.endRow) {
        *error = file + ": a demo without music needs an end line (the row it ends on)";
        return false;
    }
    if (result.parts.empty()) {
        *error = file + ": no part is listed";
        return false;
    }
    *manifest = std::move(result);
    return true;
}

int PartIndex(double value, size_t count) {
    if (!std::isfinite(value)) return -1;
    // Rounding down keeps -0.5 off part 0: it becomes -1 and selects nothing, where a plain cast
    // would give 0. With 3 parts, 2.9 gives 2 and 3.0 gives -1.
    const double index = std::floor(value);
    if (index < 0.0 || index >= static_cast<double>(count)) return -1;
    return static_cast<int>(index);
}

}  // namespace syncdemo
