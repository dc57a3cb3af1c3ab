#pragma once
// The files a Rocket sync editor and its player library write: the editor's
// document (.rocket, XML) and the player track files (PREFIX_NAME.track).
// Every reader takes the whole file in memory, refuses what it cannot read
// in full with one line naming the file (and the XML line) and what is
// wrong, and never reads past the bytes it is given.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sync/track.h"

namespace synctrack {

// A .rocket document: root `sync rows="…"` holding `tracks` of
// `track name="…"` with `key row="…" value="…" interpolation="…"` children,
// or the older root `tracks rows="…"` with the tracks directly inside.
// Unknown elements and attributes are ignored. `fileName` only names the
// file in the error ("demo.rocket:12: key without a row").
bool ReadDocument(const uint8_t* bytes, size_t size, const std::string& fileName, std::vector<Track>* tracks,
                  std::string* error);

// The name of a track's player file: PREFIX + "_" + the name with every byte
// outside A-Z a-z 0-9 . _ / written as '-' and two upper-case hex digits,
// + ".track". PREFIX may hold a directory ("data/sync").
std::string TrackFileName(const std::string& prefix, const std::string& trackName);
// The track name back from a file name (without the directory); false when
// it is not PREFIX_….track or its escapes are not '-' and two hex digits.
bool TrackNameFromFileName(const std::string& fileName, const std::string& prefix, std::string* trackName);

// A player track file: a 32-bit key count, then per key a 32-bit row, a
// 32-bit float and one byte of interpolation, little-endian.
bool ReadTrackFile(const uint8_t* bytes, size_t size, const std::string& fileName, std::vector<Key>* keys,
                   std::string* error);
std::vector<uint8_t> WriteTrackFile(const Track& track);

// Writes TrackFileName(prefix, name) for every track (creating nothing but
// the files; the directory must exist). False with `error` on the first
// file that cannot be written.
bool SaveTrackFiles(const std::string& prefix, const std::vector<const Track*>& tracks, std::string* error);

}  // namespace synctrack
