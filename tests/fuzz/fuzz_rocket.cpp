// A .rocket document: ReadDocument. A refusal must be one line naming the
// file; an accepted document must hold named, distinct tracks with sorted,
// distinct rows, finite values and known interpolations, whose player
// track files and file names read back to the same keys and names, and
// whose values are finite at any row.

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "fuzz_targets.h"
#include "sync/rocket_files.h"

namespace {

void CheckTrack(const synctrack::Track& track) {
    const std::vector<synctrack::Key>& keys = track.Keys();
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i > 0 && keys[i].row <= keys[i - 1].row) std::abort();
        if (!std::isfinite(keys[i].value)) std::abort();
        if (static_cast<uint8_t>(keys[i].interpolation) > synctrack::kMaxInterpolation) std::abort();
    }
    const std::vector<uint8_t> file = synctrack::WriteTrackFile(track);
    std::vector<synctrack::Key> read;
    std::string error;
    if (!synctrack::ReadTrackFile(file.data(), file.size(), "fuzz.track", &read, &error)) std::abort();
    if (read.size() != keys.size()) std::abort();
    for (size_t i = 0; i < keys.size(); ++i) {
        if (read[i].row != keys[i].row || read[i].interpolation != keys[i].interpolation ||
            std::memcmp(&read[i].value, &keys[i].value, sizeof(float)) != 0)
            std::abort();
    }
    std::string name;
    if (!synctrack::TrackNameFromFileName(synctrack::TrackFileName("sync", track.Name()), "sync", &name) ||
        name != track.Name())
        std::abort();
    for (const double row : {-1.0, 0.0, 0.5, 1e3 + 0.25, 4294967295.0, 1e12}) {
        if (!std::isfinite(track.Value(row))) std::abort();
    }
    for (const synctrack::Key& key : keys) {
        if (!std::isfinite(track.Value(key.row + 0.5))) std::abort();
    }
}

}  // namespace

int FuzzRocket(const uint8_t* data, size_t size) {
    std::vector<synctrack::Track> tracks;
    std::string error;
    if (!synctrack::ReadDocument(data, size, "fuzz.rocket", &tracks, &error)) {
        if (error.rfind("fuzz.rocket:", 0) != 0 || error.find('\n') != std::string::npos) std::abort();
        if (!tracks.empty()) std::abort();
        return 0;
    }
    std::set<std::string> names;
    for (const synctrack::Track& track : tracks) {
        if (track.Name().empty() || !names.insert(track.Name()).second) std::abort();
        CheckTrack(track);
    }
    return 0;
}
