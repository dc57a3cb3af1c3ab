// Point caches: the MD_Plug displacement plugin of an object, its start
// frame (mdflag) and its cache file (filename). The cache itself is read
// when the object is precalculated.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "loaders/lws/lws_fields.h"
#include "loaders/lws/lws_loader.h"
#include "loaders/lws/lws_text.h"
#include "scene/scene.h"

bool LwsLoader::Plugin(const char* line) {
    char pluginClass[kNameBuffer] = {};
    char server[kNameBuffer] = {};
    int32_t number = 0;
    LineFields fields(line);
    fields.Skip();
    fields.Word(pluginClass, sizeof pluginClass);
    fields.Int(number);
    fields.Word(server, sizeof server);
    // Every other plugin is LightWave's business; a second MD_Plug replaces the first.
    if (currentObject != nullptr && std::strcmp(server, "MD_Plug") == 0) {
        auto cache = std::make_unique<MddCache>();
        cache->enabled = 1;
        currentObject->mdd = std::move(cache);
    }
    return true;
}

bool LwsLoader::MdFlag(const char* line) {
    if (currentObject == nullptr) return true;
    if (currentObject->mdd == nullptr) {
        Log("LWSLDR(MDFLAG) - \"%s\" MDD is not enabled, error while processing flags!", SceneName());
        return false;
    }
    int32_t flags[6] = {};
    LineFields fields(line);
    fields.Skip();
    for (int32_t& flag : flags) fields.Int(flag);
    if (fields.stored() >= 3) currentObject->mdd->startFrame = flags[2];
    return true;
}

bool LwsLoader::FileName(const char* line) {
    char path[kNameBuffer] = {};
    std::sscanf(line, " %*s %255s", path);
    char name[kNameBuffer];
    lws_text::TextAfterLast(line, "\\/:", 0, path, name, sizeof name);
    if (currentObject == nullptr) return true;
    if (currentObject->mdd == nullptr) {
        Log("LWSLDR(Filename) - MDD got no valid filename, can't load MDD!");
        return false;
    }
    // The record's name area holds 95 characters; longer names are cut.
    lws_text::CopyBounded(currentObject->mdd->fileName, sizeof currentObject->mdd->fileName, name);
    Log("LWSLDR(Filename) - Found MDD file reference, marked for later processing");
    return true;
}
