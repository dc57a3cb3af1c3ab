// After loading: surfaces and objects prepared once, the derived lists built.

#include <cstdio>

#include "scene/scene.h"
#include "system/log/debug_system.h"

namespace {
// `format` must hold exactly one int conversion such as %i. Text beyond 159 characters is cut off.
void Report(const char* format, int value) {
    char line[160];
    std::snprintf(line, sizeof line, format, value);
    debugSystem.Write(2, line);
}
}  // namespace

void Surface::Prepare() {
    for (auto& layer : layers)
        if (layer) layer->ordinal.reset();
    // One envelope out of the six is enough. The flag is only ever added here, so the other
    // surface flags stay as they were.
    if (transparencyEnvelope || diffuseEnvelope || luminosityEnvelope || specularEnvelope || reflectionEnvelope ||
        translucencyEnvelope)
        surfaceFlags |= HasEnvelopes;
}

void Scene::Precalc(FileSystem* fileSystem) {
    debugSystem.Write(2, "NRXSCE(Precalc) -------------------- Scene report ---------------------");
    Report("NRXSCE(Precalc)  -> %i Lights", static_cast<int>(lightCount()));
    Report("NRXSCE(Precalc)  -> %i Surfaces", static_cast<int>(surfaceCount()));
    Report("NRXSCE(Precalc)  -> %i Cameras", static_cast<int>(cameraCount()));
    Report("NRXSCE(Precalc)  -> %i Objects(including NULL's)", static_cast<int>(objectCount()));
    debugSystem.Write(2, "NRXSCE(Precalc) -------------------------------------------------------");

    debugSystem.Write(2, "NRXSCE(Precalc) - Sorting oridinal surface texture layers...");
    for (Surface* surface : surfaces) surface->Prepare();

    debugSystem.Write(2, "NRXSCE(Precalc) - Normalizing Objects, this can take a while...");
    int vertexTotal = 0;
    int faceTotal = 0;
    for (SceneObject* object : objects) {
        object->Precalc(fileSystem);
        vertexTotal += object->vertexCount();
        faceTotal += static_cast<int>(object->faceCount());
    }
    char line[200];
    std::snprintf(line, sizeof line,
                  "NRXSCE(Precalc) - We have %i Vertices connected through %i Faces, now optimizing/building cache...",
                  vertexTotal, faceTotal);
    debugSystem.Write(2, line);

    // Null when the scene has no camera, which makes Render return at once. This replaces an
    // earlier choice, so another camera has to be set after this call.
    currentCamera = cameras.count() ? cameras[0] : nullptr;

    // Emptied first so that a repeated call does not list objects twice. Objects added later are
    // missing from these lists until the next call.
    earlyActions.Clear();
    lateActions.Clear();
    drawObjects.Clear();
    // Only Null is tested, so Hidden objects enter the draw list too.
    for (SceneObject* object : objects)
        if (!(object->flags & Null)) drawObjects.Append(object);
    // Phase 1 goes here, phase 2 into lateActions, and the default 0 into neither. An object
    // without the Null flag is in neither list, whatever its phase.
    for (SceneObject* object : objects)
        if ((object->flags & Null) && object->actionPhase == 1) earlyActions.Append(object);
    for (SceneObject* object : objects)
        if ((object->flags & Null) && object->actionPhase == 2) lateActions.Append(object);
}
