// make_demo_data OUT.DAT [--fast] [--dir DIRECTORY]
// make_demo_data --sync OUT.DAT [--dir DIRECTORY]
//
// Writes the demo's data file, or with --sync the sync demo's. --fast puts
// in the short test module; --dir also writes every file loose into
// DIRECTORY, to look at them or to run the demo from a directory.

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/demo_data.h"
#include "content/sync_demo.h"
#include "tpf/writer.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: make_demo_data OUT.DAT [--fast] [--dir DIRECTORY]\n"
                 "       make_demo_data --sync OUT.DAT [--dir DIRECTORY]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out;
    std::string directory;
    bool fast = false;
    bool sync = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--fast") == 0) {
            fast = true;
        } else if (std::strcmp(argv[i], "--sync") == 0) {
            sync = true;
        } else if (std::strcmp(argv[i], "--dir") == 0) {
            if (++i >= argc) return Usage();
            directory = argv[i];
        } else if (argv[i][0] == '-' || !out.empty()) {
            return Usage();
        } else {
            out = argv[i];
        }
    }
    if (out.empty() || (sync && fast)) return Usage();

    try {
        const std::vector<content::NamedFile> files = sync ? content::SyncDemoFiles() : content::DemoFiles(fast);
        std::string error;
        if (!directory.empty()) {
            std::filesystem::create_directories(directory);
            for (const content::NamedFile& file : files)
                if (!tpf::WriteFile(std::filesystem::path(directory) / file.name, file.bytes, &error)) {
                    std::fprintf(stderr, "make_demo_data: %s\n", error.c_str());
                    return 1;
                }
        }
        if (!tpf::WriteFile(out, content::PackDataFile(files), &error)) {
            std::fprintf(stderr, "make_demo_data: %s\n", error.c_str());
            return 1;
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "make_demo_data: %s\n", failure.what());
        return 1;
    }
    return 0;
}
