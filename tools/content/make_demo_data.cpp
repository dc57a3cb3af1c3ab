// Gathers the demo's files and packs them into one data file.

#include <algorithm>
#include <map>
#include <stdexcept>

#include "app/demo_files.h"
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

namespace {

// Adds a scene, its sub-scenes and every file they name. Scenes may share
// object files, pictures and other files; each goes in once, and a name
// must always mean the same bytes.
class FileGatherer {
public:
    explicit FileGatherer(std::vector<NamedFile>& files) : files_(files) {
        for (size_t i = 0; i < files_.size(); ++i) index_.emplace(files_[i].name, i);
    }

    void Add(const NamedFile& file) {
        auto [found, added] = index_.emplace(file.name, files_.size());
        if (added)
            files_.push_back(file);
        else if (files_[found->second].bytes != file.bytes)
            throw std::logic_error("two different files named " + file.name);
    }

    void AddScene(const SceneContent& scene) {
        Add({scene.name, scene.scene});
        for (const NamedFile& object : scene.objects) Add(object);
        for (const NamedFile& extra : scene.extras) Add(extra);
        for (const std::string& picture : scene.pictures)
            if (std::find(pictures_.begin(), pictures_.end(), picture) == pictures_.end()) pictures_.push_back(picture);
        for (const SceneContent& sub : scene.subScenes) AddScene(sub);
    }

    // The pictures the objects use come last, drawn once each.
    void AddPictures() {
        for (const std::string& picture : pictures_) Add(ScenePicture(picture));
    }

private:
    std::vector<NamedFile>& files_;
    std::map<std::string, size_t> index_;
    std::vector<std::string> pictures_;
};

}  // namespace

std::vector<NamedFile> DemoFiles(bool fast) {
    std::vector<NamedFile> files = ScriptPictures();
    files.push_back({demo::kMusicFile, music::ComposeDemoModule(fast)});
    FileGatherer gatherer(files);
    for (const SceneContent& scene : DemoScenes()) gatherer.AddScene(scene);
    gatherer.AddPictures();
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
