#pragma once
// Shared setup of the object loader tests: a System at 30 frames per second
// with a scene attached, and memory files made from writer output or disk.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "loaders/lwo/lwo_loader.h"
#include "lwo_writer/lwo_writer.h"
#include "scene/scene.h"
#include "system/system.h"
#include "vfs/memory_file.h"

namespace lwotest {

// A memory file holding exactly `bytes` (no padding behind the content, so
// ASan sees any read past it).
inline std::unique_ptr<MemoryFile> MakeFile(const std::vector<uint8_t>& bytes, const std::string& name = "test.lwo") {
    auto file = std::make_unique<MemoryFile>();
    file->name = name;
    file->bytes.Allocate(bytes.size());
    if (!bytes.empty()) std::memcpy(file->bytes.data(), bytes.data(), bytes.size());
    file->size = static_cast<uint32_t>(bytes.size());
    file->present = true;
    return file;
}

inline std::vector<uint8_t> ReadFixture(const std::string& relative) {
    std::ifstream in(std::string(ROROZ_FIXTURES) + "/" + relative, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A few points enough for the triangles the tests write.
inline std::vector<lwo::Point> SomePoints(uint32_t count) {
    std::vector<lwo::Point> points;
    for (uint32_t i = 0; i < count; ++i) points.push_back({static_cast<float>(i), static_cast<float>(i % 7), 0.5f});
    return points;
}

class LwoTest : public ::testing::Test {
protected:
    void SetUp() override {
        system.SetFrameRate(30);
        scene.Attach(&system);
    }

    bool Load(const std::vector<uint8_t>& bytes, const std::string& name = "test.lwo") {
        // Nothing the loader makes points into the file, so it may go now.
        std::unique_ptr<MemoryFile> file = MakeFile(bytes, name);
        LwoLoader loader;
        return loader.Load(file.get(), &scene);
    }
    bool Load(const lwo::ObjectWriter& object, const std::string& name = "test.lwo") { return Load(object.Build(), name); }

    SceneObject* Object(uint32_t i) const { return i < scene.objectCount() ? scene.objects[i] : nullptr; }
    Surface* SurfaceAt(uint32_t i) const { return i < scene.surfaceCount() ? scene.surfaces[i] : nullptr; }
    std::string Reference(uint32_t i) const { return system.textureCache.references[i]; }

    System system;
    Scene scene;
};

// One layer, three points and one triangle using tag 0, so that a SURF chunk
// named `tag` finds its surface.
inline lwo::ObjectWriter OneTriangle(const std::string& tag = "Skin") {
    lwo::ObjectWriter object;
    object.Tags({tag}).Layer(0, "layer").Points(SomePoints(3)).Triangles({{0, 1, 2}}).SurfaceTags({{0, 0}});
    return object;
}

}  // namespace lwotest
