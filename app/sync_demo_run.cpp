/*
 * Runs a sync demo inside EntryRoutine: SyncDemoMain plays a mounted data file until the demo or
 * the run ends, while EditMain plays a folder and looks for changed files and keys before each
 * frame. Both keep the demo in syncDemo and note a failed load in result, which is read after the
 * run because they return 0 either way. SyncDemoCleanup then frees the demo and its files.
 */
#include "app/sync_demo_run.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "app/demo_load.h"
#include "app/entry.h"
#include "app/globals.h"
#include "syncdemo/manifest.h"
#include "syncdemo/sync_demo.h"
#include "system/mount_report.h"
#include "system/platform/platform.h"
#include "vfs/file_system.h"
#include "vfs/source_watch.h"

namespace {

// Made and destroyed on the render thread, GL current.
std::unique_ptr<syncdemo::SyncDemo> syncDemo;
// While editing: the folder's files as last read whole.
std::unique_ptr<FileSystem> editFiles;
// Borrowed from the caller of EditSyncDemo, so those options must outlive the run.
const RorozOptions* editOptions = nullptr;
int result = 0;

// Flushed at once, so that a line also shows promptly when stdout is a pipe.
void Say(const std::string& line) {
    std::printf("roroz: %s\n", line.c_str());
    std::fflush(stdout);
}

// Reads what changed: the track document alone, or the whole demo.
void ReloadChanged(const std::vector<std::string>& changed) {
    // True for an empty list as well, but EditMain calls this only when something changed. The
    // track document together with one other file takes the whole reload below.
    const bool documentOnly = std::all_of(changed.begin(), changed.end(), [](const std::string& name) {
        return name == syncdemo::kTracksDocument;
    });
    if (documentOnly) {
        if (syncDemo->ReloadTracks()) Say(std::string("reloaded ") + syncdemo::kTracksDocument);
        return;
    }
    auto files = std::make_unique<FileSystem>(&engineSystem);
    if (!files->Mount(SourceKind::Directory, editOptions->directory.c_str(), nullptr, 0)) {
        std::fprintf(stderr, "roroz: %s: cannot read the folder (%s); the last good demo stays\n",
                     editOptions->directory.c_str(), MountErrorText(files->mountError));
        return;
    }
    // The new files replace editFiles only once Reload has succeeded; on failure they are dropped
    // here and the earlier ones stay.
    if (!syncDemo->Reload(*files)) return;
    editFiles = std::move(files);
    std::string names;
    for (const std::string& name : changed) names += (names.empty() ? "" : ", ") + name;
    Say("reloaded the demo (" + names + ")");
}

int EditMain(RunFlagsWord* flags) {
    const RorozOptions& options = *editOptions;
    editFiles = std::make_unique<FileSystem>(&engineSystem);
    if (!editFiles->Mount(SourceKind::Directory, options.directory.c_str(), nullptr, 0)) {
        std::fprintf(stderr, "roroz: %s: cannot read the folder (%s)\n", options.directory.c_str(),
                     MountErrorText(editFiles->mountError));
        result = 1;
        return 0;
    }
    SourceWatch watch(options.directory, false);
    syncDemo = std::make_unique<syncdemo::SyncDemo>(engineSystem);
    if (!syncDemo->Load(*editFiles, options.directory)) {
        result = 1;
        return 0;
    }
    syncDemo->ConnectEditor(options.editorHost, options.editorPort);
    syncDemo->Start();
    std::string title;
    while (flags->load() == 0) {
        const std::vector<std::string> changed = watch.Poll();
        if (!changed.empty()) ReloadChanged(changed);
        platform::Key key;
        // Takes the waiting keys before drawing, so two Right presses seek 2 s within one frame.
        while (platform::TakeKey(&key)) {
            switch (key) {
                case platform::Key::Space: syncDemo->TogglePause(); break;
                case platform::Key::Left: syncDemo->SeekSeconds(-1.0); break;
                case platform::Key::Right: syncDemo->SeekSeconds(1.0); break;
                case platform::Key::PageUp: syncDemo->SeekSeconds(-10.0); break;
                case platform::Key::PageDown: syncDemo->SeekSeconds(10.0); break;
                case platform::Key::Home: syncDemo->SeekToStart(); break;
            }
        }
        // The return value is not looked at, so the run flags alone end this loop, whereas
        // SyncDemoMain also stops on false.
        syncDemo->DrawFrame(true);
        const std::string wanted = syncDemo->Title();
        if (wanted != title) {
            title = wanted;
            platform::SetWindowTitle(engineSystem.window, title.c_str());
        }
        engineSystem.Swap();
    }
    return 0;
}

}  // namespace

bool DataFileHoldsSyncDemo(const char* dataFile) {
    // A separate file system leaves the global one unmounted for SyncDemoMain. A data file that
    // fails to mount counts as holding no sync demo, and the callers then go on to the built-in
    // one.
    FileSystem probe(nullptr);
    const char* names[] = {syncdemo::kManifestName};
    const bool holds = probe.Mount(SourceKind::DataFile, dataFile, names, 1) &&
                       syncdemo::OpenWholeName(probe, syncdemo::kManifestName) != nullptr;
    probe.Close();
    return holds;
}

int SyncDemoMain(RunFlagsWord* flags) {
    if (!fileSystem.Mount(SourceKind::DataFile, DemoDataFile(), nullptr, 0)) {
        ReportMountError(fileSystem);
        result = 1;
        return 0;
    }
    syncDemo = std::make_unique<syncdemo::SyncDemo>(engineSystem);
    if (!syncDemo->Load(fileSystem, "")) {
        result = 1;
        return 0;
    }
    syncDemo->Start();
    while (flags->load() == 0 && syncDemo->DrawFrame()) engineSystem.Swap();
    return 0;
}

// Serves both ways of running: resetting an empty pointer does nothing, so it also fits a run that
// failed before its demo was made. The demo goes before the files it was loaded from.
void SyncDemoCleanup() {
    syncDemo.reset();
    editFiles.reset();
    fileSystem.Close();
}

int EditSyncDemo(const RorozOptions& options) {
    std::error_code error;
    // With the error code passed, a path that cannot be examined gives false instead of an
    // exception.
    if (!std::filesystem::is_directory(options.directory, error)) {
        std::fprintf(stderr, "roroz: %s: no such folder\n", options.directory.c_str());
        return 1;
    }
    Settings settings;
    System::SetDefaults(settings);
    settings.fullscreen = 0;
    settings.width = static_cast<uint32_t>(options.width);
    settings.height = static_cast<uint32_t>(options.height);
    editOptions = &options;
    const int code = EntryRoutine(settings, EditMain, SyncDemoCleanup);
    // A nonzero code from EntryRoutine wins; otherwise a failed load still makes the exit code 1.
    return code != 0 ? code : result;
}

int SyncDemoResult() { return result; }
