#pragma once
// The default content's sync demo: a demo made of files alone. Its manifest
// names the module and the parts (two of the demo's scenes and three of its
// pictures); its Rocket document keys every track the player reads, each
// key taken from where the module's drums hit.

#include <string>
#include <vector>

#include "content/scene_kit.h"
#include "music/it_writer.h"
#include "sync/track.h"

namespace content {

inline constexpr const char* kSyncManifestFile = "demo.manifest";
inline constexpr const char* kSyncDocumentFile = "demo.rocket";
inline constexpr const char* kSyncMusicFile = "taktwerk.it";

// The manifest's text: the music, then one `part NAME scene|picture FILE`
// line per part, numbered from 0 in this order.
std::string SyncDemoManifest();

// The tracks, keyed on the song's rows.
std::vector<synctrack::Track> SyncDemoTracks(const music::ItSong& song);

// Every file of the sync demo: the manifest, the module, the document, the
// pictures, the scenes with everything they need.
std::vector<NamedFile> SyncDemoFiles();

}  // namespace content
