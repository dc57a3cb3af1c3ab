/*
 * Plays a demo from its manifest, music and tracks, one DrawFrame at a time. Load has to succeed
 * first, as playing and seeking use the clock and tracks it creates; Start then begins the music.
 * DrawFrame updates the tracks from the clock, works out the frame's row and uses that one row for
 * volume, part, item channels, fade and flash, so that they agree. The reloads read the files
 * again but keep the same tracks object, then bind the item channels anew. Bindings are tied to
 * the scenes, so Reload and the destructor clear them before touching the parts.
 */
#include "syncdemo/sync_demo.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "actions/music_channels.h"
#include "render/fade.h"
#include "render/picture_screen.h"
#include "sync/rocket_files.h"
#include "syncdemo/part_track.h"
#include "system/system.h"
#include "vfs/file_system.h"

namespace syncdemo {

namespace {

// The modules play once; a seek plays from its row the same way.
constexpr uint32_t kPlayFlags = snd::kMusicPlayFlags;

// How near the song's end the heard row comes once its last sound is heard:
// the fraction of a row stops just short of a whole row.
constexpr double kEndTolerance = 1e-3;

// NaN has to be caught apart, since the comparisons in std::clamp do not stop it. Infinity becomes
// 0 as well, not 1.
double Clamp01(double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0; }

}  // namespace

SyncDemo::SyncDemo(System& system, std::FILE* messages)
    : system_(system), messages_(messages != nullptr ? messages : stderr) {}

SyncDemo::~SyncDemo() {
    bindings_.clear();  // the scenes' own envelopes back before the scenes go
    tracks_.reset();
    clock_.reset();
    // The clock was made with this handle, so it is gone by now. The main channel was given the
    // address of music_ and is cleared before the module is freed.
    if (music_ != 0) {
        music_channels::SetMain(nullptr);
        snd::MusicFree(music_);
    }
    parts_.Destroy();
}

void SyncDemo::Report(const std::string& line) {
    std::fprintf(messages_, "%s\n", line.c_str());
    std::fflush(messages_);
}

void SyncDemo::ReportOnce(const std::string& key, const std::string& line) {
    // Key and line are remembered together, so binding again after a reload does not repeat a
    // warning, but the same track with a new reason is reported.
    if (reported_.insert(key + "\n" + line).second) Report(line);
}

bool SyncDemo::ReadManifest(FileSystem& files, Manifest* manifest) {
    const MemoryFile* file = OpenWholeName(files, kManifestName);
    if (file == nullptr) {
        error_ = std::string(kManifestName) + ": no such file in the demo";
        return false;
    }
    return ParseManifest(file->bytes.data(), file->size, manifest, &error_);
}

bool SyncDemo::LoadMusic(FileSystem& files, const Manifest& manifest, std::vector<uint8_t>* bytes) {
    bytes->clear();
    if (manifest.music.empty()) return true;
    const MemoryFile* file = OpenWholeName(files, manifest.music);
    const std::string where = std::string(kManifestName) + ":" + std::to_string(manifest.musicLine) + ": " +
                              manifest.music + ": ";
    if (file == nullptr) {
        error_ = where + "no such file in the demo";
        return false;
    }
    bytes->assign(file->bytes.data(), file->bytes.data() + file->size);
    // A trial load, freed at once: it finds a bad module while the music now playing is still
    // untouched. StartClock loads the bytes again to play them.
    const snd::Handle probe = snd::MusicLoad(bytes->data(), static_cast<uint32_t>(bytes->size()), snd::kMusicLoadFlags);
    if (probe == 0) {
        error_ = where + "not a module this engine plays";
        return false;
    }
    snd::MusicFree(probe);
    return true;
}

void SyncDemo::StartClock(const Manifest& manifest) {
    clock_.reset();
    if (music_ != 0) {
        music_channels::SetMain(nullptr);
        snd::MusicFree(music_);
        music_ = 0;
    }
    // Empty bytes mean a demo without music: the rows then come from the manifest's rate and
    // music_ stays 0, which Start, ApplyVolume and Title test for.
    if (!musicBytes_.empty()) {
        music_ = snd::MusicLoad(musicBytes_.data(), static_cast<uint32_t>(musicBytes_.size()), snd::kMusicLoadFlags);
        music_channels::SetMain(&music_);  // the scenes' volume items reach it as channel 0
        clock_ = std::make_unique<synctrack::MusicRowClock>(music_, &system_, kPlayFlags);
    } else {
        clock_ = std::make_unique<synctrack::FixedRateRowClock>(manifest.rowsPerSecond, &system_);
    }
    // No level from 0 to 100 equals -1, so the next frame sets the volume on the new channel.
    volume_ = -1;
}

bool SyncDemo::Load(FileSystem& files, const std::string& directory) {
    directory_ = directory;
    Manifest manifest;
    // The order matters: music and parts are looked up through the manifest just read, and the
    // first failure ends the chain with its line in error_.
    if (!ReadManifest(files, &manifest) || !LoadMusic(files, manifest, &musicBytes_) ||
        !parts_.Load(manifest, files, system_, &error_)) {
        Report(error_);
        return false;
    }
    manifest_ = std::move(manifest);
    StartClock(manifest_);
    tracks_ = std::make_unique<synctrack::SyncTracks>(messages_);
    // These five pointers are fetched here and not again: the reloads read new keys through the
    // same SyncTracks object. Code that replaces tracks_ has to fetch them anew.
    partTrack_ = &tracks_->GetTrack("part");
    timeTrack_ = &tracks_->GetTrack("time");
    fadeTrack_ = &tracks_->GetTrack("fade");
    flashTrack_ = &tracks_->GetTrack("flash");
    volumeTrack_ = &tracks_->GetTrack("volume");
    OpenTracks(files);
    BindItemChannels();
    return true;
}

void SyncDemo::OpenTracks(FileSystem& files) {
    if (!directory_.empty()) {
        // A folder being edited: from disk, where the editor saves.
        const std::filesystem::path folder(directory_);
        const std::filesystem::path document = folder / kTracksDocument;
        std::error_code error;
        // With an error code the test does not throw; a document that is missing or cannot be
        // examined leads to the separate track files.
        if (std::filesystem::is_regular_file(document, error))
            tracks_->OpenDocument(document.string());
        else
            tracks_->OpenTrackFiles((folder / kTrackFilePrefix).string());
    } else {
        const auto mounted = synctrack::SyncTracks::MountedFiles(files);
        if (OpenWholeName(files, kTracksDocument) != nullptr)
            tracks_->OpenDocument(kTracksDocument, mounted);
        else
            tracks_->OpenTrackFiles(kTrackFilePrefix, mounted);
        tracks_->SetSavePrefix("");
    }
    // Player track files name their tracks: every one is asked for.
    for (const auto& file : files.files) {
        std::string name;
        if (file && file->present && synctrack::TrackNameFromFileName(file->name, kTrackFilePrefix, &name))
            tracks_->GetTrack(name);
    }
}

void SyncDemo::BindItemChannels() {
    bindings_.clear();
    for (const synctrack::Track* track : tracks_->Tracks()) {
        ItemChannelName name;
        if (!ParseItemChannelName(track->Name(), &name)) continue;
        const std::string& trackName = track->Name();
        const int part = parts_.Find(name.part);
        if (part < 0) {
            ReportOnce(trackName, "track " + trackName + ": no part named \"" + name.part +
                                      "\" in the manifest; the track is ignored");
            continue;
        }
        LoadedPart& loaded = parts_[static_cast<size_t>(part)];
        if (!loaded.scene) {
            ReportOnce(trackName, "track " + trackName + ": part \"" + name.part +
                                      "\" is a picture, without items; the track is ignored");
            continue;
        }
        std::string why;
        ItemChannel channel(*loaded.scene, name, &why);
        if (!channel.Found()) {
            ReportOnce(trackName, "track " + trackName + ": " + why + "; the track is ignored");
            continue;
        }
        Binding binding;
        binding.track = &tracks_->GetTrack(trackName);  // the editor is asked for it too
        binding.part = part;
        binding.channel = std::move(channel);
        bindings_.push_back(std::move(binding));
    }
}

void SyncDemo::ConnectEditor(const std::string& host, uint16_t port) {
    if (tracks_) tracks_->ConnectEditor(host, port);
}

bool SyncDemo::EditorConnected() const { return tracks_ && tracks_->EditorConnected(); }

void SyncDemo::Start() {
    if (music_ != 0) snd::MusicPlayEx(music_, 0, kPlayFlags, false);
    system_.SetTime(0.0f);
    volume_ = -1;
}

bool SyncDemo::Paused() const { return clock_ && clock_->Paused(); }

uint32_t SyncDemo::EndRow() const {
    if (manifest_.endRow) return *manifest_.endRow;
    const uint64_t count = clock_->RowCount();
    return count > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(count);
}

double SyncDemo::FrameRow() const {
    const double row = tracks_->Row();
    // A recording draws each frame before its sound is mixed: what the frame
    // shows is what its sound holds, up to its last sample.
    if (system_.fixedFrameMs <= 0.0) return row;
    // At 20 ms a frame this is 0.019999 s, so the row is read just before the frame's sound ends.
    // The microsecond taken off keeps it from reaching the start of the next frame, which could
    // already lie on the next row.
    const double ahead = system_.fixedFrameMs / 1000.0 - 1e-6;
    return clock_->RowAt(clock_->SecondsAt(row) + ahead);
}

double SyncDemo::SceneTime(const LoadedPart& part, double row) const {
    // A time track gives the scene's frame directly. Without keys in it the scene counts from the
    // row its part began: 2 seconds later, at 40 ms a frame, it is at firstFrame + 50.
    if (!timeTrack_->Empty()) return timeTrack_->Value(row);
    const double start = PartStartRow(*partTrack_, row, parts_.Count());
    const double seconds = clock_->SecondsAt(row) - clock_->SecondsAt(start);
    const double msPerFrame = system_.msPerFrame > 0 ? system_.msPerFrame : 33.0;
    return part.scene->firstFrame + std::max(0.0, seconds) * 1000.0 / msPerFrame;
}

void SyncDemo::ApplyVolume(double row) {
    if (music_ == 0) return;
    const double level = volumeTrack_->Empty() ? 1.0 : Clamp01(volumeTrack_->Value(row));
    // Level 0.256 becomes 26 of 100. The channel is set only when this whole number changes, not
    // on each frame.
    const int volume = static_cast<int>(std::lround(level * 100.0));
    if (volume == volume_) return;
    snd::ChannelSetAttributes(music_, 0, volume, snd::kPanUnchanged);
    volume_ = volume;
}

void SyncDemo::DrawPart(int index, double row) {
    LoadedPart& part = parts_[static_cast<size_t>(index)];
    if (part.picture) {
        SetUpPictureScreen();
        BindPicture(part.picture->glName);
        DrawPictureFrame();
        return;
    }
    EndPictureScreen();  // lit, as the scenes are drawn
    // Values are set before Render so that the scene is drawn with those of this row. Channels of
    // other parts are left alone until their part is drawn. A track that has lost its last key
    // releases its channel instead of holding an old value.
    for (Binding& binding : bindings_) {
        if (binding.part != index) continue;
        if (binding.track->Empty())
            binding.channel.Release();
        else
            binding.channel.Hold(binding.track->Value(row));
    }
    part.scene->Render(static_cast<float>(SceneTime(part, row)));
}

bool SyncDemo::DrawFrame(bool loop) {
    tracks_->Update(*clock_);
    double row = FrameRow();
    const uint32_t end = EndRow();
    // A given end row is compared exactly. The song's end gets the tolerance, so row 255.9995 ends
    // a song of 256 rows. A count of 0 is no end, or the demo would stop on its first frame.
    const bool ended = manifest_.endRow ? row >= end : end > 0 && row + kEndTolerance >= end;
    if (ended && !Paused()) {
        if (!loop) return false;
        clock_->Seek(0);
        // FrameRow starts from the row kept in tracks_, so without a second update this frame
        // would still be drawn at the end.
        tracks_->Update(*clock_);
        row = FrameRow();
    }
    row_ = row;
    ApplyVolume(row);
    ClearScreenToBlack(system_);
    shownPart_ = PartAt(*partTrack_, row, parts_.Count());
    if (shownPart_ >= 0) DrawPart(shownPart_, row);
    const double fade = fadeTrack_->Empty() ? 0.0 : Clamp01(fadeTrack_->Value(row));
    if (fade > 0.0) {
        const float black[4] = {0.0f, 0.0f, 0.0f, static_cast<float>(fade)};
        DrawFade(black);
    }
    const double flash = flashTrack_->Empty() ? 0.0 : Clamp01(flashTrack_->Value(row));
    // Drawn after the fade, so a flash also shows over a screen faded to black.
    if (flash > 0.0) {
        const float white[4] = {1.0f, 1.0f, 1.0f, static_cast<float>(flash)};
        DrawFade(white);
    }
    return true;
}

bool SyncDemo::ReloadTracks() {
    if (directory_.empty() || !tracks_) return false;
    const std::filesystem::path document = std::filesystem::path(directory_) / kTracksDocument;
    if (!tracks_->OpenDocument(document.string())) return false;
    BindItemChannels();
    return true;
}

bool SyncDemo::Reload(FileSystem& files) {
    const std::string kept = "; the last good demo stays";
    Manifest manifest;
    std::vector<uint8_t> music;
    // Manifest and music go into locals and the parts are only checked, so a refusal here leaves
    // those of the running demo as they were.
    if (!ReadManifest(files, &manifest) || !LoadMusic(files, manifest, &music) ||
        !DemoParts::Check(manifest, files, system_, &error_)) {
        Report(error_ + kept);
        return false;
    }
    const double row = row_;
    // Read before StartClock, which replaces the clock and with it the pause state.
    const bool paused = Paused();
    bindings_.clear();
    if (!parts_.Load(manifest, files, system_, &error_)) {
        // Changed again while it was read: what could be read stays.
        Report(error_ + kept);
    }
    // With music and rate unchanged the clock runs on undisturbed. The rate is compared too
    // because two manifests without music have equal, empty bytes: a change from 8 to 10 rows a
    // second shows only there.
    const bool newMusic = music != musicBytes_ || manifest.music.empty() != manifest_.music.empty() ||
                          manifest.rowsPerSecond != manifest_.rowsPerSecond;
    manifest_ = std::move(manifest);
    if (newMusic) {
        musicBytes_ = std::move(music);
        StartClock(manifest_);
        Start();
        // Seek takes a whole row, so after row 12.7 the new music goes on from 12.
        clock_->Seek(static_cast<uint32_t>(std::floor(row)));
        if (paused) clock_->SetPaused(true);
    }
    OpenTracks(files);
    BindItemChannels();
    return true;
}

void SyncDemo::TogglePause() { clock_->SetPaused(!clock_->Paused()); }

void SyncDemo::SeekSeconds(double delta) {
    const double end = clock_->SecondsOfRow(EndRow());
    double seconds = clock_->SecondsAt(row_) + delta;
    // A negative time for the end row sets no upper limit; the start limits the seek in either
    // case.
    if (end >= 0.0) seconds = std::min(seconds, end);
    clock_->Seek(clock_->RowAtSeconds(std::max(0.0, seconds)));
}

void SyncDemo::SeekToStart() { clock_->Seek(0); }

std::string SyncDemo::Title() const {
    std::string title = "roroz: ";
    if (shownPart_ >= 0)
        title += manifest_.parts[static_cast<size_t>(shownPart_)].name + " (part " + std::to_string(shownPart_) + ")";
    else
        title += "no part";
    title += " row " + std::to_string(static_cast<long long>(std::floor(row_)));
    if (music_ != 0) {
        // The low 16 bits are shown as the order and the high 16 as the row in it: 0x00100003
        // gives "order 3/16".
        const uint32_t position = snd::ChannelGetPosition(music_);
        title += " order " + std::to_string(position & 0xFFFFu) + "/" + std::to_string(position >> 16);
    }
    if (Paused()) title += " (paused)";
    if (EditorConnected()) title += " [editor]";
    return title;
}

}  // namespace syncdemo
