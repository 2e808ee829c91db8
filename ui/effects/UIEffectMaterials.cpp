/*
 * Shares materials through two maps that change together: `materials` leads from an effect key to
 * its counted entry, and `lookup` leads from a material's handle back to that key. Get searches by
 * key, while Free and Find start from a bare material pointer and so go through `lookup` first.
 * Every material Get returns counts as one use and is to be paired with one Free.
 */
#include "ui/effects/UIEffectMaterials.h"

#include <unordered_map>

#include "engine/core/Log.h"
#include "foundation/SceneObjectExtensions.h"

namespace LumoFramework {

namespace {

struct Cache {
    // The comparer stands here twice: its one-argument call is the hasher, its two-argument call
    // the equality.
    std::unordered_map<UIEffectMaterialKey, MaterialRef, MaterialKeyComparer, MaterialKeyComparer>
        materials;
    // By the material's handle (index and generation): a handle is never reused for another
    // object while it is listed.
    std::unordered_map<std::uint64_t, UIEffectMaterialKey> lookup;
};

Cache& TheCache() {
    static auto* cache = new Cache();  // never destroyed: materials may be freed at exit
    return *cache;
}

std::uint64_t HandleKey(engine::ObjectHandle handle) {
    // Index 2 with generation 5 gives 0x200000005. The index is widened before the shift so that
    // its bits are not lost.
    return (std::uint64_t{handle.index} << 32) | handle.generation;
}

std::uint64_t HandleKey(const engine::Material* material) {
    return material != nullptr ? HandleKey(material->handle()) : 0;
}

}  // namespace

engine::Material* UIEffectMaterials::Get(const UIEffectMaterialKey& key) {
    Cache& cache = TheCache();
    if (const auto found = cache.materials.find(key); found != cache.materials.end()) {
        MaterialRef& entry = found->second;
        if (engine::Material* material = entry.Material()) {
            entry.SetRefCount(entry.RefCount() + 1);
            return material;
        }
        // Gone with the Player that held it.
        cache.lookup.erase(HandleKey(entry.materialHandle()));
        // Erased last, because the `lookup` key above is computed from this entry; `entry` dangles
        // from here on.
        cache.materials.erase(found);
    }
    engine::Material* material = key.CreateMaterial();
    // A none result is not cached, so the next Get of this key calls CreateMaterial again.
    if (material == nullptr) return nullptr;
    // MaterialRef starts at count 1, which is this caller's use.
    cache.materials.emplace(key, MaterialRef(material));
    cache.lookup.emplace(HandleKey(material), key);
    return material;
}

void UIEffectMaterials::Free(engine::Material* material) {
    Cache& cache = TheCache();
    const auto keyFound = cache.lookup.find(HandleKey(material));
    if (material == nullptr || keyFound == cache.lookup.end()) {
        engine::Log::Error("Can not find the material key.");
        return;
    }
    const auto entry = cache.materials.find(keyFound->second);
    if (entry == cache.materials.end()) {
        engine::Log::Error("Can not find the material reference.");
        return;
    }
    MaterialRef& ref = entry->second;
    ref.SetRefCount(ref.RefCount() - 1);
    // With two users the count goes from 2 to 1 and stops here; the next Free reaches 0 and goes
    // on.
    if (ref.RefCount() > 0) return;
    NeboObjectExtensions::SafeDestroySelf(material);
    cache.materials.erase(entry);
    cache.lookup.erase(keyFound);
}

const MaterialRef* UIEffectMaterials::Find(const engine::Material* material) {
    const Cache& cache = TheCache();
    const auto keyFound = cache.lookup.find(HandleKey(material));
    if (material == nullptr || keyFound == cache.lookup.end()) return nullptr;
    const auto entry = cache.materials.find(keyFound->second);
    return entry != cache.materials.end() ? &entry->second : nullptr;
}

}  // namespace LumoFramework
