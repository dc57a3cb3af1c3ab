#pragma once
// Gathers the files of a data file: scenes with their sub-scenes and every
// file they name, and the pictures their objects use. Scenes may share
// object files, pictures and other files; each goes in once, and a name
// must always mean the same bytes.

#include <map>
#include <string>
#include <vector>

#include "content/scene_kit.h"

namespace content {

class FileGatherer {
public:
    // Appends to `files`, which may already hold files.
    explicit FileGatherer(std::vector<NamedFile>& files);

    // Throws std::logic_error for a name already taken by other bytes.
    void Add(const NamedFile& file);
    void AddScene(const SceneContent& scene);
    // The pictures the scenes' objects use, drawn once each; call last.
    void AddPictures();

private:
    std::vector<NamedFile>& files_;
    std::map<std::string, size_t> index_;
    std::vector<std::string> pictures_;
};

}  // namespace content
