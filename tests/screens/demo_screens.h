#pragma once
// The demo's screens drawn offscreen from the generated data file as the
// script draws them: what the demo loads before its first phase (DemoWorld),
// and a table of named screens, each drawn through the engine's render calls
// onto a black screen.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/demo_files.h"
#include "app/picture_names.h"
#include "gl_offscreen.h"
#include "message_box_recorder.h"
#include "resources/texture.h"
#include "scene/scene.h"
#include "system/system.h"
#include "vfs/file_system.h"

namespace screens {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// What the demo loads before its first phase, in its order, in an offscreen
// context of the demo's size.
struct DemoWorld {
    explicit DemoWorld(const char* dataFile);
    ~DemoWorld();

    // Empty when everything loaded; otherwise what did not.
    std::string Problem() const;

    GlOffscreen gl{kWidth, kHeight};
    MessageBoxRecorder boxes;
    System system;
    FileSystem files{&system};
    Texture pictures[demo::kPictureCount];
    Scene scenes[demo::kSceneCount];
    bool mounted = false;
    bool picturesLoaded = true;
    bool scenesLoaded = true;
    bool texturesLoaded = false;
};

struct Screen {
    std::string name;
    std::function<void(DemoWorld&)> draw;
};
inline void PrintTo(const Screen& screen, std::ostream* out) { *out << screen.name; }

// Title, flicker, every scene at two times, the action items at work
// (picture in picture, sprite burst, particle swarm, fade) and the credits.
const std::vector<Screen>& DemoScreens();
const Screen& NamedScreen(const std::string& name);

// Clear colour black, then the world's system clears colour and depth.
void ClearToBlack(DemoWorld& world);

}  // namespace screens
