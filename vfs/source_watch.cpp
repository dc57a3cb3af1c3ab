/*
 * Detects file changes by comparing snapshots of names, sizes and times; contents are not read.
 * The constructor takes the baseline, and Poll compares later snapshots with it. A difference must
 * appear in two successive looks before Poll reports it and makes it the new baseline.
 */
#include "vfs/source_watch.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

// Look() runs during initialisation, so path_ and singleFile_ must stay declared before seen_.
SourceWatch::SourceWatch(std::string path, bool singleFile)
    : path_(std::move(path)), singleFile_(singleFile), seen_(Look()), nextLook_(std::chrono::steady_clock::now()) {}

// Name, size and modification time of every file watched, sorted by name.
SourceWatch::Signature SourceWatch::Look() const {
    Signature signature;
    auto add = [&](const std::filesystem::path& path) {
        std::error_code e;
        const uintmax_t size = std::filesystem::file_size(path, e);
        const auto time = std::filesystem::last_write_time(path, e);
        signature.emplace_back(path.filename().string(), e ? 0 : size,
                               e ? 0 : static_cast<int64_t>(time.time_since_epoch().count()));
    };
    if (singleFile_) {
        // A missing file still yields an entry, with size and time 0, so its removal shows as a
        // change.
        add(path_);
        return signature;
    }
    std::error_code error;
    for (std::filesystem::directory_iterator it(path_, error), end; !error && it != end; it.increment(error)) {
        std::error_code e;
        if (it->is_regular_file(e)) add(it->path());
    }
    // Directory order is unspecified; both the equality tests and set_symmetric_difference need
    // sorted input.
    std::sort(signature.begin(), signature.end());
    return signature;
}

std::vector<std::string> SourceWatch::Poll() {
    const auto now = std::chrono::steady_clock::now();
    if (now < nextLook_) return {};
    nextLook_ = now + std::chrono::milliseconds(100);
    Signature look = Look();
    if (look == seen_) {
        pending_.clear();
        return {};
    }
    // With baseline A, looks B, C, C report only at the second C.
    if (look != pending_) {
        pending_ = std::move(look);
        return {};
    }
    // Names in one signature and not the other, or with other sizes or times.
    std::vector<std::string> changed;
    Signature difference;
    std::set_symmetric_difference(seen_.begin(), seen_.end(), look.begin(), look.end(),
                                  std::back_inserter(difference));
    for (const auto& entry : difference) changed.push_back(std::get<0>(entry));
    std::sort(changed.begin(), changed.end());
    // A modified file appears twice in the difference, as its old and new entries.
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    seen_ = std::move(look);
    pending_.clear();
    return changed;
}

void SourceWatch::Accept() {
    seen_ = Look();
    pending_.clear();
}
