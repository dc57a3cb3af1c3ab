// Scene file items: placed object layers and their clones, null objects,
// lights, cameras, and the per-item lines (parents, targets, pivots, morph
// targets, visibility switches).

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "scene/action_item.h"
#include "loaders/lwo/lwo_loader.h"
#include "loaders/lws/lws_fields.h"
#include "loaders/lws/lws_loader.h"
#include "loaders/lws/lws_text.h"
#include "scene/scene.h"
#include "vfs/file_system.h"
#include "vfs/memory_file.h"

bool LwsLoader::LoadObjectLayer(const char* line) {
    int32_t layerNumber = 0;
    char path[kNameBuffer] = {};
    LineFields fields(line);
    fields.Skip();
    fields.Int(layerNumber);
    fields.Word(path, sizeof path);
    // Directories, drives and any words before the name are dropped: the
    // memory files are known by their bare names.
    char name[kNameBuffer];
    lws_text::TextAfterLast(line, "/\\ :", 1, path, name, sizeof name);

    MemoryFile* objectFile = fileSystem->Open(name);
    if (objectFile == nullptr) {
        Log("LWSLDR(LoadObjectLayer) - File \"%s\" not found in current path/datafile, VFS returned error!", name);
        return false;
    }
    const char* fileName = objectFile->name.c_str();
    // An object file is read once per scene, however many layers it places.
    if (scene->FindObjectOfFile(fileName) == nullptr) {
        LwoLoader objectLoader;
        if (!objectLoader.Load(objectFile, scene)) {
            Log("LWSLDR(LoadObjectLayer) - File \"%s\" could not be loaded, LWS parser canceled", fileName);
            return false;
        }
    }
    SceneObject* layer = scene->FindObjectLayer(fileName, static_cast<uint32_t>(layerNumber));
    if (layer == nullptr) {
        Log("LWSLDR(LoadObjectLayer) - File \"%s\" was loaded/found but the database returned an error. "
            "This should not happen. Better write me a mail :)",
            fileName);
        return false;
    }

    if (layer->flags & Placed) {
        currentObject = MakeClone(layer);
    } else {
        currentObject = layer;
        layer->id = objectCounter++;
        layer->flags |= Placed;
    }
    currentKind = ObjectItem;
    return true;
}

SceneObject* LwsLoader::MakeClone(SceneObject* layer) {
    SceneObject* clone = scene->AddObject();
    // Geometry only: the faces keep the layer's surfaces, their corners
    // point into the clone's own points.
    clone->vertices = layer->vertices;
    clone->faces = layer->faces;
    const auto pointCount = static_cast<int64_t>(clone->vertices.size());
    for (Face& face : clone->faces) {
        for (int corner = 0; corner < 3; ++corner) {
            const int32_t index = face.index[corner];
            face.corner[corner] = (index >= 0 && index < pointCount) ? &clone->vertices[static_cast<size_t>(index)]
                                                                      : nullptr;
        }
    }
    clone->pivot = layer->pivot;
    clone->id = objectCounter++;
    clone->layer = 0;
    clone->flags = Placed;
    char cloneName[32];
    std::snprintf(cloneName, sizeof cloneName, "Clone ID %i", static_cast<int>(clone->id));
    clone->fileName = cloneName;
    clone->itemName = cloneName;
    return clone;
}

bool LwsLoader::AddNullObject(const char* line) {
    char name[kNameBuffer] = {};
    const bool named = std::sscanf(line, "%*s %255s", name) == 1;
    SceneObject* object = scene->AddObject();
    currentObject = object;
    currentKind = ObjectItem;
    object->id = objectCounter++;
    if (named) object->itemName = name;
    object->flags |= Hidden | Null;
    if (!named) return true;

    // A null named with an ACT word carries an action item; its parameters
    // are the rest of the line, counted from the start of the line as the
    // keyword, one separator and the name.
    const uint8_t phase = ActionPhase(name);
    if (phase == 0) return true;
    const size_t lineLength = std::strlen(line);
    const size_t skip = std::strlen(word) + 1 + std::strlen(name);
    const char* arguments = line + (skip < lineLength ? skip : lineLength);
    object->action = CreateActionItem(name, arguments, fileSystem, scene);
    object->actionPhase = phase;
    return true;
}

bool LwsLoader::AddLight(const char*) {
    Light* light = scene->AddLight();
    currentLight = light;
    light->id = static_cast<uint32_t>(lightCounter++);
    currentKind = LightItem;
    return true;
}

bool LwsLoader::LightName(const char* line) {
    char name[kNameBuffer] = {};
    if (currentLight != nullptr && std::sscanf(line, "%*s %255s", name) == 1) currentLight->name = name;
    return true;
}

bool LwsLoader::LightColor(const char* line) {
    if (currentLight != nullptr)
        std::sscanf(line, "%*s %f %f %f", &currentLight->color[0], &currentLight->color[1], &currentLight->color[2]);
    return true;
}

bool LwsLoader::LightIntensity(const char* line) {
    if (currentLight != nullptr) std::sscanf(line, "%*s %f", &currentLight->intensity);
    return true;
}

bool LwsLoader::LightType(const char* line) {
    int32_t type = 0;
    if (currentLight == nullptr || !IntAfterWord(line, type)) return true;
    // Only point (1) and distant (2) are told apart; LightWave's other
    // types, its distant light 0 among them, stay positional.
    if (type == Positional || type == Directional) currentLight->lightType = static_cast<uint8_t>(type);
    return true;
}

bool LwsLoader::LightRange(const char* line) {
    if (currentLight != nullptr) std::sscanf(line, "%*s %f", &currentLight->range);
    return true;
}

bool LwsLoader::LightFalloffType(const char* line) {
    if (currentLight != nullptr) IntAfterWord(line, currentLight->falloff);
    return true;
}

bool LwsLoader::AddCamera(const char*) {
    Camera* camera = scene->AddCamera();
    currentCamera = camera;
    camera->id = static_cast<uint32_t>(cameraCounter++);
    currentKind = CameraItem;
    camera->SetupViewport(system);
    return true;
}

bool LwsLoader::CameraName(const char* line) {
    char name[kNameBuffer] = {};
    if (currentCamera != nullptr && std::sscanf(line, "%*s %255s", name) == 1) currentCamera->name = name;
    return true;
}

// The per-object switches apply to the object of the most recent
// LoadObjectLayer or AddNullObject, whatever item came since.

bool LwsLoader::UnseenByCamera(const char*) {
    if (currentObject != nullptr) currentObject->flags |= Hidden;
    return true;
}

bool LwsLoader::ShadowOptions(const char* line) {
    int32_t options = 0;
    if (currentObject == nullptr || !IntAfterWord(line, options)) return true;
    if (static_cast<int8_t>(options & 0xFF) == 4) currentObject->flags |= Unlit;
    return true;
}

bool LwsLoader::PivotPosition(const char* line) {
    if (currentObject != nullptr)
        std::sscanf(line, "%*s %f %f %f", &currentObject->pivot.x, &currentObject->pivot.y, &currentObject->pivot.z);
    return true;
}

bool LwsLoader::MorphTarget(const char* line) {
    int32_t number = 0;
    if (currentObject == nullptr || !IntAfterWord(line, number)) return true;
    // The file counts objects from 1; the target is found after the last line.
    currentObject->morphTargetId = static_cast<int8_t>(number & 0xFF) - 1;
    return true;
}

bool LwsLoader::ParentItem(const char* line) {
    uint32_t identifier = 0;
    if (!HexAfterWord(line, identifier)) return true;
    ItemReference* parent = nullptr;
    uint8_t* parentKind = nullptr;
    if (currentKind == ObjectItem && currentObject != nullptr) {
        parent = &currentObject->parent;
        parentKind = &currentObject->parentKind;
    } else if (currentKind == CameraItem && currentCamera != nullptr) {
        parent = &currentCamera->parent;
        parentKind = &currentCamera->parentKind;
    } else if (currentKind == LightItem && currentLight != nullptr) {
        parent = &currentLight->parent;
        parentKind = &currentLight->parentKind;
    }
    if (parent == nullptr) return true;

    // Top digit: the item's kind in the file's numbering; low 16 bits: its number.
    uint8_t kind = ObjectItem;
    switch (identifier >> 28) {
        case 1: kind = ObjectItem; break;
        case 2: kind = LightItem; break;
        case 3: kind = CameraItem; break;
        default:  // bones and anything else: no parent
            parent->number = 0;
            return true;
    }
    parent->number = (identifier & 0xFFFF) + 1;
    *parentKind = kind;
    return true;
}

bool LwsLoader::TargetObject(const char* line) {
    int32_t number = 0;
    if (!IntAfterWord(line, number)) return true;
    // This line counts objects from 1.
    AimCamera(static_cast<int32_t>(static_cast<uint32_t>(number) - 1u));
    return true;
}

bool LwsLoader::TargetItem(const char* line) {
    uint32_t identifier = 0;
    if (!HexAfterWord(line, identifier)) return true;
    // The kind digit is not looked at: the number always names an object.
    AimCamera(static_cast<int32_t>(identifier & 0xFFFF));
    return true;
}

void LwsLoader::AimCamera(int32_t objectId) {
    // Only cameras have targets.
    if (currentKind != CameraItem) {
        Log("LWSLDR(TargetObject) - LWS \"%s\" contains target from %s which isn't supported!", SceneName(),
            currentKind == LightItem ? "light" : "object");
        return;
    }
    if (currentCamera == nullptr) return;
    // -1 names nothing: unplaced layers carry that id.
    SceneObject* target = objectId == -1 ? nullptr : scene->FindObjectWithId(objectId);
    if (target == nullptr) {
        Log("LWSLDR(TargetObject) - LWS \"%s\": Camera \"%s\"'s target object not found in database!", SceneName(),
            currentCamera->name ? currentCamera->name->c_str() : "");
        return;
    }
    currentCamera->target = &target->position;
}
