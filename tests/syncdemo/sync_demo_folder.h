#pragma once
// A small sync demo's folder for the tests: the lwview tests' red cube scene
// ("cube", its object named cube.lwo, camera "Camera", light "Sun"), a
// solid green picture, the sound tests' module (120 ms rows, a note at the
// start of every order) and the manifest and track document each test
// chooses.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "sound_fixtures.h"
#include "temp_dir.h"
#include "tpf/writer.h"
#include "viewer_scene.h"

namespace syncdemotest {

// An uncompressed 24-bit BMP of one colour.
inline std::vector<uint8_t> SolidBmp(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    const uint32_t pixels = stride * static_cast<uint32_t>(height);
    std::vector<uint8_t> out;
    const auto u16 = [&](uint32_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    const auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    out.push_back('B');
    out.push_back('M');
    u32(54 + pixels);
    u32(0);
    u32(54);
    u32(40);
    u32(static_cast<uint32_t>(width));
    u32(static_cast<uint32_t>(height));
    u16(1);
    u16(24);
    u32(0);
    u32(pixels);
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            out.push_back(b);
            out.push_back(g);
            out.push_back(r);
        }
        out.resize(out.size() + (stride - static_cast<uint32_t>(width) * 3), 0);
    }
    return out;
}

struct TrackKeys {
    std::string name;
    // row, value, interpolation (0 step, 1 linear)
    std::vector<std::tuple<uint32_t, float, int>> keys;
};

// A Rocket editor's document holding these tracks.
inline std::string RocketDocument(const std::vector<TrackKeys>& tracks) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<sync rows=\"10000\">\n<tracks>\n";
    for (const TrackKeys& track : tracks) {
        text += "<track name=\"" + track.name + "\">\n";
        for (const auto& [row, value, interpolation] : track.keys)
            text += "<key row=\"" + std::to_string(row) + "\" value=\"" + std::to_string(value) +
                    "\" interpolation=\"" + std::to_string(interpolation) + "\"/>\n";
        text += "</track>\n";
    }
    return text + "</tracks>\n</sync>\n";
}

// The parts every test demo lists: 0 the cube scene, 1 the green picture.
inline std::string Manifest(const std::string& extra = "") {
    return "# a test demo\nmusic song.mod\n" + extra + "part cube scene cube.lws\npart green picture green.bmp\n";
}

// Writes the folder's files (the manifest and the document only when given).
inline void WriteDemo(const TempDir& dir, const std::string& manifest, const std::string& document,
                      int orders = 16) {
    dir.Write("cube.lwo", RedCube());
    dir.Write("cube.lws", CubeScene(600));
    dir.Write("green.bmp", SolidBmp(16, 16, 0, 255, 0));
    soundtest::TestModule module;
    module.orders = orders;
    dir.Write("song.mod", soundtest::WriteTestModule(module));
    if (!manifest.empty()) dir.Write("demo.manifest", manifest);
    if (!document.empty()) dir.Write("demo.rocket", document);
}

// The folder's files packed into a data file's bytes, as `tpf pack` does.
inline std::vector<uint8_t> PackFolder(const std::filesystem::path& folder) {
    std::vector<tpf::Entry> entries;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(file.path(), std::ios::binary);
        tpf::Entry entry;
        entry.name = file.path().filename().string();
        entry.content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        entries.push_back(std::move(entry));
    }
    return tpf::Build(entries).bytes;
}

}  // namespace syncdemotest
