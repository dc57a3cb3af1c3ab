#include "lwview/viewer.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "actions/action_kinds.h"
#include "lwview/png_file.h"
#include "system/platform/egl_pbuffer.h"
#include "scene/scene.h"
#include "sound/sound_library.h"
#include "sync/row_clock.h"
#include "sync/sync_tracks.h"
#include "system/fixed_gl_state.h"
#include "system/mount_report.h"
#include "system/platform/platform.h"
#include "system/system.h"
#include "vfs/file_system.h"
#include "vfs/source_watch.h"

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
    system->settings.noSound = options.music.empty() ? 1 : 0;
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

// The module of --music, the row clock and the sync tracks of --sync.
struct Timing {
    snd::Handle music = 0;
    std::unique_ptr<synctrack::RowClock> clock;
    std::unique_ptr<synctrack::SyncTracks> tracks;
    const synctrack::Track* time = nullptr;
};
Timing timing;

// Rows a second of the clock without music.
constexpr double kRowsPerSecondWithoutMusic = 8.0;

// The module's bytes: a file of the source, else a path on disk.
bool ReadModule(const std::string& name, std::vector<uint8_t>* bytes) {
    if (synctrack::SyncTracks::MountedFiles(viewerFiles)(name, bytes)) return true;
    return synctrack::SyncTracks::DiskFiles()(name, bytes);
}

// --music and --sync, once the window (and the sound device) is up.
bool StartTiming(const Options& options) {
    if (!options.music.empty()) {
        std::vector<uint8_t> bytes;
        if (!ReadModule(options.music, &bytes)) {
            std::fprintf(stderr, "lwview: %s: no such file in %s or on disk\n", options.music.c_str(),
                         options.source.c_str());
            return false;
        }
        timing.music = snd::MusicLoad(bytes.data(), static_cast<uint32_t>(bytes.size()), snd::kMusicLoadFlags);
        if (timing.music == 0) {
            std::fprintf(stderr, "lwview: %s: not a module\n", options.music.c_str());
            return false;
        }
        snd::MusicPlayEx(timing.music, 0, snd::kMusicPlayFlags, false);
        timing.clock = std::make_unique<synctrack::MusicRowClock>(timing.music, &viewerSystem, snd::kMusicPlayFlags);
    } else if (options.sync) {
        timing.clock = std::make_unique<synctrack::FixedRateRowClock>(kRowsPerSecondWithoutMusic, &viewerSystem);
    }
    if (!options.sync) return true;
    timing.tracks = std::make_unique<synctrack::SyncTracks>(stderr);
    // The editor's document named after the scene, else player track files.
    // From a directory they are read from disk, so the editor's saves land
    // there too; from a data file the saves have nowhere to go.
    const std::filesystem::path scene(options.scene);
    const std::string document = (scene.parent_path() / scene.stem()).string() + ".rocket";
    const auto mounted = synctrack::SyncTracks::MountedFiles(viewerFiles);
    const bool onDisk = !options.fromDataFile;
    const auto reader = onDisk ? synctrack::SyncTracks::DiskFiles() : mounted;
    const auto path = [&](const std::string& name) {
        return onDisk ? (std::filesystem::path(options.source) / name).string() : name;
    };
    std::vector<uint8_t> probe;
    if (mounted(document, &probe))
        timing.tracks->OpenDocument(path(document), reader);
    else
        timing.tracks->OpenTrackFiles(path("sync"), reader);
    if (!onDisk) timing.tracks->SetSavePrefix("");
    timing.tracks->ConnectEditor(options.syncHost, options.syncPort);
    timing.time = &timing.tracks->GetTrack("time");
    return true;
}

void StopTiming() {
    timing.tracks.reset();
    timing.clock.reset();
    if (timing.music != 0) snd::MusicFree(timing.music);
    timing = Timing{};
}
// The scene on screen. A scene cannot be attached twice, so a reload makes a
// new one.
std::unique_ptr<Scene> windowScene;
int windowResult = kExitOk;

// --watch: the source's files on disk.
std::unique_ptr<SourceWatch> sourceWatch;

// Reads the changed source into a new scene. The new files are read first
// into a scene that is only checked: when the reader refuses it, its message
// is printed and the scene on screen stays. Render thread.
void Reload(const Options& options) {
    viewerFiles.Close();
    if (!MountSource(options, &viewerFiles, stderr)) {
        std::fprintf(stderr, "lwview: %s: the last good scene stays on screen\n", options.scene.c_str());
        return;
    }
    {
        auto check = std::make_unique<Scene>();
        check->Attach(&viewerSystem);
        RegisterActionItems();
        const bool loaded = check->Load(&viewerFiles, options.scene.c_str());
        check->Destroy();
        viewerSystem.textureCache.RemoveClient(check.get());
        if (!loaded) {
            std::fprintf(stdout, "lwview: %s: reader result false\n", options.scene.c_str());
            std::fflush(stdout);
            std::fprintf(stderr, "lwview: %s: the scene reader refused the file; the last good scene stays on screen\n",
                         options.scene.c_str());
            return;
        }
    }
    // Accepted: the old scene and every texture go, and the new scene is
    // read again for real, its pictures loaded afresh.
    windowScene->Destroy();
    viewerSystem.textureCache.RemoveClient(windowScene.get());
    viewerSystem.textureCache.Release();
    windowScene = std::make_unique<Scene>();
    if (!LoadScene(options, &viewerSystem, &viewerFiles, windowScene.get(), stdout, stderr))
        std::fprintf(stderr, "lwview: %s: changed again while it was read\n", options.scene.c_str());
    std::printf("lwview: %s: reloaded\n", options.scene.c_str());
    std::fflush(stdout);
}

// --watch: reloads the scene once a change of the source has held still.
struct Watch {
    // True when the scene was reloaded (at the same time).
    bool Poll(const Options& options) {
        if (!options.watch || !sourceWatch || sourceWatch->Poll().empty()) return false;
        Reload(options);
        return true;
    }
};

float Clamp(float time, float first, float last) {
    if (last < first) return first;
    return time < first ? first : time > last ? last : time;
}

// One frame of the window: the title when its text changed, the scene at
// `time`.
void ShowFrame(const std::string& wanted, std::string* title, float time) {
    if (wanted != *title) {
        *title = wanted;
        platform::SetWindowTitle(viewerSystem.window, title->c_str());
    }
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    viewerSystem.Clear();
    windowScene->Render(time);
    viewerSystem.Swap();
}

// The scene with --music or --sync: the row clock runs the engine clock
// (from 0 at the song's start, the scene's first frame) and the keys seek
// and pause it, music and all; a "time" track with keys gives the frame.
void PlayTimed(const Options& options, RunFlagsWord* flags) {
    synctrack::RowClock& clock = *timing.clock;
    const float second = viewerSystem.msPerFrame > 0 ? 1000.0f / static_cast<float>(viewerSystem.msPerFrame) : 30.0f;
    const double secondsPerFrame = viewerSystem.msPerFrame / 1000.0;
    std::string title;
    Watch watch;
    viewerSystem.SetTime(0.0f);
    while (flags->load() == 0) {
        watch.Poll(options);
        if (timing.tracks)
            timing.tracks->Update(clock);
        else
            clock.Update();
        const float first = windowScene->firstFrame;
        const float length = std::max(0.0f, windowScene->lastFrame - first);
        const bool timeKeyed = timing.time != nullptr && !timing.time->Empty();
        float engine = viewerSystem.GetTime();
        bool seek = false;
        platform::Key key;
        while (platform::TakeKey(&key)) {
            switch (key) {
                case platform::Key::Space: clock.SetPaused(!clock.Paused()); break;
                case platform::Key::Left: engine -= second; seek = true; break;
                case platform::Key::Right: engine += second; seek = true; break;
                case platform::Key::PageUp: engine -= 10.0f * second; seek = true; break;
                case platform::Key::PageDown: engine += 10.0f * second; seek = true; break;
                case platform::Key::Home: engine = 0.0f; seek = true; break;
            }
        }
        // Past the scene's last frame both start again from the first.
        if (!timeKeyed && !clock.Paused() && length > 0.0f && engine > length) {
            engine = 0.0f;
            seek = true;
        }
        if (seek) {
            engine = Clamp(engine, 0.0f, length);
            clock.Seek(clock.RowAtSeconds(engine * secondsPerFrame));
            if (timing.tracks) timing.tracks->Update(clock);
        }
        const double row = timing.tracks ? timing.tracks->Row() : clock.Row();
        const float time = timeKeyed ? static_cast<float>(timing.tracks->Value(*timing.time))
                                     : first + viewerSystem.GetTime();
        const std::string wanted =
            "lwview: " + options.scene + " frame " + std::to_string(static_cast<long>(std::floor(time))) + " row " +
            std::to_string(static_cast<long long>(std::floor(row))) + (clock.Paused() ? " (paused)" : "") +
            (timing.tracks && timing.tracks->EditorConnected() ? " [editor]" : "");
        ShowFrame(wanted, &title, time);
    }
}

int WindowMain(RunFlagsWord* flags) {
    const Options& options = *windowOptions;
    windowScene = std::make_unique<Scene>();
    if (!LoadScene(options, &viewerSystem, &viewerFiles, windowScene.get(), stdout, stderr)) {
        windowResult = kExitFailed;
        return 0;
    }
    if (options.sync || !options.music.empty()) {
        if (!StartTiming(options)) {
            windowResult = kExitFailed;
            return 0;
        }
        PlayTimed(options, flags);
        return 0;
    }
    // One second of the engine's clock, in engine frames.
    const float second = viewerSystem.frameRate > 0.0f ? viewerSystem.frameRate : 30.0f;
    bool paused = false;
    float pausedAt = 0.0f;
    std::string title;
    Watch watch;
    viewerSystem.SetTime(windowScene->firstFrame);
    while (flags->load() == 0) {
        const float first = windowScene->firstFrame;
        const float last = windowScene->lastFrame;
        float time = paused ? pausedAt : viewerSystem.GetTime();
        if (!paused && last > first && time > last) time = first;

        platform::Key key;
        while (platform::TakeKey(&key)) {
            switch (key) {
                case platform::Key::Space:
                    paused = !paused;
                    break;
                case platform::Key::Left: time = Clamp(time - second, first, last); break;
                case platform::Key::Right: time = Clamp(time + second, first, last); break;
                case platform::Key::PageUp: time = Clamp(time - 10.0f * second, first, last); break;
                case platform::Key::PageDown: time = Clamp(time + 10.0f * second, first, last); break;
                case platform::Key::Home: time = first; break;
            }
            pausedAt = time;
        }

        if (watch.Poll(options)) {
            time = Clamp(time, windowScene->firstFrame, windowScene->lastFrame);
            pausedAt = time;
        }

        viewerSystem.SetTime(time);
        const std::string wanted = "lwview: " + options.scene + " frame " +
                                   std::to_string(static_cast<long>(std::floor(time))) + (paused ? " (paused)" : "");
        ShowFrame(wanted, &title, time);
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
    StopTiming();
    if (windowScene) windowScene->Destroy();
    windowScene.reset();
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
    if (options.watch) sourceWatch = std::make_unique<SourceWatch>(options.source, options.fromDataFile);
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
