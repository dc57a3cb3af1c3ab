// The scene's side of the texture cache: it binds its own layers when the
// cache has its textures, so the cache needs to know nothing of scenes.

#include "resources/texture.h"
#include "resources/texture_cache.h"
#include "scene/scene.h"

TextureClient Scene::AsTextureClient() {
    TextureClient client;
    client.owner = this;
    client.bindLayers = [](void* owner, const TextureCache& cache) {
        static_cast<Scene*>(owner)->BindTextureLayers(cache);
    };
    client.combineAlpha = [](void* owner) { static_cast<Scene*>(owner)->CombineLayerAlpha(); };
    return client;
}

void Scene::BindTextureLayers(const TextureCache& cache) {
    for (Surface* surface : surfaces)
        for (uint32_t i = 0; i < surface->layerCount && i < surface->layers.size(); ++i) {
            TextureLayer* layer = surface->layers[i].get();
            if (!layer || !layer->imageName) continue;
            // A name no texture matches leaves the layer untextured and named.
            layer->texture = cache.Find(*layer->imageName);
            if (layer->texture) layer->imageName.reset();
        }
}

void Scene::CombineLayerAlpha() {
    for (Surface* surface : surfaces) {
        if (surface->layerCount != 2 || !surface->layers[0] || !surface->layers[1]) continue;
        TextureCache::CombineAlpha(surface->layers[0]->texture, surface->layers[1]->texture);
    }
}
