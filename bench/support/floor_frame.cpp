/*
 * Flattens a scene once into per-corner vertex arrays and recorded GL values, then replays them
 * through fixed-function client arrays. Build has to succeed before Draw shows anything: it fills
 * objects_ with the visible objects and frames_ with one entry per requested time, and the
 * per-object values inside a frame are found by position in objects_. Draw loads a frame's
 * projection and lights, lets Morph overwrite the arrays of deforming objects, and runs DrawPass
 * twice, which sets state through ApplyState. The stored objects point back into the scene, so the
 * scene must outlive them.
 */
#include "floor_frame.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>

#include "resources/texture.h"

namespace {

// Swapping the last two corners reverses the winding. This makes up for the z negation in Push3,
// which mirrors the triangle and would otherwise turn its front into the side that GL_BACK culling
// removes.
constexpr int kCornerOrder[3] = {0, 2, 1};

// Only layer 0 decides. A surface whose first layer has no texture counts as untextured, whatever
// its second layer holds.
bool Textured(const Surface& s) { return s.layerCount >= 1 && s.layers[0] && s.layers[0]->texture; }

// One envelope on one axis is enough. Build copies texture coordinates a single time, so a layer
// that moves over time could not be replayed.
bool LayerHasEnvelopes(const TextureLayer& layer) {
    for (int i = 0; i < 3; ++i)
        if (layer.centerEnvelope[i] || layer.rotationEnvelope[i] || layer.sizeEnvelope[i]) return true;
    return false;
}

// Positions and normals both pass through here, so the normals are mirrored in z together with the
// geometry they light.
void Push3(std::vector<float>& to, const Vec3& v) {
    to.push_back(v.x);
    to.push_back(v.y);
    to.push_back(-v.z);
}

}  // namespace

// Clears what Build had gathered so far, so that after a failure frameCount() is 0 and Draw
// returns at once. Returning false lets Build report and leave in one statement.
bool FloorFrame::Fail(std::string message) {
    error_ = std::move(message);
    objects_.clear();
    frames_.clear();
    return false;
}

// Changes the scene as it goes: the animation is run for the times in the given order, so the
// scene is left posed at the last one. The current GL projection and light values are overwritten
// too.
bool FloorFrame::Build(Scene& scene, const std::vector<float>& times) {
    objects_.clear();
    frames_.clear();
    error_.clear();
    Camera* camera = scene.currentCamera;
    if (!camera) return Fail("the scene has no camera");
    if (scene.earlyActions.count() || scene.lateActions.count()) return Fail("the scene has action items");

    for (SceneObject* source : scene.drawObjects) {
        if (source->flags & Hidden) continue;
        if (source->mdd) return Fail("an object has a point cache");
        // Morph can only reproduce a blend between two vertex sets, so an object deformed in
        // another way is refused.
        if ((source->flags & Animated) && !source->morphTarget) return Fail("an object is animated without a morph");
        Object object;
        object.source = source;
        object.lit = !(source->flags & Unlit);
        // Only animated objects are deformed; others keep what their lists froze.
        const bool morphs = (source->flags & Animated) && source->morphTarget;
        // Opaque groups first, then transparent ones, each in the engine's
        // group order: a pass is then one run of groups.
        for (bool transparentPass : {false, true}) {
            // A group matches exactly one of the two passes, as the test is transparency being
            // zero or not. DrawPass relies on the resulting order and stops at the first group of
            // the other kind.
            for (const SurfaceGroup& group : source->surfaceGroups) {
                const Surface* surface = group.surface;
                if (!surface || (surface->transparency != 0.0f) != transparentPass) continue;
                if (surface->transparencyEnvelope || surface->diffuseEnvelope)
                    return Fail("a surface has a transparency or diffuse envelope");
                for (uint32_t m = 0; m < surface->layerCount && m < surface->layers.size(); ++m)
                    if (surface->layers[m] && LayerHasEnvelopes(*surface->layers[m]))
                        return Fail("a texture layer has envelopes");
                Group g;
                GroupState& s = g.state;
                const bool textured = Textured(*surface);
                s.texture = textured ? surface->layers[0]->texture->glName : 0;
                s.alphaTest = textured && surface->layerCount == 2;
                // With transparency 0.25 and one layer, the group blends at alpha 0.75. With two
                // layers and a texture it blends and alpha-tests even at transparency 0. With two
                // layers and no texture it does neither, though transparency 0.25 still puts it in
                // the transparent pass.
                s.blend = s.alphaTest || (surface->transparency > 0.0f && surface->layerCount != 2);
                s.twoSided = (surface->surfaceFlags & DoubleSided) != 0;
                s.transparent = transparentPass;
                s.smooth = surface->smoothing > 0.0f;
                const float d = surface->diffuse;
                // A textured group gets a grey of its diffuse level and leaves the hue to the
                // texture. Color (1, 0.5, 0) with diffuse 0.5 gives (0.5, 0.25, 0) untextured, but
                // (0.5, 0.5, 0.5) textured.
                s.rgba[0] = textured ? d : surface->color[0] * d;
                s.rgba[1] = textured ? d : surface->color[1] * d;
                s.rgba[2] = textured ? d : surface->color[2] * d;
                s.rgba[3] = 1.0f - surface->transparency;
                // Three floats make one corner, so this offset is in corners, as glDrawArrays
                // expects. After a group of 10 faces the next one starts at 30.
                g.first = static_cast<int32_t>(object.positions.size() / 3);
                for (int32_t f = group.first; f < group.first + group.count; ++f) {
                    const Face& face = *source->sortedFaces[static_cast<size_t>(f)];
                    for (int k : kCornerOrder) {
                        const Vertex& v = source->deformedVertices[static_cast<size_t>(face.index[k])];
                        Push3(object.positions, v.position);
                        Push3(object.normals, s.smooth ? v.normal : face.normal);
                        object.texCoords.push_back(face.firstU[k]);
                        object.texCoords.push_back(face.firstV[k]);
                        // Runs parallel to positions, one index per three floats, so Morph can
                        // find the source vertex of a corner. Draw takes an empty list to mean
                        // that the object does not morph.
                        if (morphs) object.corners.push_back(face.index[k]);
                    }
                }
                g.count = static_cast<int32_t>(object.positions.size() / 3) - g.first;
                object.groups.push_back(g);
            }
        }
        objects_.push_back(std::move(object));
    }

    // The engine's own animation, run once per time, gives the matrices and
    // the lights as the engine's frame hands them to GL.
    for (float time : times) {
        camera->Animate(time);
        for (Light* light : scene.lights) light->Animate(time);
        for (SceneObject* object : scene.objects) object->Animate(time);
        // Parent chains follow only after the camera, lights and objects are animated, so that
        // parents already hold their values for this time whatever their place in the list.
        camera->ApplyParentChain();
        for (SceneObject* object : scene.objects) object->ApplyParentChain();
        Frame frame;
        camera->LoadProjection();
        glGetFloatv(GL_PROJECTION_MATRIX, frame.projection);
        for (Light* light : scene.lights) {
            // Id 6 maps to GL_LIGHT7, the last of the eight lights GL guarantees. A higher id has
            // no guaranteed slot and is left out.
            if (light->id >= 7) continue;
            light->Apply();
            LightState state;
            state.slot = GL_LIGHT1 + light->id;
            glGetLightfv(state.slot, GL_POSITION, state.position);
            glGetLightfv(state.slot, GL_DIFFUSE, state.diffuse);
            glGetLightfv(state.slot, GL_CONSTANT_ATTENUATION, &state.attenuation[0]);
            glGetLightfv(state.slot, GL_LINEAR_ATTENUATION, &state.attenuation[1]);
            glGetLightfv(state.slot, GL_QUADRATIC_ATTENUATION, &state.attenuation[2]);
            frame.lights.push_back(state);
        }
        static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        for (const Object& object : objects_) {
            const float* m = object.source->mdd ? kIdentity : object.source->worldRenderMatrix.m;
            frame.modelView.insert(frame.modelView.end(), m, m + 16);
            // An amount is stored for objects that do not morph as well, 0 without an envelope, to
            // keep this list aligned with objects_.
            const Envelope* amount = object.source->channels[MorphAmountChannel].get();
            frame.morphAmount.push_back(amount ? amount->Evaluate(time) : 0.0f);
        }
        frames_.push_back(std::move(frame));
    }
    return true;
}

// The blend the engine's deformation computes, written straight into the
// corner arrays.
void FloorFrame::Morph(Object& object, float amount) {
    const SceneObject& source = *object.source;
    const std::vector<Vertex>& from = source.vertices;
    const std::vector<Vertex>& to = source.morphTarget->vertices;
    // The smallest of the three sizes bounds the blend. If the target has 80 vertices and the
    // object 100, corners using vertices 80 to 99 keep the values Build stored.
    const size_t blended = std::min({from.size(), to.size(), source.deformedVertices.size()});
    for (const Group& group : object.groups) {
        for (int32_t c = group.first; c < group.first + group.count; ++c) {
            const size_t i = static_cast<size_t>(object.corners[static_cast<size_t>(c)]);
            if (i >= blended) continue;
            const Vertex& a = from[i];
            const Vertex& b = to[i];
            float* p = &object.positions[static_cast<size_t>(c) * 3];
            // Blends from the source vertices and not from the last result, so frames can be drawn
            // in any order without drift. From x 2 to 6 at amount 0.25 this gives 3. The z is
            // negated after the blend, to match Push3.
            p[0] = a.position.x + (b.position.x - a.position.x) * amount;
            p[1] = a.position.y + (b.position.y - a.position.y) * amount;
            p[2] = -(a.position.z + (b.position.z - a.position.z) * amount);
            // Flat groups keep the face normals stored by Build.
            if (!group.state.smooth) continue;
            float* n = &object.normals[static_cast<size_t>(c) * 3];
            n[0] = a.normal.x + (b.normal.x - a.normal.x) * amount;
            n[1] = a.normal.y + (b.normal.y - a.normal.y) * amount;
            n[2] = -(a.normal.z + (b.normal.z - a.normal.z) * amount);
        }
    }
}

// Both branches of each switch are written out, so no setting carries over from the group drawn
// before.
void FloorFrame::ApplyState(const GroupState& s) {
    if (s.texture) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, s.texture);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    if (s.blend) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    if (s.alphaTest) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0.0f);
    } else {
        glDisable(GL_ALPHA_TEST);
    }
    // The color serves unlit objects and the material serves lit ones, so the same values are
    // handed over both ways.
    glColor4fv(s.rgba);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, s.rgba);
    if (s.twoSided) {
        glLightModelf(GL_LIGHT_MODEL_TWO_SIDE, 1.0f);
        glDisable(GL_CULL_FACE);
    } else {
        glLightModelf(GL_LIGHT_MODEL_TWO_SIDE, 0.0f);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    }
}

void FloorFrame::DrawPass(const Frame& frame, bool transparent) {
    for (size_t o = 0; o < objects_.size(); ++o) {
        const Object& object = objects_[o];
        // Finds the start of this pass's run of groups. An object with none in the pass is skipped
        // before its matrix and arrays are set.
        const auto first = std::find_if(object.groups.begin(), object.groups.end(),
                                        [&](const Group& g) { return g.state.transparent == transparent; });
        if (first == object.groups.end()) continue;
        if (object.lit)
            glEnable(GL_LIGHTING);
        else
            glDisable(GL_LIGHTING);
        glLoadMatrixf(&frame.modelView[o * 16]);
        glVertexPointer(3, GL_FLOAT, 0, object.positions.data());
        glNormalPointer(GL_FLOAT, 0, object.normals.data());
        glTexCoordPointer(2, GL_FLOAT, 0, object.texCoords.data());
        for (auto g = first; g != object.groups.end() && g->state.transparent == transparent; ++g) {
            ApplyState(g->state);
            glDrawArrays(GL_TRIANGLES, g->first, g->count);
        }
    }
}

void FloorFrame::Draw(size_t index) {
    if (index >= frames_.size()) return;
    const Frame& frame = frames_[index];
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(frame.projection);
    glMatrixMode(GL_MODELVIEW);
    // GL transforms a light position by the current model-view matrix when it is set. The recorded
    // positions are already in eye coordinates, so the identity must be in place first.
    glLoadIdentity();
    for (const LightState& light : frame.lights) {
        glLightf(light.slot, GL_CONSTANT_ATTENUATION, light.attenuation[0]);
        glLightf(light.slot, GL_LINEAR_ATTENUATION, light.attenuation[1]);
        glLightf(light.slot, GL_QUADRATIC_ATTENUATION, light.attenuation[2]);
        glLightfv(light.slot, GL_POSITION, light.position);
        glLightfv(light.slot, GL_DIFFUSE, light.diffuse);
        glEnable(light.slot);
    }
    // Both passes read the same arrays, so the blend has to be finished before the first of them.
    for (size_t o = 0; o < objects_.size(); ++o)
        if (!objects_[o].corners.empty()) Morph(objects_[o], frame.morphAmount[o]);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    DrawPass(frame, false);
    glDepthMask(GL_FALSE);
    DrawPass(frame, true);
    // Depth writes must come back on, because the mask also governs clearing the depth buffer for
    // the next frame.
    glDepthMask(GL_TRUE);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}
