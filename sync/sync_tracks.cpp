/*
 * Keeps named tracks, fills them from a document, from one file per track or from a connected
 * editor, and ties them to a row clock each frame. Each track lives in tracks_, with its index in
 * byName_; asked_ lists those handed out by GetTrack, in the order that editor messages index.
 * Update polls the link first, so keys and seeks that arrive take effect before the row is read,
 * and then reports a changed whole row to the editor. A track file is read when GetTrack first
 * makes its track, so open the files before asking for tracks.
 */
#include "sync/sync_tracks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "sync/editor_link.h"
#include "sync/rocket_files.h"
#include "vfs/file_system.h"

namespace synctrack {

// Applies what the editor sends to the tracks and the clock of the frame.
class SyncTracks::LinkListener final : public EditorLink::Listener {
public:
    explicit LinkListener(SyncTracks& owner) : owner_(owner) {}
    RowClock* clock = nullptr;

    // Only the keys go; the Track objects stay, so references given out by GetTrack remain valid.
    void Connected() override {
        // The editor holds the keys from now on: it answers every track
        // asked for with its own.
        for (Track* track : owner_.asked_) track->Clear();
        // No row that can be sent equals -1, so the next playing frame reports its row even if it
        // has not moved since an earlier connection.
        owner_.sentRow_ = -1;
    }

    void Message(const EditorMessage& message) override {
        switch (message.command) {
        case Command::SetKey:
            // message.track is a position in asked_, which is why that list has to keep the order
            // in which tracks were asked for.
            owner_.asked_[message.track]->SetKey(message.key);
            break;
        case Command::DeleteKey:
            owner_.asked_[message.track]->DeleteKey(message.key.row);
            break;
        case Command::SetRow:
            // This runs inside Poll, ahead of clock.Update and clock.Row, so the same frame
            // already shows the row sought.
            if (clock != nullptr) clock->Seek(message.row);
            // The editor put the cursor there: no need to tell it back.
            owner_.sentRow_ = message.row;
            break;
        case Command::Pause:
            if (clock != nullptr) clock->SetPaused(message.paused);
            break;
        case Command::SaveTracks:
            owner_.SaveTrackFiles();
            break;
        case Command::GetTrack:
            break;  // the editor never sends it; the reader refuses it
        }
    }

private:
    SyncTracks& owner_;
};

SyncTracks::FileReader SyncTracks::DiskFiles() {
    return [](const std::string& name, std::vector<uint8_t>* bytes) {
        std::ifstream in(name, std::ios::binary);
        if (!in) return false;
        bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return !in.bad();
    };
}

SyncTracks::FileReader SyncTracks::MountedFiles(FileSystem& files) {
    // The reader holds the file system by reference. OpenTrackFiles stores it for later GetTrack
    // calls, so the file system has to outlive that use.
    return [&files](const std::string& name, std::vector<uint8_t>* bytes) {
        const MemoryFile* file = files.Open(name.c_str());
        if (file == nullptr || !file->present) return false;
        const uint8_t* data = file->bytes.data();
        bytes->assign(data, data + file->size);
        return true;
    };
}

SyncTracks::SyncTracks(std::FILE* messages)
    : messages_(messages != nullptr ? messages : stderr), listener_(std::make_unique<LinkListener>(*this)) {}

SyncTracks::~SyncTracks() = default;

void SyncTracks::Report(const std::string& line) {
    std::fprintf(messages_, "%s\n", line.c_str());
    std::fflush(messages_);
}

bool SyncTracks::OpenDocument(const std::string& name, const FileReader& reader) {
    std::vector<uint8_t> bytes;
    if (!reader(name, &bytes)) {
        Report(name + ": cannot be read");
        return false;
    }
    // Parsing goes into a local list, and the held tracks are touched only once the whole document
    // has been accepted.
    std::vector<Track> read;
    std::string error;
    if (!ReadDocument(bytes.data(), bytes.size(), name, &read, &error)) {
        Report(error);
        return false;
    }
    // Tracks the program holds stay where they are (it keeps references);
    // their keys become the document's, or none.
    for (auto& track : tracks_) track->Clear();
    for (Track& track : read) Find(track.Name()).SetKeys(track.Keys());
    // Without a track file reader, names the document lacks start with no keys instead of being
    // looked up in a source opened earlier.
    trackFileReader_ = nullptr;
    trackFilePrefix_.clear();
    const std::filesystem::path path(name);
    // A document "data/demo.rocket" gives the prefix "data/sync", so its track "fade" is saved as
    // data/sync_fade.track.
    savePrefix_ = (path.parent_path() / "sync").string();
    return true;
}

// Nothing is read here. Tracks already known keep their keys, since GetTrack consults the reader
// only for new names.
void SyncTracks::OpenTrackFiles(const std::string& prefix, const FileReader& reader) {
    trackFileReader_ = reader;
    trackFilePrefix_ = prefix;
    savePrefix_ = prefix;
}

void SyncTracks::ConnectEditor(const std::string& host, uint16_t port) {
    link_ = std::make_unique<EditorLink>(host, port, messages_);
    // Tracks asked for before the link existed are announced in asked_ order, so both sides number
    // them alike.
    for (Track* track : asked_) link_->AskTrack(track->Name());
}

bool SyncTracks::EditorConnected() const { return link_ && link_->Connected(); }

Track& SyncTracks::Find(const std::string& name) {
    auto it = byName_.find(name);
    if (it != byName_.end()) return *tracks_[it->second];
    // Each track has its own allocation, so growing tracks_ leaves references to older tracks
    // valid.
    tracks_.push_back(std::make_unique<Track>(name));
    byName_.emplace(name, tracks_.size() - 1);
    return *tracks_.back();
}

const Track& SyncTracks::GetTrack(const std::string& name) {
    // Must be taken before Find, which makes the track and so would always leave the name known.
    const bool known = byName_.count(name) != 0;
    Track& track = Find(name);
    // A second entry in asked_ would give one track two numbers, so a repeated request ends here.
    if (std::find(asked_.begin(), asked_.end(), &track) != asked_.end()) return track;
    // A track that came from a document is known already and keeps the document's keys.
    if (!known && trackFileReader_) {
        const std::string file = TrackFileName(trackFilePrefix_, name);
        std::vector<uint8_t> bytes;
        if (trackFileReader_(file, &bytes)) {
            std::vector<Key> keys;
            std::string error;
            if (ReadTrackFile(bytes.data(), bytes.size(), file, &keys, &error))
                track.SetKeys(std::move(keys));
            else
                Report(error);
        }
    }
    asked_.push_back(&track);
    if (link_) link_->AskTrack(name);
    return track;
}

std::vector<const Track*> SyncTracks::Tracks() const {
    std::vector<const Track*> all(asked_.begin(), asked_.end());
    for (const auto& track : tracks_)
        if (std::find(asked_.begin(), asked_.end(), track.get()) == asked_.end()) all.push_back(track.get());
    return all;
}

void SyncTracks::Update(RowClock& clock) {
    if (link_) {
        listener_->clock = &clock;
        link_->Poll(*listener_);
        // The clock is only lent for this call, so no pointer to it is kept between frames.
        listener_->clock = nullptr;
    }
    clock.Update();
    row_ = clock.Row();
    if (link_ && link_->Connected() && !clock.Paused()) {
        // Row 12.75 is sent as 12, then nothing until row 13. Row -0.25 floors to -1 and is not
        // sent.
        const int64_t whole = static_cast<int64_t>(std::floor(row_));
        if (whole != sentRow_ && whole >= 0 && whole <= static_cast<int64_t>(UINT32_MAX)) {
            link_->SendRow(static_cast<uint32_t>(whole));
            sentRow_ = whole;
        }
    }
}

bool SyncTracks::SaveTrackFiles() {
    if (savePrefix_.empty()) {
        Report("sync: the editor asked to save the tracks, but they came from no directory");
        return false;
    }
    std::string error;
    if (!synctrack::SaveTrackFiles(savePrefix_, Tracks(), &error)) {
        Report(error);
        return false;
    }
    Report("sync: tracks saved to " + savePrefix_ + "_*.track");
    return true;
}

}  // namespace synctrack
