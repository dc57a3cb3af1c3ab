/*
 * Keeps a colour read from the item's arguments and draws it as a fade in each frame where the
 * owner's X position is not zero.
 */
#include "actions/act_fade.h"

#include "loaders/lws/lws_fields.h"
#include "render/fade.h"
#include "scene/scene_object.h"

bool ActFade::Parse(const char* arguments, FileSystem*, Scene*) {
    LineFields fields(arguments);
    fields.Int(red);
    fields.Int(green);
    fields.Int(blue);
    return true;
}

void ActFade::Render(SceneObject* owner, float) {
    if (!owner) return;
    const float alpha = owner->position.x;
    if (alpha == 0.0f) return;
    // Scales 0..255 to 0..1, so 51 becomes 0.2.
    const float colour[4] = {static_cast<float>(red) / 255.0f, static_cast<float>(green) / 255.0f,
                             static_cast<float>(blue) / 255.0f, alpha};
    DrawFade(colour);
}
