// Time of the demo's whole load (mount, pictures, module, four scenes,
// texture cache) of a data file, beside its floor: decompressing the same
// entries with plain libbz2 in one loop. The goal is under 2 seconds.
//     demo_load_bench A.DAT [runs]

#include <bzlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/demo_load.h"
#include "app/entry.h"
#include "app/globals.h"
#include "system/platform/egl_pbuffer.h"
#include "sound/sound_device.h"
#include "system/fixed_gl_state.h"
#include "vfs/data_file_directory.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Plain bzip2 over every compressed entry, one after another.
double FloorMs(const std::vector<uint8_t>& image) {
    const auto start = Clock::now();
    DataFileDirectory directory(image.data(), static_cast<uint32_t>(image.size()));
    DataFileRecord record;
    std::vector<char> out;
    while (directory.Next(&record)) {
        if (record.compression == 0) continue;
        out.resize(record.unpackedSize + 1);
        unsigned int length = record.unpackedSize;
        BZ2_bzBuffToBuffDecompress(out.data(), &length,
                                   const_cast<char*>(reinterpret_cast<const char*>(record.stored)), record.storedSize,
                                   0, 0);
    }
    return Since(start);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: demo_load_bench A.DAT [runs]\n");
        return 2;
    }
    const std::filesystem::path data = std::filesystem::absolute(argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::ifstream in(data, std::ios::binary);
    const std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (image.empty()) {
        std::fprintf(stderr, "demo_load_bench: cannot read %s\n", data.c_str());
        return 1;
    }
    offscreen::EglPbuffer gl(640, 480);
    if (!gl.ok()) {
        std::fprintf(stderr, "demo_load_bench: no GL context: %s\n", gl.error().c_str());
        return 1;
    }
    System::SetDefaults(engineSystem.settings);
    engineSystem.SetFrameRate(30);
    snd::Init(snd::NullOutput, 44100, snd::kDeviceFlags);
    SetFixedGlState();
    std::filesystem::current_path(data.parent_path());  // the demo mounts demo::kDataFile from its folder

    std::vector<double> loads, floors;
    for (int run = 0; run < runs; ++run) {
        floors.push_back(FloorMs(image));
        const auto start = Clock::now();
        DemoLoad();
        engineSystem.textureCache.Load(&fileSystem);
        loads.push_back(Since(start));
        DemoCleanup();
        engineSystem.textureCache.Release();
        // Detached again, so that every run registers its scenes with the cache.
        for (Scene* scene : {&sceneWuerfel, &sceneB1, &sceneB3, &sceneB5}) scene->system = nullptr;
    }
    snd::Free();
    const double load = Median(loads), floor = Median(floors);
    std::printf("data file: %s (%zu bytes)\n", data.c_str(), image.size());
    std::printf("bzip2 floor:  %8.1f ms (median of %d)\n", floor, runs);
    std::printf("whole load:   %8.1f ms (median of %d)  %.2fx the floor; goal under 2000 ms\n", load, runs,
                load / floor);
    return 0;
}
