#pragma once
// The scene frame_bench times, shared with the test that draws it twice (the
// engine's frame and the floor frame): a textured ground (planar
// projection, flat), a textured smooth torus that turns (image UVs), a
// transparent sphere, a morphing wave (an Animated object, its texture
// re-projected every frame) with its hidden morph target, a directional and
// a positional light, and a camera circling a target.

#include <cstddef>
#include <filesystem>
#include <string>

#include "scene/scene.h"
#include "system/system.h"

class FileSystem;

// Its animation runs over engine frames 0 to 120.
constexpr int kBenchSceneFrames = 120;

// Writes bench.lws, its object files and its picture into `directory`. The
// number of triangles the camera sees, or 0 with `error` set when a file
// cannot be written.
size_t WriteBenchScene(const std::filesystem::path& directory, std::string& error);

// The demo's road for the files in `directory`: mounted, attached, loaded,
// precalculated, textures loaded by the texture cache. `system` holds the
// settings (size) already; a GL context must be current. False when the
// directory or the scene does not load.
bool LoadBenchScene(const std::filesystem::path& directory, System& system, FileSystem& fileSystem, Scene& scene);
// The System both the benchmark and its test load the scene with: the
// defaults, a window of width x height, the engine's frame rate 30.
void SetUpBenchSystem(System& system, int width, int height);
