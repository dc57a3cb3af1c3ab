#pragma once
// A sync demo's manifest: the text file that names its music and lists its
// parts in order. One entry a line; a line starting with '#' is a comment;
// words are separated by spaces or tabs.
//
//   music FILE                 the module, a file of the demo
//   rows-per-second RATE       instead of music: rows a second of a demo without music
//   end ROW                    the row the demo ends on (with music: the song's end when not given)
//   part NAME scene FILE       a LightWave scene; FILE is the rest of the line
//   part NAME picture FILE     a full-screen picture
//
// NAME holds letters, digits, '_' and '-'; the tracks name parts by it
// ("NAME:ITEM.CHANNEL") and the `part` track by their index, from 0.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace syncdemo {

// The manifest's and the tracks' file names in a demo's folder or data file.
inline constexpr const char* kManifestName = "demo.manifest";
inline constexpr const char* kTracksDocument = "demo.rocket";
// Player track files (written by an editor's save) when there is no document.
inline constexpr const char* kTrackFilePrefix = "sync";

enum class PartKind { Scene, Picture };

struct PartEntry {
    std::string name;
    PartKind kind = PartKind::Scene;
    std::string file;
    int line = 0;  // where the manifest lists it
};

struct Manifest {
    std::string music;           // empty: a demo without music
    int musicLine = 0;
    double rowsPerSecond = 0.0;  // set when there is no music
    std::optional<uint32_t> endRow;
    std::vector<PartEntry> parts;
};

// Longest part name, most parts, highest rows-per-second rate.
inline constexpr size_t kMaxPartName = 64;
inline constexpr size_t kMaxParts = 1000;
inline constexpr double kMaxRowsPerSecond = 1000.0;

// Reads the manifest's bytes. False with one line in *error naming the
// line and what is wrong ("demo.manifest:4: part: ..."), or the file for a
// mistake of the whole ("demo.manifest: no part is listed").
bool ParseManifest(const uint8_t* bytes, size_t size, Manifest* manifest, std::string* error);

// The part index the `part` track's value selects, or -1 when it selects
// none (below 0, at or beyond `count`, not a number).
int PartIndex(double value, size_t count);

}  // namespace syncdemo
