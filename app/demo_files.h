#pragma once
// Every file the demo opens by a fixed name. The content generator writes
// its files under these names and the tests look for them here, so each name
// is spelt in this one place.

#include <array>

namespace demo {

// The packed data file, read from the working directory.
inline constexpr const char* kDataFile = "A.DAT";

// The six full-screen pictures, by their slot in `pictures` (globals.h).
enum PictureSlot : int {
    kFlickerAFirst,
    kFlickerASecond,
    kFlickerBSecond,
    kFlickerBFirst,
    kTitlePicture,
    kCreditsPicture,
    kPictureCount,
};
inline constexpr std::array<const char*, kPictureCount> kPictureFiles = {
    "zat_1.jpg", "zat_2.jpg", "zat_3.jpg", "zat_4.jpg", "titel.jpg", "credits.bmp",
};

// The main music, an Impulse Tracker module.
inline constexpr const char* kMusicFile = "borvadrum.it";

// The four scenes, in the order they are loaded.
enum SceneSlot : int {
    kCubeScene,
    kSceneB1,
    kSceneB3,
    kSceneB5,
    kSceneCount,
};
inline constexpr std::array<const char*, kSceneCount> kSceneFiles = {
    "WUERFEL.LWS",
    "B1.LWS",
    "B3.LWS",
    "B5.LWS",
};

}  // namespace demo
