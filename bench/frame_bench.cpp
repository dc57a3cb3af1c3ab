// Frame time of a demo-like scene at 640x480 beside a bare frame (clear and
// swap only), both on the same GL context with the same end of frame.
//     frame_bench [frames per kind] [--window] [--keep DIR]
// Default: an offscreen EGL pbuffer; every frame ends with a swap and
// glFinish, so the time covers all the drawing (llvmpipe draws when it
// flushes). --window: a real window through the engine's platform layer
// (run it under xvfb-run); every frame ends with the window's buffer swap
// and glFinish. A third kind of frame, one textured quad over the whole
// screen, shows what the rasteriser alone costs for a covered screen. The
// fourth, the floor, draws the scene's own triangles, textures, lights and
// surface states by the leanest fixed-function code (support/floor_frame.h):
// the engine's frame against it is the engine's overhead. --keep DIR: the
// scene's files are written to DIR and kept there (to look at them, e.g.
// with lwview).
//
// The scene (support/bench_scene.h) goes the demo's road: object and scene
// files written to a temporary directory, mounted, attached, loaded,
// precalculated, textures loaded by the texture cache.

#include <GL/gl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_scene.h"
#include "floor_frame.h"
#include "system/platform/egl_pbuffer.h"
#include "resources/texture.h"
#include "scene/scene.h"
#include "system/fixed_gl_state.h"
#include "system/platform/platform.h"
#include "system/system.h"
#include "vfs/file_system.h"

namespace {

namespace fs = std::filesystem;
constexpr int kWidth = 640;
constexpr int kHeight = 480;

struct Stats {
    double median, low, high;  // 10th and 90th percentile
};

Stats Summarise(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    auto at = [&](double q) { return times[static_cast<size_t>(q * static_cast<double>(times.size() - 1))]; };
    return {at(0.5), at(0.1), at(0.9)};
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 600;
    bool window = false;
    std::string keep;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--window") == 0) {
            window = true;
        } else if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc) {
            keep = argv[++i];
        } else if (std::atoi(argv[i]) > 0) {
            frames = std::atoi(argv[i]);
        } else {
            std::fprintf(stderr, "usage: frame_bench [frames per kind] [--window] [--keep DIR]\n");
            return 2;
        }
    }

    // The context first: cameras set the viewport while the scene is read.
    std::unique_ptr<offscreen::EglPbuffer> pbuffer;
    platform::Window* platformWindow = nullptr;
    platform::GLContext* platformContext = nullptr;
    if (window) {
        platform::RegisterWindowClass("frame_bench");
        platformWindow = platform::CreateMainWindow("frame_bench", kWidth, kHeight, platform::PixelFormat{32, 16});
        platformContext = platformWindow ? platform::CreateGLContext(platformWindow) : nullptr;
        if (!platformContext) {
            std::fprintf(stderr, "frame_bench: no window or GL context (run it under xvfb-run)\n");
            return 1;
        }
        platform::ShowWindow(platformWindow);
    } else {
        pbuffer = std::make_unique<offscreen::EglPbuffer>(kWidth, kHeight);
        if (!pbuffer->ok()) {
            std::fprintf(stderr, "frame_bench: %s\n", pbuffer->error().c_str());
            return 1;
        }
    }
    SetFixedGlState();
    auto endFrame = [&] {
        if (window)
            platform::SwapBuffers(platformWindow);
        else
            pbuffer->Swap();
        glFinish();
    };

    const fs::path directory =
        keep.empty() ? fs::temp_directory_path() / ("frame_bench_" + std::to_string(::getpid())) : fs::path(keep);
    fs::create_directories(directory);
    std::string error;
    const size_t triangles = WriteBenchScene(directory, error);
    if (triangles == 0) {
        std::fprintf(stderr, "frame_bench: %s\n", error.c_str());
        return 1;
    }

    System system;
    SetUpBenchSystem(system, kWidth, kHeight);
    FileSystem fileSystem(&system);
    Scene scene;
    const bool loaded = LoadBenchScene(directory, system, fileSystem, scene);
    if (keep.empty()) fs::remove_all(directory);
    if (!loaded) {
        std::fprintf(stderr, "frame_bench: the scene did not load\n");
        return 1;
    }
    int animated = 0, transparent = 0, drawn = 0;
    for (SceneObject* object : scene.drawObjects) {
        if (object->flags & Hidden) continue;
        ++drawn;
        animated += (object->flags & Animated) != 0;
        for (const SurfaceGroup& group : object->surfaceGroups)
            transparent += group.surface && group.surface->transparency != 0;
    }
    std::printf(
        "scene: %u objects (%d drawn), %zu triangles drawn, %d animated, %d transparent surface groups, %u textures\n",
        scene.objectCount(), drawn, triangles, animated, transparent, system.textureCache.textureCount());
    std::printf("context: %s, %dx%d, %s, every frame ends with a swap and glFinish\n",
                window ? "window (platform layer)" : "EGL pbuffer (surfaceless)", kWidth, kHeight,
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    float time = 0;
    auto bareFrame = [&] {
        glClearColor(0, 0, 0, 0);
        system.Clear();
        endFrame();
    };
    // A reference for the rasteriser alone: one quad over the whole screen
    // with the scene's texture, unlit, depth-tested: what any frame that
    // covers the screen with a textured surface costs at least.
    const GLuint checker = system.textureCache.textureCount() ? system.textureCache.textures[0]->glName : 0;
    auto fillFrame = [&] {
        glClearColor(0, 0, 0, 0);
        system.Clear();
        glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, checker);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor4f(1, 1, 1, 1);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex3f(-1, -1, 0.5f);
        glTexCoord2f(8, 0);
        glVertex3f(1, -1, 0.5f);
        glTexCoord2f(8, 6);
        glVertex3f(1, 1, 0.5f);
        glTexCoord2f(0, 6);
        glVertex3f(-1, 1, 0.5f);
        glEnd();
        glPopAttrib();
        endFrame();
    };
    using Clock = std::chrono::steady_clock;
    // Per scene frame: how long Scene::Render took to hand everything to GL
    // (the engine's own work), the rest being the rasteriser's.
    std::vector<double> submit;
    auto sceneFrame = [&] {
        glClearColor(0, 0, 0, 0);
        system.Clear();
        const auto start = Clock::now();
        scene.Render(time);
        submit.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        endFrame();
        time = std::fmod(time + 1.0f, static_cast<float>(kBenchSceneFrames));
    };
    // The floor: the same frames (times 0, 1, ... 119 round again) from the
    // scene's own data, noted once beforehand.
    std::vector<float> floorTimes;
    for (int t = 0; t < kBenchSceneFrames; ++t) floorTimes.push_back(static_cast<float>(t));
    FloorFrame floor;
    if (!floor.Build(scene, floorTimes)) {
        std::fprintf(stderr, "frame_bench: no floor frame: %s\n", floor.error().c_str());
        return 1;
    }
    size_t floorIndex = 0;
    std::vector<double> floorSubmit;
    auto floorFrame = [&] {
        glClearColor(0, 0, 0, 0);
        system.Clear();
        const auto start = Clock::now();
        floor.Draw(floorIndex);
        floorSubmit.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        endFrame();
        floorIndex = (floorIndex + 1) % floor.frameCount();
    };
    // Warm-up: display lists are compiled on the first draw.
    for (int i = 0; i < 30; ++i) {
        bareFrame();
        fillFrame();
        sceneFrame();
        floorFrame();
    }
    // Blocks of each kind in turn, so that a busy moment of the machine
    // falls on both.
    std::vector<double> bare, fill, full, lean;
    submit.clear();
    floorSubmit.clear();
    const int block = 25;
    while (static_cast<int>(full.size()) < frames) {
        for (int i = 0; i < block; ++i) {
            const auto start = Clock::now();
            bareFrame();
            bare.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        for (int i = 0; i < block; ++i) {
            const auto start = Clock::now();
            fillFrame();
            fill.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        for (int i = 0; i < block; ++i) {
            const auto start = Clock::now();
            sceneFrame();
            full.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        for (int i = 0; i < block; ++i) {
            const auto start = Clock::now();
            floorFrame();
            lean.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    }
    const Stats b = Summarise(bare), f = Summarise(fill), s = Summarise(full), l = Summarise(lean);
    std::printf("%-12s %10s %10s %10s %8s\n", "frame", "median ms", "p10 ms", "p90 ms", "frames");
    std::printf("%-12s %10.3f %10.3f %10.3f %8zu\n", "bare", b.median, b.low, b.high, bare.size());
    std::printf("%-12s %10.3f %10.3f %10.3f %8zu  (one textured quad over the screen)\n", "fill", f.median, f.low,
                f.high, fill.size());
    std::printf("%-12s %10.3f %10.3f %10.3f %8zu\n", "scene", s.median, s.low, s.high, full.size());
    const Stats r = Summarise(submit);
    std::printf("%-12s %10.3f %10.3f %10.3f %8zu  (Scene::Render alone, inside the scene frame)\n", "  submit",
                r.median, r.low, r.high, submit.size());
    std::printf("%-12s %10.3f %10.3f %10.3f %8zu  (same triangles, one vertex-array draw per surface group)\n",
                "floor", l.median, l.low, l.high, lean.size());
    const Stats fs = Summarise(floorSubmit);
    std::printf("%-12s %10.3f %10.3f %10.3f %8zu  (FloorFrame::Draw alone, inside the floor frame)\n", "  submit",
                fs.median, fs.low, fs.high, floorSubmit.size());
    std::printf("ratio scene / bare (medians): %.2f\n", s.median / b.median);
    std::printf("ratio scene / fill (medians): %.2f\n", s.median / f.median);
    std::printf("ratio scene / floor: %.2f (medians; target <= 1.25)\n", s.median / l.median);

    scene.Destroy();
    system.textureCache.Release();
    fileSystem.Close();
    if (window) {
        platform::DeleteGLContext(platformContext);
        platform::DestroyMainWindow(platformWindow);
        platform::UnregisterWindowClass();
    }
    return 0;
}
