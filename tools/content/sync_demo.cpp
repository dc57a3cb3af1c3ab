#include "content/sync_demo.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "app/demo_files.h"
#include "content/file_gatherer.h"
#include "content/pictures.h"
#include "content/rocket_document.h"
#include "content/scenes.h"
#include "music/song_hits.h"
#include "music/sync_demo_music.h"

// The story, section by section of the song (four bars each):
//   intro      the title fades in
//   groove     the cube at its own pace, its satellites pumping with the
//              kick; the last bar strobes to a picture on every beat
//   hook       the name flies in, the last letter landing on the downbeat
//              of the third bar, then drifts in slow motion
//   breakdown  the name flies apart backwards, slowly; the snare roll
//              strobes between it and the picture while it flies in again
//   drop       the cube, flashing on every snare, then the name
//   outro      the cube, then the credits on the half-time bar; the picture
//              and the music fade out to the song's last row
// The camera of the name's scene swings from side to side, one way a bar.

namespace content {
namespace {

using synctrack::Interpolation;
using synctrack::Key;
using synctrack::Track;

enum Part : int { kTitle, kCube, kStrobe, kLogo, kCredits };
struct PartLine {
    const char* name;
    const char* kind;
    const char* file;
};
constexpr PartLine kParts[] = {
    {"title", "picture", demo::kPictureFiles[demo::kTitlePicture]},
    {"cube", "scene", demo::kSceneFiles[demo::kCubeScene]},
    {"strobe", "picture", demo::kPictureFiles[demo::kFlickerAFirst]},
    {"logo", "scene", demo::kSceneFiles[demo::kSceneB5]},
    {"credits", "picture", demo::kPictureFiles[demo::kCreditsPicture]},
};

constexpr double kFramesPerSecond = 30.0;  // the scenes' frames
constexpr float kLanded = static_cast<float>(kB5Landed * kFramesPerSecond);
// The cube's pace on its own clock: engine frames of 33 ms over rows of
// 0.12 s (speed 6 at 125 BPM); its scene restarts after frame 200.
constexpr float kCubeFramesPerRow = 0.12f * 1000.0f / 33.0f;
constexpr float kCubeLast = 200.0f;
// The last frame the name is shown at: before its white fade begins.
constexpr float kLogoLast = static_cast<float>(kB5WhiteFrom * kFramesPerSecond) - 2.0f;

void Put(Track& track, uint32_t row, float value, Interpolation interpolation) {
    track.SetKey(Key{row, value, interpolation});
}

// Rows of `hits` in [from, to).
std::vector<uint32_t> Within(const std::vector<uint32_t>& hits, uint32_t from, uint32_t to) {
    std::vector<uint32_t> rows;
    std::copy_if(hits.begin(), hits.end(), std::back_inserter(rows), [&](uint32_t r) { return r >= from && r < to; });
    return rows;
}

// `rest` from row 0, `peak` on each hit's row, moving linearly back to
// `rest` over `length` rows, or until the next hit when that comes sooner.
void Spikes(Track& track, const std::vector<uint32_t>& hits, float peak, float rest, uint32_t length) {
    Put(track, 0, rest, Interpolation::Step);
    for (size_t i = 0; i < hits.size(); ++i) {
        Put(track, hits[i], peak, Interpolation::Linear);
        const uint32_t back = hits[i] + length;
        if (i + 1 == hits.size() || hits[i + 1] > back) Put(track, back, rest, Interpolation::Step);
    }
}

}  // namespace

std::string SyncDemoManifest() {
    std::string text =
        "# taktwerk: the default content's sync demo. Its tracks are in " + std::string(kSyncDocumentFile) + ".\n";
    text += "music " + std::string(kSyncMusicFile) + "\n\n";
    for (const PartLine& part : kParts)
        text += std::string("part ") + part.name + " " + part.kind + " " + part.file + "\n";
    return text;
}

std::vector<Track> SyncDemoTracks(const music::ItSong& song) {
    const std::vector<uint32_t> section = music::OrderStartRows(song);
    if (section.size() != 7) throw std::logic_error("the sync demo is laid out for a song of six orders");
    const uint32_t end = section.back();
    const uint32_t bar = song.rowsPerMeasure;
    const std::vector<uint32_t> kicks = music::RowsStarting(song, "kick");
    const std::vector<uint32_t> snares = music::RowsStarting(song, "snare");
    const std::vector<uint32_t> crashes = music::RowsStarting(song, "crash");
    const uint32_t groove = section[1], hook = section[2], breakdown = section[3], drop = section[4],
                   outro = section[5];
    const uint32_t landing = hook + 2 * bar;
    const uint32_t roll = breakdown + 3 * bar;
    const uint32_t creditsFrom = outro + 2 * bar;

    Track part("part");
    auto cut = [&part](uint32_t row, Part shown) { Put(part, row, static_cast<float>(shown), Interpolation::Step); };
    cut(0, kTitle);
    cut(groove, kCube);
    // The groove's last bar: the picture and the cube by turns on the kicks.
    const std::vector<uint32_t> strobeKicks = Within(kicks, hook - bar, hook);
    for (size_t i = 0; i < strobeKicks.size(); ++i) cut(strobeKicks[i], i % 2 == 0 ? kStrobe : kCube);
    cut(hook, kLogo);
    // The roll: the picture and the name by turns on every snare.
    const std::vector<uint32_t> rollHits = Within(snares, roll, drop);
    for (size_t i = 0; i < rollHits.size(); ++i) cut(rollHits[i], i % 2 == 0 ? kStrobe : kLogo);
    cut(drop, kCube);
    cut(drop + 2 * bar, kLogo);
    cut(outro, kCube);
    cut(creditsFrom, kCredits);

    // Every scene's frames: once the track has keys it times every scene
    // shown. The cube runs at its own pace from 0 in each of its stretches
    // (the groove a little slower, to end on its last frame); the name flies
    // in, drifts, runs backwards and flies in again. A stretch's last key
    // steps, so the next stretch's keys start clean.
    Track time("time");
    const auto run = [&time](uint32_t from, uint32_t to, float perRow) {
        Put(time, from, 0.0f, Interpolation::Linear);
        Put(time, to - 1, perRow * static_cast<float>(to - 1 - from), Interpolation::Step);
    };
    run(groove, hook, kCubeLast / static_cast<float>(hook - groove));
    Put(time, hook, 0.0f, Interpolation::Linear);
    Put(time, landing, kLanded, Interpolation::Linear);
    Put(time, breakdown, kLanded + 18.0f, Interpolation::Smooth);  // slow motion
    Put(time, roll, 30.0f, Interpolation::Linear);                 // backwards
    Put(time, drop - 1, kLanded, Interpolation::Step);             // in again through the roll
    run(drop, drop + 2 * bar, kCubeFramesPerRow);
    Put(time, drop + 2 * bar, kLanded, Interpolation::Linear);
    Put(time, outro - 1, kLogoLast, Interpolation::Step);
    run(outro, creditsFrom, kCubeFramesPerRow);

    Track fade("fade");
    Put(fade, 0, 1.0f, Interpolation::Smooth);
    Put(fade, 2 * bar, 0.0f, Interpolation::Step);
    Put(fade, end - bar, 0.0f, Interpolation::Linear);
    Put(fade, end - 1, 1.0f, Interpolation::Step);

    // White on the landing, on the crashes and on every snare of the drop.
    Track flash("flash");
    std::vector<uint32_t> flashes = Within(snares, drop, outro);
    flashes.push_back(landing);
    flashes.insert(flashes.end(), crashes.begin(), crashes.end());
    std::sort(flashes.begin(), flashes.end());
    flashes.erase(std::unique(flashes.begin(), flashes.end()), flashes.end());
    Spikes(flash, flashes, 1.0f, 0.0f, 3);

    Track volume("volume");
    Put(volume, 0, 1.0f, Interpolation::Step);
    Put(volume, creditsFrom, 1.0f, Interpolation::Linear);
    Put(volume, end - 1, 0.0f, Interpolation::Step);

    // The cube's ring of satellites swells on every kick.
    std::vector<Track> tracks{part, time, fade, flash, volume};
    for (const char* axis : {"x", "y", "z"}) {
        Track pump(std::string(kParts[kCube].name) + ":Trabanten.scale." + axis);
        Spikes(pump, kicks, 1.35f, 1.0f, 3);
        tracks.push_back(pump);
    }
    // The name's camera swings to the other side every bar, easing.
    Track swing(std::string(kParts[kLogo].name) + ":Kamera.position.x");
    for (uint32_t row = hook, side = 0; row < outro; row += bar, ++side)
        Put(swing, row, side % 2 == 0 ? -4.0f : 4.0f, Interpolation::Smooth);
    tracks.push_back(swing);
    return tracks;
}

std::vector<NamedFile> SyncDemoFiles() {
    const music::ItSong song = music::ComposeSyncDemoSong();
    const std::string manifest = SyncDemoManifest();
    std::vector<NamedFile> files{
        {kSyncManifestFile, {manifest.begin(), manifest.end()}},
        {kSyncMusicFile, music::WriteIt(song)},
        {kSyncDocumentFile, WriteRocketDocument(music::SongRowCount(song), SyncDemoTracks(song))},
    };
    for (const NamedFile& picture : ScriptPictures())
        if (std::any_of(std::begin(kParts), std::end(kParts),
                        [&](const PartLine& part) { return picture.name == part.file; }))
            files.push_back(picture);
    FileGatherer gatherer(files);
    gatherer.AddScene(BuildWuerfelScene());
    gatherer.AddScene(BuildB5Scene());
    gatherer.AddPictures();
    return files;
}

}  // namespace content
