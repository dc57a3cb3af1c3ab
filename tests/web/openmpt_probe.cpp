// Loads a module with libopenmpt's C API, renders its first seconds and
// prints checksums of the samples, so a WebAssembly build of the library can
// be compared with the native one. Built both natively and with em++.
//
//   openmpt_probe MODULE [SECONDS [RATE]]
//
// Prints one line: frames, peak, and FNV-1a checksums of the float output
// and of the 16-bit output (dither off, so both are repeatable).
// Exit code 1 on a bad argument, a file libopenmpt cannot load, or silence.

#include "fnv1a.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr size_t kChunkFrames = 1024;

void Quiet(const char*, void*) {}

openmpt_module* Load(const std::vector<char>& file) {
    int error = 0;
    const char* message = nullptr;
    openmpt_module* module = openmpt_module_create_from_memory2(
        file.data(), file.size(), Quiet, nullptr, nullptr, nullptr, &error, &message, nullptr);
    if (!module) {
        std::fprintf(stderr, "openmpt_probe: libopenmpt cannot load the module (error %d: %s)\n", error,
                     message ? message : "no message");
    }
    openmpt_free_string(message);
    return module;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: openmpt_probe MODULE [SECONDS [RATE]]\n");
        return 1;
    }
    const double seconds = argc > 2 ? std::atof(argv[2]) : 2.0;
    const int rate = argc > 3 ? std::atoi(argv[3]) : 48000;
    if (!(seconds > 0 && seconds <= 600) || rate < 8000 || rate > 192000) {
        std::fprintf(stderr, "openmpt_probe: SECONDS must be in (0, 600], RATE in [8000, 192000]\n");
        return 1;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "openmpt_probe: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    openmpt_module* floats = Load(file);
    if (!floats) return 1;
    openmpt_module* shorts = Load(file);
    if (!shorts) return 1;
    // The default dither draws on a randomly seeded generator.
    openmpt_module_ctl_set_integer(shorts, "dither", 0);

    const size_t wanted = static_cast<size_t>(seconds * rate);
    std::vector<float> f(kChunkFrames * 2);
    std::vector<int16_t> s(kChunkFrames * 2);
    Fnv1a floatSum, shortSum;
    size_t frames = 0;
    float peak = 0;
    while (frames < wanted) {
        const size_t ask = std::min(kChunkFrames, wanted - frames);
        const size_t gotF = openmpt_module_read_interleaved_float_stereo(floats, rate, ask, f.data());
        const size_t gotS = openmpt_module_read_interleaved_stereo(shorts, rate, ask, s.data());
        if (gotF != gotS) {
            std::fprintf(stderr, "openmpt_probe: float and 16-bit renders ended apart (%zu, %zu)\n", gotF, gotS);
            return 1;
        }
        if (gotF == 0) break;  // the song ended
        floatSum.Add(f.data(), gotF * 2 * sizeof(float));
        shortSum.Add(s.data(), gotS * 2 * sizeof(int16_t));
        for (size_t i = 0; i < gotF * 2; ++i) peak = std::max(peak, std::fabs(f[i]));
        frames += gotF;
    }
    openmpt_module_destroy(floats);
    openmpt_module_destroy(shorts);

    std::printf("frames %zu peak %.6f float %016" PRIx64 " int16 %016" PRIx64 "\n", frames, peak, floatSum.hash,
                shortSum.hash);
    if (peak == 0) {
        std::fprintf(stderr, "openmpt_probe: the render is silent\n");
        return 1;
    }
    return 0;
}
