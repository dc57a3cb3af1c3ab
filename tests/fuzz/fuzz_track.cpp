// A player track file: ReadTrackFile. A refusal must be one line naming the
// file; accepted keys must fill the file exactly (9 bytes a key after the
// count), be sorted with distinct rows, finite values and known
// interpolations, and be written back to a file of the same size that reads
// the same. The input as a track name must come back from its file name.

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_targets.h"
#include "sync/rocket_files.h"

int FuzzTrack(const uint8_t* data, size_t size) {
    std::vector<synctrack::Key> keys;
    std::string error;
    if (!synctrack::ReadTrackFile(data, size, "fuzz.track", &keys, &error)) {
        if (error.rfind("fuzz.track: ", 0) != 0 || error.find('\n') != std::string::npos) std::abort();
        if (!keys.empty()) std::abort();
    } else {
        if (size != 4 + keys.size() * 9) std::abort();
        synctrack::Track track("fuzz");
        if (!track.SetKeys(keys)) std::abort();
        for (size_t i = 0; i < keys.size(); ++i) {
            if (i > 0 && keys[i].row <= keys[i - 1].row) std::abort();
            if (!std::isfinite(keys[i].value)) std::abort();
        }
        const std::vector<uint8_t> written = synctrack::WriteTrackFile(track);
        std::vector<synctrack::Key> again;
        if (written.size() != size ||
            !synctrack::ReadTrackFile(written.data(), written.size(), "fuzz.track", &again, &error) ||
            again.size() != keys.size())
            std::abort();
        for (size_t i = 0; i < keys.size(); ++i) {
            if (again[i].row != keys[i].row || again[i].interpolation != keys[i].interpolation ||
                std::memcmp(&again[i].value, &keys[i].value, sizeof(float)) != 0)
                std::abort();
        }
    }
    const std::string name(reinterpret_cast<const char*>(data), size);
    std::string back;
    const bool named = synctrack::TrackNameFromFileName(synctrack::TrackFileName("p", name), "p", &back);
    // Every name but the empty one has a file name of its own.
    if (named != !name.empty() || (named && back != name)) std::abort();
    return 0;
}
