#include "vfs/data_file_index.h"

#include <algorithm>
#include <cstring>

namespace {

std::string Folded(const uint8_t* bytes, size_t length) {
    std::string text(reinterpret_cast<const char*>(bytes), length);
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    }
    return text;
}

}  // namespace

DataFileIndex::DataFileIndex(const std::vector<DataFileRecord>& records) {
    for (uint32_t i = 0; i < records.size(); ++i) {
        const DataFileRecord& record = records[i];
        const void* zero = std::memchr(record.nameField, 0, record.nameFieldLength);
        if (zero) {
            size_t length = static_cast<size_t>(static_cast<const uint8_t*>(zero) - record.nameField);
            terminated_.try_emplace(Folded(record.nameField, length), i);  // keeps the earliest
        } else {
            unterminated_.try_emplace(Folded(record.nameField, record.nameFieldLength), i);
            unterminatedLengths_.set(record.nameFieldLength);
            shortestUnterminated_ = std::min(shortestUnterminated_, record.nameFieldLength);
        }
    }
}

uint32_t DataFileIndex::FindFirst(std::string_view name) const {
    // A name holding a zero byte compares as its text before the zero.
    name = name.substr(0, std::min(name.size(), name.find('\0')));
    std::string folded = Folded(reinterpret_cast<const uint8_t*>(name.data()), name.size());
    uint32_t best = kNone;
    if (auto it = terminated_.find(folded); it != terminated_.end()) best = it->second;
    if (!unterminated_.empty()) {
        size_t longest = std::min<size_t>(folded.size(), DataFileDirectory::kMaxNameField);
        for (size_t length = shortestUnterminated_; length <= longest; ++length) {
            if (!unterminatedLengths_.test(length)) continue;
            auto it = unterminated_.find(folded.substr(0, length));
            if (it != unterminated_.end()) best = std::min(best, it->second);
        }
    }
    return best;
}
