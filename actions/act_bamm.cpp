/*
 * Plays a numbered run of pictures as a sprite at the owner's position. Parse splits two name
 * patterns around their marks, fills one name per frame into the colour and alpha lists, and gives
 * each pair of entries one two-layer surface in the scene. Render turns scene time into a frame
 * index counted from startFrame and draws that frame's colour texture. Parse and Delete both leave
 * frameCount at 0 when there is nothing to play, which keeps Render from indexing the lists.
 */
#include "actions/act_bamm.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "actions/truncate.h"
#include "loaders/lws/lws_fields.h"
#include "render/sprite_frame.h"
#include "resources/texture.h"
#include "scene/scene.h"
#include "system/system.h"

namespace {

// A pattern holds "###" where the frame number goes; the number replaces
// the first "#" and the two characters after it.
struct Pattern {
    std::string prefix;
    std::string suffix;
};

bool SplitPattern(const char* pattern, Pattern& out) {
    const char* mark = std::strchr(pattern, '#');
    if (!mark || std::strlen(mark) < 3) return false;
    out.prefix.assign(pattern, static_cast<size_t>(mark - pattern));
    out.suffix.assign(mark + 3);
    return true;
}

// Numbers start at 1 and are padded to three digits: prefix "pic" and suffix ".tga" give
// "pic001.tga" for index 0.
void FillNames(std::vector<ActBamm::Frame>& frames, const Pattern& pattern, Scene* scene) {
    for (size_t i = 0; i < frames.size(); ++i) {
        char* name = frames[i].name;
        std::snprintf(name, ActBamm::kNameSize, "%s%.3i%s", pattern.prefix.c_str(), static_cast<int>(i + 1),
                      pattern.suffix.c_str());
        if (scene->system) scene->system->textureCache.AddName(name);
    }
}

std::unique_ptr<TextureLayer> PictureLayer(const char* name, uint8_t channel) {
    auto layer = std::make_unique<TextureLayer>();
    layer->imageName = name;
    layer->channel = channel;
    return layer;
}

}  // namespace

bool ActBamm::Parse(const char* arguments, FileSystem*, Scene* scene) {
    // The check keeps an empty argument string from being stepped past its terminator.
    if (*arguments != '\0') ++arguments;  // the character after the kind word
    char colorPattern[kNameSize] = {};
    char alphaPattern[kNameSize] = {};
    LineFields fields(arguments);
    fields.Word(colorPattern, sizeof colorPattern);
    fields.Word(alphaPattern, sizeof alphaPattern);
    fields.Int(frameCount);
    fields.Float(size);
    // Size may be missing, but both patterns and the count must be there.
    if (fields.stored() < 3 || !scene) {
        frameCount = 0;
        return false;
    }
    Pattern color, alpha;
    if (!SplitPattern(colorPattern, color) || !SplitPattern(alphaPattern, alpha) || frameCount < 0 ||
        frameCount > kMaxFrames) {
        frameCount = 0;
        return false;
    }

    colorFrames.assign(static_cast<size_t>(frameCount), Frame{});
    alphaFrames.assign(static_cast<size_t>(frameCount), Frame{});
    FillNames(colorFrames, color, scene);
    FillNames(alphaFrames, alpha, scene);
    for (size_t i = 0; i < colorFrames.size(); ++i) {
        Surface* surface = scene->AddSurface();
        colorFrames[i].surface = surface;
        alphaFrames[i].surface = surface;
        surface->layers[0] = PictureLayer(colorFrames[i].name, 1);
        surface->layers[1] = PictureLayer(alphaFrames[i].name, 2);
        surface->layerCount = 2;
    }
    return true;
}

void ActBamm::Render(SceneObject* owner, float time) {
    if (!owner) return;
    const int32_t now = TruncateToInt(time);
    if (owner->scale.z < 1.0f && !active) {
        startFrame = now;
        active = 1;
    }
    if (!active) return;
    // Subtracting in 64 bits cannot overflow, and a time before startFrame wraps to a huge
    // unsigned value, which ends the run below.
    const uint32_t f = static_cast<uint32_t>(static_cast<int64_t>(now) - startFrame);
    if (f > static_cast<uint32_t>(frameCount)) {
        active = 0;
        return;
    }
    // With 5 frames started at 10, frames 10 to 14 draw, 15 draws nothing, 16 clears active and 17
    // can start again.
    if (f == static_cast<uint32_t>(frameCount)) return;

    const Texture* texture = colorFrames[f].surface->layers[0]->texture;
    DrawSpriteFrame(owner->position, size, texture ? texture->glName : 0);
}

void ActBamm::Delete() {
    colorFrames.clear();
    colorFrames.shrink_to_fit();
    alphaFrames.clear();
    alphaFrames.shrink_to_fit();
    frameCount = 0;
    active = 0;
}
