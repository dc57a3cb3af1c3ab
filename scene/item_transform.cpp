// An object's own matrix from its channels, and its world matrix through its
// ancestors. Renderer coordinates: scene z negated, heading and pitch negated.

#include "scene/parent_chain.h"
#include "scene/scene_object.h"

void SceneObject::Animate(float time) {
    if (!channels[PositionX]) return;
    position.Set(ValueAt(channels[PositionX], time), ValueAt(channels[PositionY], time),
                 ValueAt(channels[PositionZ], time));
    rotation.Set(ValueAt(channels[Heading], time), ValueAt(channels[Pitch], time), ValueAt(channels[Bank], time));
    scale.Set(ValueAt(channels[ScaleX], time, 1.0f), ValueAt(channels[ScaleY], time, 1.0f),
              ValueAt(channels[ScaleZ], time, 1.0f));

    Matrix4& m = localRenderMatrix;
    m.MakeTranslation(-pivot.x, -pivot.y, pivot.z);
    m.RotateX(-rotation.y);
    m.RotateY(-rotation.x);
    m.RotateZ(rotation.z);
    Matrix4 scaleAndPlace;
    scaleAndPlace.Set(scale.x, 0, 0, 0, 0, scale.y, 0, 0, 0, 0, scale.z, 0, position.x, position.y, -position.z, 1);
    m.Multiply(scaleAndPlace);
}

void SceneObject::ApplyParentChain() {
    worldRenderMatrix = localRenderMatrix;
    ApplyAncestors(worldRenderMatrix, parent, parentKind);
}
