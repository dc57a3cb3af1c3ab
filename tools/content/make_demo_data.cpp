// Gathers the demo's files and packs them into one data file.

#include <algorithm>
#include <map>
#include <stdexcept>

#include "content/demo_data.h"
#include "content/pictures.h"
#include "content/scenes.h"
#include "music/demo_music.h"
#include "tpf/writer.h"

namespace content {

std::vector<SceneContent> DemoScenes() {
    std::vector<SceneContent> scenes;
    scenes.push_back(BuildWuerfelScene());
    scenes.push_back(BuildB1Scene());
    scenes.push_back(BuildB3Scene());
    scenes.push_back(BuildB5Scene());
    return scenes;
}

std::vector<NamedFile> DemoFiles(bool fast) {
    std::vector<NamedFile> files = ScriptPictures();
    files.push_back({kMusicName, music::ComposeDemoModule(fast)});

    // Scenes may share object files and pictures; each goes in once, and a
    // name must always mean the same bytes.
    std::map<std::string, size_t> objectIndex;
    std::vector<std::string> pictures;
    for (const SceneContent& scene : DemoScenes()) {
        files.push_back({scene.name, scene.scene});
        for (const NamedFile& object : scene.objects) {
            auto [found, added] = objectIndex.emplace(object.name, files.size());
            if (added)
                files.push_back(object);
            else if (files[found->second].bytes != object.bytes)
                throw std::logic_error("two different object files named " + object.name);
        }
        for (const std::string& picture : scene.pictures)
            if (std::find(pictures.begin(), pictures.end(), picture) == pictures.end()) pictures.push_back(picture);
    }
    for (const std::string& picture : pictures) files.push_back(ScenePicture(picture));
    return files;
}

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
