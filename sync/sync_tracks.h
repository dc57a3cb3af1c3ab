#pragma once
// What a program uses to read sync tracks: open the tracks from their files
// (a Rocket editor's .rocket document, or its player track files, on disk or
// in the data file) and/or connect to a running editor, ask for tracks by
// name, and read their values at the row of the frame.
//
//   synctrack::SyncTracks tracks;
//   tracks.OpenTrackFiles("data/sync");           // or OpenDocument(...)
//   tracks.ConnectEditor();                       // while editing
//   const synctrack::Track& fade = tracks.GetTrack("fade");
//   synctrack::MusicRowClock clock(music, &system);
//   each frame: tracks.Update(clock); ... fade.Value(tracks.Row()) ...
//
// With an editor connected, its keys replace the files' (the editor is sent
// every track asked for and answers with the keys it holds), its cursor
// seeks the clock and Space pauses it; SAVE_TRACKS in the editor writes the
// player track files. Without one, the files' keys play, and the link tries
// to connect again every second.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "sync/protocol.h"
#include "sync/row_clock.h"
#include "sync/track.h"

class FileSystem;

namespace synctrack {

class EditorLink;

class SyncTracks {
public:
    // Reads a file's bytes by name; false when there is no such file.
    using FileReader = std::function<bool(const std::string& name, std::vector<uint8_t>* bytes)>;
    // Files on disk, by path.
    static FileReader DiskFiles();
    // The files of a mounted file system (a data file or a directory).
    static FileReader MountedFiles(FileSystem& files);

    // `messages` gets the one-line reports (refused files, the editor link);
    // stderr when null.
    explicit SyncTracks(std::FILE* messages = nullptr);
    ~SyncTracks();
    SyncTracks(const SyncTracks&) = delete;
    SyncTracks& operator=(const SyncTracks&) = delete;

    // Reads a .rocket document now; its tracks replace those read before. A
    // refused document gives one line and false, and changes nothing. On
    // disk, the player track files an editor saves go beside it
    // (DIR/sync_NAME.track).
    bool OpenDocument(const std::string& name, const FileReader& reader = DiskFiles());
    // Player track files PREFIX_NAME.track: each read when its track is
    // first asked for (a missing file is a track without keys; a refused
    // one gives one line). On disk, the editor's saves go there too.
    void OpenTrackFiles(const std::string& prefix, const FileReader& reader = DiskFiles());
    // Where SAVE_TRACKS writes the player track files (a path prefix); empty:
    // nowhere (the editor's save is then reported and ignored).
    void SetSavePrefix(std::string prefix) { savePrefix_ = std::move(prefix); }
    const std::string& SavePrefix() const { return savePrefix_; }

    // Connects to an editor (host name or address, resolved now), and again
    // every second while none answers.
    void ConnectEditor(const std::string& host = "127.0.0.1", uint16_t port = kDefaultEditorPort);
    bool EditorConnected() const;

    // The track of that name, made without keys when no file has it. The
    // reference stays valid as long as this object; the editor is asked for
    // it.
    const Track& GetTrack(const std::string& name);
    // Every track known, asked for or read from a document, in that order.
    std::vector<const Track*> Tracks() const;

    // Once at the top of each frame: takes what the editor sent (keys,
    // seeks, pause, save), reads the clock's row, and while playing tells
    // the editor when the whole row changes.
    void Update(RowClock& clock);
    // The row read by the last Update.
    double Row() const { return row_; }
    // A track's value at that row.
    double Value(const Track& track) const { return track.Value(row_); }

    // Writes SavePrefix()_NAME.track for every track; false (with a line)
    // when there is no prefix or a file cannot be written.
    bool SaveTrackFiles();

private:
    class LinkListener;
    Track& Find(const std::string& name);
    void Report(const std::string& line);

    std::FILE* messages_;
    std::vector<std::unique_ptr<Track>> tracks_;
    std::unordered_map<std::string, size_t> byName_;
    // Tracks in the order the editor numbers them (the order asked for).
    std::vector<Track*> asked_;
    FileReader trackFileReader_;
    std::string trackFilePrefix_;
    std::string savePrefix_;
    std::unique_ptr<EditorLink> link_;
    std::unique_ptr<LinkListener> listener_;
    double row_ = 0.0;
    int64_t sentRow_ = -1;
};

}  // namespace synctrack
