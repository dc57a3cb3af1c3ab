// Gathers the demo's files and packs them into one data file.

#include "app/demo_files.h"
#include "content/demo_data.h"
#include "content/file_gatherer.h"
#include "content/pictures.h"
#include "content/scenes.h"
#include "music/demo_music.h"
#include "tpf/writer.h"

namespace content {

// Builds all four scenes afresh on each call; DemoFiles hands them to the gatherer in this order.
std::vector<SceneContent> DemoScenes() {
    std::vector<SceneContent> scenes;
    scenes.push_back(BuildWuerfelScene());
    scenes.push_back(BuildB1Scene());
    scenes.push_back(BuildB3Scene());
    scenes.push_back(BuildB5Scene());
    return scenes;
}

// The pictures and the module are in the list before the gatherer is built on it, and AddPictures
// runs once the last scene has been added.
std::vector<NamedFile> DemoFiles(bool fast) {
    std::vector<NamedFile> files = ScriptPictures();
    files.push_back({demo::kMusicFile, music::ComposeDemoModule(fast)});
    FileGatherer gatherer(files);
    for (const SceneContent& scene : DemoScenes()) gatherer.AddScene(scene);
    gatherer.AddPictures();
    return files;
}

// Entries keep the order of the list. The list itself stays untouched, so a caller can also write
// the same files out loose.
std::vector<uint8_t> PackDataFile(const std::vector<NamedFile>& files) {
    std::vector<tpf::Entry> entries;
    entries.reserve(files.size());
    for (const NamedFile& file : files) {
        tpf::Entry entry;
        entry.name = file.name;
        entry.content = file.bytes;
        entries.push_back(std::move(entry));
    }
    return tpf::Build(entries).bytes;
}

std::vector<uint8_t> BuildDemoDataFile(bool fast) { return PackDataFile(DemoFiles(fast)); }

}  // namespace content
