// Writes the demo's module to a file so it can be heard in any tracker or
// player: write_demo_module OUT.it [--fast]
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "music/demo_music.h"

// Accepts --fast before or after the file name. Returns 0 on success, 1 when composing or writing
// fails, and 2 for a usage error.
int main(int argc, char** argv) {
    const char* out = nullptr;
    bool fast = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--fast") == 0) {
            fast = true;
        } else if (argv[i][0] == '-' || out != nullptr) {
            // An unknown option or a second name clears `out`, so both end in the same usage
            // message as a missing name.
            out = nullptr;
            break;
        } else {
            out = argv[i];
        }
    }
    if (out == nullptr) {
        std::fprintf(stderr, "usage: %s OUT.it [--fast]\n", argc > 0 ? argv[0] : "write_demo_module");
        return 2;
    }
    try {
        const std::vector<uint8_t> bytes = music::ComposeDemoModule(fast);
        std::ofstream file(out, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A failed open or write leaves the stream in a failed state, and flushing first brings
        // out errors still hidden in the buffer before success is printed.
        if (!file.flush()) {
            std::fprintf(stderr, "cannot write %s\n", out);
            return 1;
        }
        std::printf("%s: %zu bytes%s\n", out, bytes.size(), fast ? " (fast variant)" : "");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
