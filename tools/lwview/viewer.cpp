#include "lwview/viewer.h"

#include <GL/gl.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "actions/action_kinds.h"
#include "lwview/png_file.h"
#include "system/platform/egl_pbuffer.h"
#include "scene/scene.h"
#include "system/fixed_gl_state.h"
#include "system/mount_report.h"
#include "system/platform/platform.h"
#include "system/system.h"
#include "vfs/file_system.h"

namespace lwview {

namespace {

// The viewer's own engine objects, in the order the engine expects them to
// come to life: the System, then the file system on it.
System viewerSystem;
FileSystem viewerFiles(&viewerSystem);

}  // namespace

void ViewerSettings(const Options& options, System* system) {
    System::SetDefaults(system->settings);
    system->settings.width = static_cast<uint32_t>(options.width);
    system->settings.height = static_cast<uint32_t>(options.height);
    system->settings.fullscreen = 0;
    system->settings.noSound = 1;
    system->letterboxHeight = static_cast<int32_t>(static_cast<float>(options.width) / 16.0f * 9.0f);
}

bool MountSource(const Options& options, FileSystem* fileSystem, std::FILE* errors) {
    std::error_code error;
    const std::filesystem::path source(options.source);
    if (options.fromDataFile ? !std::filesystem::is_regular_file(source, error)
                             : !std::filesystem::is_directory(source, error)) {
        std::fprintf(errors, "lwview: %s: no such %s\n", options.source.c_str(),
                     options.fromDataFile ? "data file" : "directory");
        return false;
    }
    // A failed mount has already said why (the message box goes to standard error).
    if (!fileSystem->Mount(options.fromDataFile ? SourceKind::DataFile : SourceKind::Directory, options.source.c_str(),
                           nullptr, 0)) {
        ReportMountError(*fileSystem);
        std::fprintf(errors, "lwview: %s: cannot mount it\n", options.source.c_str());
        return false;
    }
    if (!fileSystem->Open(options.scene.c_str())) {
        std::fprintf(errors, "lwview: %s: no such file in %s\n", options.scene.c_str(), options.source.c_str());
        return false;
    }
    return true;
}

bool LoadScene(const Options& options, System* system, FileSystem* fileSystem, Scene* scene, std::FILE* out,
               std::FILE* errors) {
    scene->Attach(system);
    RegisterActionItems();  // read the scene as the demo reads it
    const bool loaded = scene->Load(fileSystem, options.scene.c_str());
    std::fprintf(out,
                 "lwview: %s: reader result %s; %u objects, %u surfaces, %u cameras, %u lights; frames %g to %g at "
                 "%g per second\n",
                 options.scene.c_str(), loaded ? "true" : "false", scene->objectCount(), scene->surfaceCount(),
                 scene->cameraCount(), scene->lightCount(), static_cast<double>(scene->firstFrame),
                 static_cast<double>(scene->lastFrame), static_cast<double>(scene->framesPerSecond));
    std::fflush(out);
    if (!loaded) {
        std::fprintf(errors, "lwview: %s: the scene reader refused the file\n", options.scene.c_str());
        return false;
    }
    scene->Precalc(fileSystem);
    system->textureCache.Load(fileSystem);
    if (scene->cameraCount() == 0)
        std::fprintf(errors, "lwview: %s: no camera, nothing will be drawn\n", options.scene.c_str());
    return true;
}

namespace {

void PrintBox(platform::Window*, const char* title, const char* text, platform::BoxIcon) {
    std::fprintf(stderr, "lwview: %s: %s\n", title, text);
}

bool PrepareOutputDirectory(const std::string& directory) {
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error || !std::filesystem::is_directory(directory, error)) {
        std::fprintf(stderr, "lwview: %s: cannot make the output directory%s%s\n", directory.c_str(), error ? ": " : "",
                     error ? error.message().c_str() : "");
        return false;
    }
    return true;
}

}  // namespace

int RenderPictures(const Options& options) {
    platform::SetMessageBoxHook(PrintBox);
    if (!PrepareOutputDirectory(options.outputDirectory)) return kExitFailed;

    offscreen::EglPbuffer gl(options.width, options.height);
    if (!gl.ok()) {
        std::fprintf(stderr, "lwview: %s\n", gl.error().c_str());
        return kExitFailed;
    }
    SetFixedGlState();

    ViewerSettings(options, &viewerSystem);
    viewerSystem.SetFrameRate(30);
    Scene scene;
    int result = kExitOk;
    if (!MountSource(options, &viewerFiles, stderr) ||
        !LoadScene(options, &viewerSystem, &viewerFiles, &scene, stdout, stderr)) {
        result = kExitFailed;
    }
    int written = 0;
    for (int frame = options.firstFrame; result == kExitOk && frame <= options.lastFrame; ++frame) {
        // A fixed clock: the frame number is the engine time.
        const float time = static_cast<float>(frame);
        viewerSystem.SetTime(time);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        viewerSystem.Clear();
        scene.Render(time);
        const std::string path = (std::filesystem::path(options.outputDirectory) / FrameFileName(frame)).string();
        std::string error;
        if (!WritePng(path, gl.width(), gl.height(), gl.ReadRgba(), &error)) {
            std::fprintf(stderr, "lwview: %s\n", error.c_str());
            result = kExitFailed;
            break;
        }
        ++written;
    }
    if (result == kExitOk)
        std::printf("lwview: wrote %d frames (%dx%d) to %s\n", written, gl.width(), gl.height(),
                    options.outputDirectory.c_str());
    // GL objects go while their context is still current.
    scene.Destroy();
    viewerSystem.textureCache.Release();
    viewerFiles.Close();
    return result;
}

namespace {

const Options* windowOptions = nullptr;
Scene windowScene;
int windowResult = kExitOk;

int WindowMain(RunFlagsWord* flags) {
    if (!LoadScene(*windowOptions, &viewerSystem, &viewerFiles, &windowScene, stdout, stderr)) {
        windowResult = kExitFailed;
        return 0;
    }
    const float first = windowScene.firstFrame;
    const float last = windowScene.lastFrame;
    const bool loops = last > first;
    viewerSystem.SetTime(first);
    while (flags->load() == 0) {
        float time = viewerSystem.GetTime();
        if (loops && time > last) {
            viewerSystem.SetTime(first);
            time = first;
        }
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        viewerSystem.Clear();
        windowScene.Render(time);
        viewerSystem.Swap();
    }
    return 0;
}

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

// After the render thread has let go of the context, as the demo's cleanup.
void WindowCleanup() {
    windowScene.Destroy();
    viewerFiles.Close();
}

}  // namespace

int PlayInWindow(const Options& options) {
    platform::SetMessageBoxHook(PrintBox);
    // Without a display the window system falls back to drawing nowhere, and
    // the viewer would play unseen with no key to end it.
    if (!HasDisplay()) {
        std::fprintf(stderr,
                     "lwview: no display (DISPLAY is not set); --frames A:B --png OUTDIR renders without one\n");
        return kExitFailed;
    }
    ViewerSettings(options, &viewerSystem);
    viewerSystem.SetFrameRate(30);
    // Mounting needs no window: a missing source or scene ends the run before one appears.
    if (!MountSource(options, &viewerFiles, stderr)) {
        viewerFiles.Close();
        return kExitFailed;
    }
    Settings settings = viewerSystem.settings;
    if (viewerSystem.Init("lwview", &settings) != 0) {
        std::fprintf(stderr, "lwview: cannot open a window (is DISPLAY set? --png renders without one)\n");
        viewerFiles.Close();
        return kExitFailed;
    }
    windowOptions = &options;
    windowResult = kExitOk;
    viewerSystem.Run(WindowMain, WindowCleanup);
    viewerSystem.Done();
    return windowResult;
}

}  // namespace lwview
