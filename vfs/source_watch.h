#pragma once
// Watches the files a program reads from disk (every regular file of a
// directory, or one file) and tells which changed, once a change has held
// still: an editor that writes a file in several steps is read once, whole.

#include <chrono>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

class SourceWatch {
public:
    // A directory (every regular file in it, not recursive) or one file.
    SourceWatch(std::string path, bool singleFile);

    // Looks at the files at most ten times a second. The names (without the
    // directory) of the files added, changed or removed since the last
    // change reported, once two looks in a row have seen the same; empty
    // otherwise.
    std::vector<std::string> Poll();
    // Takes the files as they are now as seen (after a reload that read them).
    void Accept();

private:
    using Signature = std::vector<std::tuple<std::string, uintmax_t, int64_t>>;
    Signature Look() const;

    std::string path_;
    bool singleFile_;
    Signature seen_;
    Signature pending_;  // a change seen once
    std::chrono::steady_clock::time_point nextLook_;
};
