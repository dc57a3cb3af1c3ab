// lwprep IN OUT [--report]: makes a modeller's LWO2 or LWOB object readable
// by the engine (triangles, UV maps, planar or UV image layers).

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lwprep/prepare.h"

namespace {

constexpr const char* kUsage =
    "usage: lwprep IN.lwo OUT.lwo [--report]\n"
    "  reads an LWO2 or LWOB object and writes one the engine's reader takes:\n"
    "  polygons as triangles, UV maps only, projections baked into UV maps.\n"
    "  --report  print what changed\n";

bool ReadAll(const std::string& path, std::vector<uint8_t>* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    bool report = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--report") {
            report = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "lwprep: unknown option %s\n%s", arg.c_str(), kUsage);
            return 2;
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != 2) {
        std::fprintf(stderr, "lwprep: expected an input and an output file\n%s", kUsage);
        return 2;
    }
    std::vector<uint8_t> input;
    if (!ReadAll(files[0], &input)) {
        std::fprintf(stderr, "lwprep: %s: cannot read: %s\n", files[0].c_str(), std::strerror(errno));
        return 1;
    }
    std::vector<uint8_t> output;
    lwprep::Report changes;
    std::string error;
    if (!lwprep::Prepare(input, &output, &changes, &error)) {
        std::fprintf(stderr, "lwprep: %s: %s\n", files[0].c_str(), error.c_str());
        return 1;
    }
    std::FILE* out = std::fopen(files[1].c_str(), "wb");
    if (!out || std::fwrite(output.data(), 1, output.size(), out) != output.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "lwprep: %s: cannot write: %s\n", files[1].c_str(), std::strerror(errno));
        return 1;
    }
    if (report) {
        for (const std::string& line : changes.lines) std::printf("%s\n", line.c_str());
        std::printf("%u layers, %u points, %u polygons triangulated, %u triangles, %u polygons dropped, "
                    "%u maps dropped, %u projections baked\n",
                    changes.layers, changes.points, changes.polygonsTriangulated, changes.trianglesWritten,
                    changes.polygonsDropped, changes.mapsDropped, changes.projectionsBaked);
    }
    return 0;
}
