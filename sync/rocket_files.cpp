/*
 * Reads and writes sync tracks in two forms: the editor's XML document and one small binary file
 * per track. Readers build their result in a local and hand it over only after every check has
 * passed, so a failure leaves the caller's output as it was. Both refuse a row that occurs twice,
 * which they find by sorting and comparing neighbours. Saving runs the other way: each track name
 * is checked, turned into an escaped file name, and its bytes are written to a side file that is
 * then renamed into place.
 */
#include "sync/rocket_files.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <unordered_set>

namespace synctrack {

namespace {

// Four bytes of row, four of value, one of interpolation.
constexpr size_t kKeyBytes = 9;

// An attribute as the error line shows it: control bytes (a line break in
// a damaged value) as \xNN so that the error stays one line, and at most
// 40 bytes of it.
std::string Quoted(const char* text) {
    // The limit counts bytes of the input; an escaped byte takes four characters in the output, so
    // the quoted text can be longer than this.
    constexpr size_t kShown = 40;
    std::string quoted = "\"";
    size_t i = 0;
    for (; text[i] != '\0' && i < kShown; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            // Four characters such as \x0A and the terminating zero.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            quoted += escape;
        } else {
            quoted += static_cast<char>(c);
        }
    }
    // The loop ends at the terminator or at the limit; a byte still left at i means the text was
    // cut, which the dots show.
    return quoted + (text[i] != '\0' ? "\"..." : "\"");
}

// "file:line: what".
std::string At(const std::string& fileName, int line, const std::string& what) {
    return fileName + ":" + std::to_string(std::max(line, 1)) + ": " + what;
}

// Digits only, no sign or space: rows and interpolations are written as
// plain unsigned numbers, and anything else is a damaged file.
bool ParseUnsigned(const char* text, uint64_t limit, uint64_t* value) {
    // Without this an empty attribute would pass the loop and count as 0.
    if (*text == '\0') return false;
    uint64_t result = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return false;
        result = result * 10 + static_cast<uint64_t>(*c - '0');
        // Checking after each digit also prevents wrap-around: result is at most limit before the
        // next multiplication, and the largest limit passed here is UINT32_MAX, so ten times it
        // still fits 64 bits.
        if (result > limit) return false;
    }
    *value = result;
    return true;
}

// A number in the "C" locale whatever the program's locale is (a demo may
// set one for its texts); the whole text must be the number.
bool ParseFiniteFloat(const char* text, float* value) {
    // Created once, on the first call, and kept for the life of the program. Under a locale with a
    // decimal comma, plain strtof would stop at the point in "0.5".
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // strtof_l skips leading white space itself, so a text such as " 1" has to be refused
    // beforehand. The cast matters because isspace is undefined for negative char values.
    if (*text == '\0' || std::isspace(static_cast<unsigned char>(*text))) return false;
    char* end = nullptr;
    const float parsed = strtof_l(text, &end, cLocale);
    // "1.5x" leaves end at the x and is refused; "inf", "nan" and an overflowing "1e999" parse in
    // full but are not finite.
    if (end == text || *end != '\0' || !std::isfinite(parsed)) return false;
    *value = parsed;
    return true;
}

// Fills the key field by field, so after a failure it may be half set; ReadTrack drops it in that
// case.
bool ReadKey(const tinyxml2::XMLElement& element, const std::string& fileName, Key* key, std::string* error) {
    const int line = element.GetLineNum();
    const char* row = element.Attribute("row");
    const char* value = element.Attribute("value");
    const char* interpolation = element.Attribute("interpolation");
    uint64_t number = 0;
    if (row == nullptr) {
        *error = At(fileName, line, "key without a row");
        return false;
    }
    if (!ParseUnsigned(row, UINT32_MAX, &number)) {
        *error = At(fileName, line, "key row " + Quoted(row) + " is not a whole number in 0..4294967295");
        return false;
    }
    key->row = static_cast<uint32_t>(number);
    if (value == nullptr) {
        *error = At(fileName, line, "key without a value");
        return false;
    }
    if (!ParseFiniteFloat(value, &key->value)) {
        *error = At(fileName, line, "key value " + Quoted(value) + " is not a finite number");
        return false;
    }
    // number still holds the row here. Without the reset, a key at row 64 with no interpolation
    // attribute would get interpolation 64.
    number = 0;  // the editor's default: step
    if (interpolation != nullptr && !ParseUnsigned(interpolation, kMaxInterpolation, &number)) {
        *error = At(fileName, line, "key interpolation " + Quoted(interpolation) + " is not 0..3");
        return false;
    }
    key->interpolation = static_cast<Interpolation>(number);
    return true;
}

bool ReadTrack(const tinyxml2::XMLElement& element, const std::string& fileName, Track* track, std::string* error) {
    std::vector<Key> keys;
    std::vector<int> lines;
    for (const tinyxml2::XMLElement* child = element.FirstChildElement("key"); child != nullptr;
         child = child->NextSiblingElement("key")) {
        Key key;
        if (!ReadKey(*child, fileName, &key, error)) return false;
        keys.push_back(key);
        lines.push_back(child->GetLineNum());
    }
    // A row twice is named at its second key in the file.
    std::vector<size_t> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a].row < keys[b].row; });
    for (size_t i = 1; i < order.size(); ++i) {
        if (keys[order[i]].row == keys[order[i - 1]].row) {
            const std::string row = std::to_string(keys[order[i]].row);
            *error = At(fileName, lines[order[i]], "row " + row + " twice in track " + Quoted(track->Name().c_str()));
            return false;
        }
    }
    // Rows are distinct and interpolations in range: SetKeys takes them.
    return track->SetKeys(std::move(keys));
}

std::string TinyXmlError(const tinyxml2::XMLDocument& document) {
    std::string name = tinyxml2::XMLDocument::ErrorIDToName(document.ErrorID());
    // "XML_ERROR_MISMATCHED_ELEMENT" -> "mismatched element"
    if (name.rfind("XML_ERROR_", 0) == 0) name.erase(0, 10);
    // Some tinyxml2 names have no ERROR part, such as XML_NO_ATTRIBUTE, and lose only this shorter
    // prefix.
    if (name.rfind("XML_", 0) == 0) name.erase(0, 4);
    for (char& c : name) c = c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return "malformed XML (" + name + ")";
}

// '-' is missing on purpose of the escape scheme: a '-' in a file name then starts an escape and
// nothing else. Plain ranges keep the result independent of the locale, which isalnum would not.
bool KeptInName(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '/';
}

// Lower-case digits are refused because TrackFileName writes upper-case ones; accepting both would
// let two file names stand for one track.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Assembled byte by byte, so neither the host's byte order nor the alignment of p matters.
uint32_t LoadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Lowest byte first: 258 is stored as 02 01 00 00.
void StoreU32(uint32_t value, std::vector<uint8_t>* out) {
    for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<uint8_t>(value >> shift));
}

}  // namespace

bool ReadDocument(const uint8_t* bytes, size_t size, const std::string& fileName, std::vector<Track>* tracks,
                  std::string* error) {
    // tinyxml2 reads a text up to its first zero byte (and reads the first
    // byte even of an empty one): both are refused here.
    if (size == 0) {
        *error = At(fileName, 1, "malformed XML (empty document)");
        return false;
    }
    if (const void* zero = std::memchr(bytes, 0, size)) {
        const auto* end = static_cast<const uint8_t*>(zero);
        *error = At(fileName, 1 + static_cast<int>(std::count(bytes, end, '\n')), "malformed XML (a zero byte)");
        return false;
    }
    // Owns every element and attribute string; the pointers taken below are valid only while it
    // lives.
    tinyxml2::XMLDocument document;
    if (document.Parse(reinterpret_cast<const char*>(bytes), size) != tinyxml2::XML_SUCCESS) {
        *error = At(fileName, document.ErrorLineNum(), TinyXmlError(document));
        return false;
    }
    const tinyxml2::XMLElement* root = document.RootElement();
    // tinyxml2 takes elements after the root; a document has one.
    if (root != nullptr && root->NextSiblingElement() != nullptr) {
        *error = At(fileName, root->NextSiblingElement()->GetLineNum(), "malformed XML (a second root element)");
        return false;
    }
    // The editor's root holds `tracks`; older editors wrote `tracks` as the root.
    std::vector<const tinyxml2::XMLElement*> lists;
    // A `sync` root may hold several `tracks` lists; all are gathered so that one loop serves both
    // layouts.
    if (root != nullptr && std::strcmp(root->Name(), "sync") == 0) {
        for (auto* list = root->FirstChildElement("tracks"); list != nullptr; list = list->NextSiblingElement("tracks"))
            lists.push_back(list);
    } else if (root != nullptr && std::strcmp(root->Name(), "tracks") == 0) {
        lists.push_back(root);
    } else {
        *error = At(fileName, root != nullptr ? root->GetLineNum() : 1,
                    std::string("root element ") + (root != nullptr ? Quoted(root->Name()) : "(none)") +
                        " is neither \"sync\" nor \"tracks\"");
        return false;
    }
    // Collected here and moved to *tracks at the very end, so an error in a late track does not
    // leave a partial set behind.
    std::vector<Track> read;
    std::unordered_set<std::string> names;
    for (const tinyxml2::XMLElement* list : lists) {
        for (auto* element = list->FirstChildElement("track"); element != nullptr;
             element = element->NextSiblingElement("track")) {
            const char* name = element->Attribute("name");
            if (name == nullptr || *name == '\0') {
                *error = At(fileName, element->GetLineNum(), "track without a name");
                return false;
            }
            // insert reports false for a name already present. The set spans all lists, so a
            // repeat in a second `tracks` element is refused too.
            if (!names.insert(name).second) {
                *error = At(fileName, element->GetLineNum(), "track " + Quoted(name) + " twice");
                return false;
            }
            Track track(name);
            if (!ReadTrack(*element, fileName, &track, error)) return false;
            read.push_back(std::move(track));
        }
    }
    *tracks = std::move(read);
    return true;
}

// With prefix "sync", the name "a b#1" becomes "sync_a-20b-231.track". A '/' is kept, so such a
// name leads into a subdirectory.
std::string TrackFileName(const std::string& prefix, const std::string& trackName) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string file = prefix + "_";
    for (const char c : trackName) {
        // A plain char may be negative, and its shifted value would then index outside kHex.
        const auto byte = static_cast<unsigned char>(c);
        if (KeptInName(byte)) {
            file += c;
        } else {
            file += '-';
            file += kHex[byte >> 4];
            file += kHex[byte & 15];
        }
    }
    return file + ".track";
}

bool TrackNameFromFileName(const std::string& fileName, const std::string& prefix, std::string* trackName) {
    const std::string head = prefix + "_";
    const std::string tail = ".track";
    // The size test comes first: it demands at least one byte of name and keeps prefix and suffix
    // from overlapping, so the subtraction in the last comparison cannot wrap.
    if (fileName.size() <= head.size() + tail.size() || fileName.compare(0, head.size(), head) != 0 ||
        fileName.compare(fileName.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    std::string name;
    const size_t end = fileName.size() - tail.size();
    for (size_t i = head.size(); i < end; ++i) {
        const char c = fileName[i];
        if (c == '-') {
            // Both digits must lie before ".track". For "-20" they are 2 and 0, giving 2 * 16 + 0
            // = 32, a space.
            const int high = i + 2 < end ? HexDigit(fileName[i + 1]) : -1;
            const int low = i + 2 < end ? HexDigit(fileName[i + 2]) : -1;
            if (high < 0 || low < 0) return false;
            name += static_cast<char>(high * 16 + low);
            // Skips the two digits; the loop's own increment steps past the '-'.
            i += 2;
        } else if (KeptInName(static_cast<unsigned char>(c))) {
            name += c;
        } else {
            return false;  // TrackFileName never writes it: not one of ours
        }
    }
    *trackName = std::move(name);
    return true;
}

bool ReadTrackFile(const uint8_t* bytes, size_t size, const std::string& fileName, std::vector<Key>* keys,
                   std::string* error) {
    // The count itself takes four bytes; reading it from a shorter buffer would run past the end.
    if (size < 4) {
        *error = fileName + ": too short for a key count (" + std::to_string(size) + " bytes)";
        return false;
    }
    const uint32_t count = LoadU32(bytes);
    // The count is checked against the size before anything is made from it.
    const uint64_t expected = static_cast<uint64_t>(count) * kKeyBytes + 4;
    // Only an exact match goes on: 2 keys need 22 bytes. This bounds both the allocation and the
    // reads below by the real file size. The product is 64-bit because a large count times 9 would
    // wrap in 32 bits.
    if (expected != size) {
        *error = fileName + ": " + (size < expected ? "truncated" : "oversized") + ": " + std::to_string(count) +
                 " keys need " + std::to_string(expected) + " bytes, the file has " + std::to_string(size);
        return false;
    }
    std::vector<Key> read(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = bytes + 4 + static_cast<size_t>(i) * kKeyBytes;
        Key& key = read[i];
        key.row = LoadU32(p);
        key.value = ValueFromBits(LoadU32(p + 4));
        const std::string which = "key " + std::to_string(i) + " (row " + std::to_string(key.row) + ")";
        if (!std::isfinite(key.value)) {
            *error = fileName + ": " + which + ": value is not a finite number";
            return false;
        }
        if (p[8] > kMaxInterpolation) {
            *error = fileName + ": " + which + ": interpolation " + std::to_string(p[8]) + " is not 0..3";
            return false;
        }
        key.interpolation = static_cast<Interpolation>(p[8]);
    }
    // Keys may stand in any order in the file; sorting returns them by ascending row and puts
    // equal rows next to each other for the check.
    std::stable_sort(read.begin(), read.end(), [](const Key& a, const Key& b) { return a.row < b.row; });
    for (size_t i = 1; i < read.size(); ++i) {
        if (read[i].row == read[i - 1].row) {
            *error = fileName + ": row " + std::to_string(read[i].row) + " twice";
            return false;
        }
    }
    *keys = std::move(read);
    return true;
}

// The counterpart of ReadTrackFile: 4 bytes of count and 9 per key, in the order in which the
// track holds them. An empty track still gives the 4 bytes of a zero count.
std::vector<uint8_t> WriteTrackFile(const Track& track) {
    std::vector<uint8_t> out;
    out.reserve(4 + track.Keys().size() * kKeyBytes);
    StoreU32(static_cast<uint32_t>(track.Keys().size()), &out);
    for (const Key& key : track.Keys()) {
        StoreU32(key.row, &out);
        StoreU32(ValueBits(key.value), &out);
        out.push_back(static_cast<uint8_t>(key.interpolation));
    }
    return out;
}

namespace {

// A track name keeps its '/' as Rocket's library does (groups as
// directories), but it names what the editor sent: a name that would climb
// out of the prefix's directory ("..", a leading '/') or name a directory
// itself is not written.
bool StaysInside(const std::string& trackName) {
    if (trackName.empty() || trackName.front() == '/' || trackName.back() == '/') return false;
    size_t start = 0;
    for (;;) {
        // Takes the name one part at a time: "a/../b" passes "a" and is refused at "..", while
        // "a//b" is refused for its empty part.
        const size_t end = trackName.find('/', start);
        const std::string part = trackName.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

}  // namespace

bool SaveTrackFiles(const std::string& prefix, const std::vector<const Track*>& tracks, std::string* error) {
    // All names are checked before the first file is opened, so one bad name means that nothing is
    // written.
    for (const Track* track : tracks) {
        if (!StaysInside(track->Name())) {
            *error = "track \"" + track->Name() + "\": its name would be written outside " + prefix +
                     "_*; not saved";
            return false;
        }
    }
    // Files are replaced one after another; if one fails, those before it keep their new contents.
    for (const Track* track : tracks) {
        const std::string path = TrackFileName(prefix, track->Name());
        const std::string part = path + ".part";
        const std::vector<uint8_t> bytes = WriteTrackFile(*track);
        // Cleared so that the message cannot show an error left by earlier work; if no call sets
        // errno, EIO is reported instead.
        errno = 0;
        // Written aside and renamed: a reader (or a crash) never sees half a file.
        std::FILE* out = std::fopen(part.c_str(), "wb");
        bool written = out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        // fclose writes out buffered bytes, so a full disk may show only here. It must run before
        // the rename and also after a short write, to release the file.
        if (out != nullptr && std::fclose(out) != 0) written = false;
        if (!written || std::rename(part.c_str(), path.c_str()) != 0) {
            *error = path + ": cannot write: " + std::strerror(errno != 0 ? errno : EIO);
            // Comes after the message is built, because remove may change errno.
            std::remove(part.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace synctrack
