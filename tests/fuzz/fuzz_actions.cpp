// One action item: the first byte picks the kind word, the next ones the
// owner's channel values for a few frames, the rest is the argument text
// (cut at 255 characters, as a scene line is). The item is parsed against
// the fixed file system and a freshly loaded scene, rendered a few frames
// (the drawing kinds into a small offscreen GL context, when one can be
// had) and deleted.

#include <cstring>
#include <string>

#include "scene/action_item.h"
#include "fixture_files.h"
#include "fuzz_support.h"
#include "fuzz_targets.h"
#include "system/platform/egl_pbuffer.h"
#include "scene/scene.h"

namespace {

struct KindWord {
    const char* word;
    bool draws;
};

// The eight words, and two near misses that must give no item.
constexpr KindWord kWords[] = {{"ACTCAM", false},  {"ACTBAMM", true}, {"ACTMOD", false},  {"ACTSFX", false},
                               {"ACTFADE", true},  {"ACTPIP", true},  {"ACTSPS", true},   {"ACTMVOL", false},
                               {"ACTCAMX", false}, {"actcam", false}};
constexpr size_t kWordCount = sizeof kWords / sizeof kWords[0];
constexpr size_t kMaxArguments = 255;
float Channel(fuzz::InputReader* in) { return static_cast<float>(static_cast<int8_t>(in->Byte())) / 16.0f; }

// One small context for the whole run, made on first use: the items' own
// drawing is what is fuzzed, not the rasteriser.
bool HaveGl() {
    static offscreen::EglPbuffer* context = new offscreen::EglPbuffer(64, 64);
    return context->ok();
}

}  // namespace

int FuzzActions(const uint8_t* data, size_t size) {
    System& system = fuzz::TheSystem();
    FileSystem& fileSystem = fuzz::FixtureFileSystem();
    fuzz::InputReader in(data, size);
    const KindWord& kind = kWords[in.Byte() % kWordCount];
    float channels[3][4];
    for (auto& frame : channels)
        for (float& value : frame) value = Channel(&in);
    std::string arguments(reinterpret_cast<const char*>(in.Rest()), std::min(in.RestSize(), kMaxArguments));
    arguments.resize(std::strlen(arguments.c_str()));  // a scene line ends at a zero byte too

    {
        Scene scene;
        scene.Attach(&system);
        scene.Load(&fileSystem, fuzz::kBaseScene);
        scene.Precalc(&fileSystem);
        SceneObject* owner = scene.FindObjectWithId(2);
        ActionItem* item = CreateActionItem(kind.word, arguments.c_str(), &fileSystem, &scene);
        if (item != nullptr && owner != nullptr && (!kind.draws || HaveGl())) {
            float time = 0.0f;
            for (const auto& frame : channels) {
                owner->Animate(time);
                owner->scale = {frame[0], frame[1], frame[2]};
                owner->position = {frame[3], frame[0], frame[1]};
                item->Render(owner, time);
                time += 1.0f + frame[3] * frame[3];
            }
        }
        DestroyActionItem(item);
        scene.Destroy();
    }
    fuzz::ResetTextureCache();
    return 0;
}
