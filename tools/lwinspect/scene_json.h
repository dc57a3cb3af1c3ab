#pragma once
// Writes what a reader left in a Scene as one JSON document: the load's
// result, the scene settings, and every object, surface (with its texture
// layers), camera and light, each with the envelopes hanging off it.

#include <string>

struct Scene;
class FileSystem;

namespace lwinspect {

enum class FileKind { Scene, Object };

// What was inspected and how it went, for the document's head.
struct Inspection {
    std::string file;        // the name opened in the source
    FileKind kind = FileKind::Scene;
    std::string sourceKind;  // "directory" or "dataFile"
    std::string sourcePath;
    bool result = false;     // the reader's own answer
};

// The whole document, ending with a line feed. `fileSystem` (may be null)
// tells whether each registered image name can be opened.
std::string SceneJson(const Inspection& inspection, const Scene& scene, FileSystem* fileSystem);

}  // namespace lwinspect
