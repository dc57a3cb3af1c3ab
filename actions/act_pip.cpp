#include "actions/act_pip.h"

#include "actions/truncate.h"
#include "loaders/lws/lws_fields.h"
#include "render/frame_copy.h"
#include "resources/texture.h"
#include "scene/scene.h"
#include "system/system.h"

bool ActPip::Parse(const char* arguments, FileSystem*, Scene* owner) {
    char surfaceName[256] = {};
    LineFields fields(arguments);
    fields.Word(surfaceName, sizeof surfaceName);
    fields.Int(size);
    const int read = fields.stored();
    scene = owner;
    system = owner ? owner->system : nullptr;
    if (read < 1 || !owner) return false;
    surface = owner->FindSurface(surfaceName);
    return surface != nullptr;
}

bool ActPip::SizeFits() const {
    // The copy goes into level 0 as uploaded, which GLU may have made
    // smaller than the picture (a 300-pixel side becomes 256).
    const Texture* texture = surface->layers[0]->texture;
    if (size < 1 || size > texture->uploadedWidth || size > texture->uploadedHeight) return false;
    return static_cast<int64_t>(size) <= system->settings.width &&
           static_cast<int64_t>(kBottom) + size <= system->settings.height;
}

void ActPip::Render(SceneObject* owner, float time) {
    if (!surface || !scene || !system || !owner) return;
    if (surface->layerCount < 1 || !surface->layers[0] || !surface->layers[0]->texture) return;
    if (surface->transparency >= 1.0f) return;
    Camera* current = scene->currentCamera;
    if (!current || scene->cameraCount() == 0 || !SizeFits()) return;

    int32_t n = TruncateToInt(owner->scale.x);
    if (n < 1 || n > static_cast<int32_t>(scene->cameraCount())) n = 1;
    Camera* camera = scene->cameras[static_cast<uint32_t>(n - 1)];

    // The inset is drawn and copied at the texture's own size, also when the
    // picture is scaled into a larger screen: from the picture's corner on.
    const FrameSquare square{system->drawArea.x, system->drawArea.y + kBottom, size};
    RenderIntoTexture(*scene, camera, time, square, surface->layers[0]->texture->glName);

    const float bottom = (static_cast<float>(system->settings.height) - static_cast<float>(current->viewportHeight)) * 0.5f;
    system->Viewport(0, TruncateToInt(bottom), static_cast<int>(current->viewportWidth), current->viewportHeight);
    ClearColourAndDepth();
}
