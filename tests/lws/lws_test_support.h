#pragma once
// Scene file tests: a System at 30 frames per second on a 640 x 480 screen,
// a scene attached to it, and a directory of writer-built files mounted as
// the file system. Files from a directory carry no zero bytes after their
// content, so AddressSanitizer sees any read past a line's end.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lwo_writer/lwo_writer.h"
#include "lws/writer.h"
#include "message_box_recorder.h"
#include "scene/scene.h"
#include "system/system.h"
#include "temp_dir.h"
#include "vfs/file_system.h"
#include "vfs/memory_file.h"

// An object file whose layers (file layers 0, 1, ...) each hold four points
// and two triangles on one surface; layer n is moved n units along x so
// layers can be told apart.
inline std::vector<uint8_t> ObjectWithLayers(int layers, const char* surface = "Skin") {
    lwo::ObjectWriter object;
    object.Tags({surface});
    for (int layer = 0; layer < layers; ++layer) {
        const float x = static_cast<float>(layer);
        object.Layer(static_cast<uint16_t>(layer), "layer" + std::to_string(layer), 0, {x, 0.5f, 0.25f})
            .Points({{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 0}})
            .Triangles({{0, 1, 2}, {0, 2, 3}})
            .SurfaceTags({{0, 0}, {1, 0}});
    }
    object.Surface(surface, lwo::SurfaceBody().Color(1, 1, 1).Diffuse(1));
    return object.Build();
}

class LwsTest : public testing::Test {
protected:
    LwsTest() {
        system.SetFrameRate(30);
        system.settings.width = 640;
        system.settings.height = 480;
        scene.Attach(&system);
    }
    ~LwsTest() override { fileSystem.Close(); }

    void Put(const std::string& name, const std::vector<uint8_t>& bytes) { temp.Write(name, bytes); }
    void Put(const std::string& name, const std::string& text) { temp.Write(name, text); }
    void PutObject(const std::string& name = "cube.lwo", int layers = 1) { Put(name, ObjectWithLayers(layers)); }

    // (Re)mounts the directory; every file must be written before.
    void Mount() {
        fileSystem.Close();
        ASSERT_TRUE(fileSystem.Mount(SourceKind::Directory, temp.path().c_str(), nullptr, 0));
    }

    // Writes the scene, mounts and loads it into `target`.
    bool Load(const lws::SceneWriter& writer, Scene* target = nullptr, const std::string& name = "scene.lws") {
        Put(name, writer.Text());
        Mount();
        return (target ? target : &scene)->Load(&fileSystem, name.c_str());
    }
    bool Load(const std::string& text, Scene* target = nullptr, const std::string& name = "scene.lws") {
        Put(name, text);
        Mount();
        return (target ? target : &scene)->Load(&fileSystem, name.c_str());
    }

    SceneObject* Object(uint32_t index) const { return index < scene.objectCount() ? scene.objects[index] : nullptr; }

    MessageBoxRecorder boxes;
    TempDir temp;
    System system;
    FileSystem fileSystem{&system};
    Scene scene;
};
