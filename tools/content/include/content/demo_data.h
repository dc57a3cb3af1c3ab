#pragma once
// The complete content of the demo's data file, and the file itself.

#include <cstdint>
#include <string>
#include <vector>

#include "content/scene_kit.h"

namespace content {

// The four scenes in the order the script loads them.
std::vector<SceneContent> DemoScenes();

// Every file of the data file: the script's pictures, the module, the
// scenes with their objects, the files their action items and point caches
// name, the scenes those items load, and the pictures the objects use, each
// once. `fast` changes only the main module (the short test variant).
std::vector<NamedFile> DemoFiles(bool fast);

// A data file image holding the files in order, each packed with bzip2.
std::vector<uint8_t> PackDataFile(const std::vector<NamedFile>& files);
// PackDataFile(DemoFiles(fast)).
std::vector<uint8_t> BuildDemoDataFile(bool fast);

}  // namespace content
