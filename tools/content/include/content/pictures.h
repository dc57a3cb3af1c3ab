#pragma once
// The demo's pictures, drawn in code: the six full-screen pictures of the
// script (title, two flicker pairs, credits) and the pictures the scenes'
// surfaces use.

#include <string>
#include <string_view>
#include <vector>

#include "content/raster.h"
#include "content/scene_kit.h"

namespace content {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

Raster DrawTitle();
Raster DrawCredits();
// Flicker pair A (its first picture, then the inverse as its second) and
// pair B (the same).
Raster DrawFlickerA(bool inverse);
Raster DrawFlickerB(bool inverse);

// The six script pictures under the names the demo opens them by
// (demo::kPictureFiles, app/demo_files.h), in its slot order, encoded.
std::vector<NamedFile> ScriptPictures();

// A scene picture by file name (power-of-two sizes, PNG). Throws
// std::invalid_argument for a name it does not know.
Raster DrawScenePicture(std::string_view name);
NamedFile ScenePicture(std::string_view name);
// Every name DrawScenePicture knows.
std::vector<std::string> ScenePictureNames();

}  // namespace content
