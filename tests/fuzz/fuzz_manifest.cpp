// A sync demo's manifest: ParseManifest, and the input as a track name for
// ParseItemChannelName. A refusal must be one line naming the manifest (and
// a line of it); an accepted manifest must hold what a demo needs: parts
// with distinct, valid names, music or a rate, an end without music.

#include <cstdlib>
#include <set>
#include <string>

#include "fuzz_targets.h"
#include "syncdemo/item_channels.h"
#include "syncdemo/manifest.h"

int FuzzManifest(const uint8_t* data, size_t size) {
    syncdemo::Manifest manifest;
    std::string error;
    if (!syncdemo::ParseManifest(data, size, &manifest, &error)) {
        if (error.rfind("demo.manifest", 0) != 0 || error.find('\n') != std::string::npos) std::abort();
    } else {
        if (manifest.parts.empty() || manifest.parts.size() > syncdemo::kMaxParts) std::abort();
        if (manifest.music.empty() == (manifest.rowsPerSecond == 0.0)) std::abort();
        if (manifest.music.empty() && !manifest.endRow) std::abort();
        if (manifest.rowsPerSecond < 0.0 || manifest.rowsPerSecond > syncdemo::kMaxRowsPerSecond) std::abort();
        std::set<std::string> names;
        for (const syncdemo::PartEntry& part : manifest.parts) {
            if (part.file.empty() || part.name.empty() || part.name.size() > syncdemo::kMaxPartName) std::abort();
            if (part.name.find_first_of(": \t") != std::string::npos || !names.insert(part.name).second)
                std::abort();
        }
    }
    syncdemo::ItemChannelName name;
    const std::string track(reinterpret_cast<const char*>(data), size);
    if (syncdemo::ParseItemChannelName(track, &name)) {
        if (name.part.empty() || name.item.empty() || name.channel < 0 ||
            name.channel >= static_cast<int>(syncdemo::kChannelNames.size()))
            std::abort();
        if (name.part + ":" + name.item + "." + syncdemo::kChannelNames[static_cast<size_t>(name.channel)] != track)
            std::abort();
    }
    return 0;
}
