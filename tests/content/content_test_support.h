#pragma once
// The generated content, made once per test run: the file list and the
// packed data file (with the short module, which is all that differs from
// the full one), written to a temporary directory.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "content/demo_data.h"
#include "temp_dir.h"

namespace contenttest {

// The files the script opens by name.
inline const std::vector<std::string>& ScriptFiles() {
    static const std::vector<std::string> names = {"zat_1.jpg", "zat_2.jpg",    "zat_3.jpg",  "zat_4.jpg",
                                                   "titel.jpg", "credits.bmp",  "borvadrum.it", "WUERFEL.LWS",
                                                   "B1.LWS",    "B3.LWS",       "B5.LWS"};
    return names;
}

inline const std::vector<content::NamedFile>& FastFiles() {
    static const std::vector<content::NamedFile> files = content::DemoFiles(true);
    return files;
}

inline const content::NamedFile* Find(const std::vector<content::NamedFile>& files, const std::string& name) {
    for (const content::NamedFile& file : files)
        if (file.name == name) return &file;
    return nullptr;
}

// The packed data file on disk; stays until the test program ends.
inline const std::filesystem::path& FastDataFile() {
    static TempDir directory;
    static const std::filesystem::path path = directory.Write("A.DAT", content::PackDataFile(FastFiles()));
    return path;
}

}  // namespace contenttest
