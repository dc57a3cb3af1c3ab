#pragma once
// A demo made of files and tracks: the manifest's parts shown one after the
// other as the `part` track says, each scene at the `time` track's frame (or
// on its own clock), with `fade`, `flash`, `volume` and item channel tracks,
// all read at the music's row. The same object plays a packed demo and a
// folder being edited with a Rocket editor beside it.
//
//   SyncDemo demo(system);
//   demo.Load(files, "")              (GL current: scenes and pictures upload)
//   demo.Start();
//   while (!quit && demo.DrawFrame()) system.Swap();

#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "sound/sound_library.h"
#include "sync/row_clock.h"
#include "sync/sync_tracks.h"
#include "syncdemo/demo_parts.h"
#include "syncdemo/item_channels.h"
#include "syncdemo/manifest.h"

class FileSystem;
class System;

namespace syncdemo {

class SyncDemo {
public:
    // `messages` gets the one-line reports (stderr when null).
    explicit SyncDemo(System& system, std::FILE* messages = nullptr);
    ~SyncDemo();
    SyncDemo(const SyncDemo&) = delete;
    SyncDemo& operator=(const SyncDemo&) = delete;

    // Reads the manifest, the music, the parts and the tracks from the
    // mounted `files`. `directory`: the folder being edited, where the track
    // document is read from and an editor's saves go; empty for a data file
    // (the tracks are then its files, and saves go nowhere). Render thread,
    // GL current. False when something is refused: its line is printed and
    // `Error` holds it.
    bool Load(FileSystem& files, const std::string& directory);
    const std::string& Error() const { return error_; }

    // Connects to a Rocket editor, and again every second while none answers.
    void ConnectEditor(const std::string& host, uint16_t port);
    bool EditorConnected() const;

    // Starts the music from the song's start, and the clock with it.
    void Start();

    // One frame: the tracks at the frame's row, the part on screen, the
    // fade and flash over it. False when the demo has reached its end
    // (nothing is drawn then). With `loop` the end goes back to the start.
    bool DrawFrame(bool loop = false);

    // Edits, keeping the row: the track document read again, or everything
    // (after the manifest, a scene, an object or a picture changed). A
    // refused file leaves the demo as it was, with its line printed; false
    // then.
    bool ReloadTracks();
    bool Reload(FileSystem& files);

    // The keys of the editing window.
    void TogglePause();
    void SeekSeconds(double delta);
    void SeekToStart();

    // The part on screen (-1: none), the row of the last frame, and the
    // window title that tells them with the music's order and row.
    int ShownPart() const { return shownPart_; }
    double Row() const { return row_; }
    bool Paused() const;
    std::string Title() const;

    const Manifest& GetManifest() const { return manifest_; }

private:
    struct Binding {
        const synctrack::Track* track = nullptr;
        int part = -1;
        ItemChannel channel;
    };

    bool ReadManifest(FileSystem& files, Manifest* manifest);
    bool LoadMusic(FileSystem& files, const Manifest& manifest, std::vector<uint8_t>* bytes);
    void StartClock(const Manifest& manifest);
    void OpenTracks(FileSystem& files);
    void BindItemChannels();
    void ReportOnce(const std::string& key, const std::string& line);
    void Report(const std::string& line);
    double FrameRow() const;
    double SceneTime(const LoadedPart& part, double row) const;
    void DrawPart(int index, double row);
    void ApplyVolume(double row);
    uint32_t EndRow() const;

    System& system_;
    std::FILE* messages_;
    std::string error_;
    std::string directory_;
    Manifest manifest_;
    DemoParts parts_;
    std::vector<uint8_t> musicBytes_;
    snd::Handle music_ = 0;
    std::unique_ptr<synctrack::RowClock> clock_;
    std::unique_ptr<synctrack::SyncTracks> tracks_;
    const synctrack::Track* partTrack_ = nullptr;
    const synctrack::Track* timeTrack_ = nullptr;
    const synctrack::Track* fadeTrack_ = nullptr;
    const synctrack::Track* flashTrack_ = nullptr;
    const synctrack::Track* volumeTrack_ = nullptr;
    std::vector<Binding> bindings_;
    std::set<std::string> reported_;
    int shownPart_ = -1;
    double row_ = 0.0;
    int volume_ = -1;
};

}  // namespace syncdemo
