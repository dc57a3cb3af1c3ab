/*
 * Builds a list of files without duplicates, using a map from each name to its position in the
 * caller's list.
 */
#include "content/file_gatherer.h"

#include <algorithm>
#include <stdexcept>

#include "content/pictures.h"

namespace content {

// Keeps a reference, so the caller's list must outlive the gatherer.
FileGatherer::FileGatherer(std::vector<NamedFile>& files) : files_(files) {
    for (size_t i = 0; i < files_.size(); ++i) index_.emplace(files_[i].name, i);
}

void FileGatherer::Add(const NamedFile& file) {
    // For a known name emplace changes nothing and found leads to the earlier file; a new name
    // gets the position push_back fills next.
    auto [found, added] = index_.emplace(file.name, files_.size());
    if (added)
        files_.push_back(file);
    else if (files_[found->second].bytes != file.bytes)
        throw std::logic_error("two different files named " + file.name);
}

void FileGatherer::AddScene(const SceneContent& scene) {
    Add({scene.name, scene.scene});
    for (const NamedFile& object : scene.objects) Add(object);
    for (const NamedFile& extra : scene.extras) Add(extra);
    for (const std::string& picture : scene.pictures)
        if (std::find(pictures_.begin(), pictures_.end(), picture) == pictures_.end()) pictures_.push_back(picture);
    for (const SceneContent& sub : scene.subScenes) AddScene(sub);
}

void FileGatherer::AddPictures() {
    for (const std::string& picture : pictures_) Add(ScenePicture(picture));
}

}  // namespace content
