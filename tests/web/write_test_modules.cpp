// Writes the sound tests' ProTracker modules into a folder for
// openmpt_check.sh: slow.mod (the default module) and fast.mod (short
// orders ending in pattern breaks, a faster speed and tempo).

#include "sound_fixtures.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

bool Write(const std::string& path, const soundtest::TestModule& module) {
    const std::vector<uint8_t> bytes = soundtest::WriteTestModule(module);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (out) return true;
    std::fprintf(stderr, "write_test_modules: cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_test_modules FOLDER\n");
        return 1;
    }
    const std::string folder = argv[1];
    const bool ok = Write(folder + "/slow.mod", soundtest::TestModule{}) &&
                    Write(folder + "/fast.mod", soundtest::TestModule{16, 16, 3, 150});
    return ok ? 0 : 1;
}
