#pragma once
// Answers "which record would DataFile::Extract pick for this name" for all
// records of one directory walk, without walking again per name. Mounting
// asks this once per entry, so a mount stays linear in the number of
// entries instead of walking the directory once per entry.
//
// The answer is always the same as DataFile::Extract's: the earliest record
// whose field matches. A field that holds a zero byte matches exactly the
// names equal to its text before the zero; a field without one matches every
// name that begins with it (both ignoring the case of A-Z). So one hash map
// covers each kind, the second probed once per distinct field length.

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vfs/data_file_directory.h"

class DataFileIndex {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    explicit DataFileIndex(const std::vector<DataFileRecord>& records);

    // Position in `records` of the first record matching `name`, or kNone.
    uint32_t FindFirst(std::string_view name) const;

private:
    std::unordered_map<std::string, uint32_t> terminated_;    // folded text before the zero
    std::unordered_map<std::string, uint32_t> unterminated_;  // folded whole field
    std::bitset<DataFileDirectory::kMaxNameField + 1> unterminatedLengths_;
    uint32_t shortestUnterminated_ = UINT32_MAX;
};
