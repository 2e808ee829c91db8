#pragma once
// Scenes: the root objects of the game world, and finding things in them.
//
// A Player has one loaded scene at a time (the active scene) and the persistent scene, which
// holds the objects kept across scene loads (Object::DontDestroyOnLoad). Loading a scene destroys
// every object of the scene it replaces, builds the new one and raises `sceneLoaded`. A load asked
// for during a frame happens at the start of the next one, so no object disappears under a
// running callback.
//
//     SceneManager::sceneLoaded().Add(Delegate<void(Scene&)>(&OnSceneLoaded));
//     SceneManager::LoadScene("Game", [](Scene&) { SceneObject::Create("Stage"); });
//
//     auto* adapter = FindFirstComponent<ZenkoSDKAdapterBase>();   // in every loaded scene

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace engine {

class SceneObject;
namespace detail {
struct World;
}

class Scene final : public Object {
public:
    ~Scene() override;

    // True for the scene that keeps objects across scene loads.
    bool isPersistent() const { return m_persistent; }
    std::size_t rootCount() const { return m_roots.size(); }
    // Root objects in sibling order.
    std::vector<SceneObject*> GetRootObjects() const;
    // The root at `index`; none when out of range.
    SceneObject* GetRootAt(std::size_t index) const;

protected:
    void RequestDestroy(bool immediate) override;

private:
    friend class SceneObject;
    friend class Transform;
    friend struct detail::World;
    friend struct detail::LifeCycle;

    Scene(std::string name, detail::World& world, bool persistent);

    std::vector<std::unique_ptr<SceneObject>> m_roots;
    detail::World* m_world;
    bool m_persistent;
};

// The current Player's scenes (Player.h); none and empty results when no Player runs on this
// thread.
class SceneManager {
public:
    SceneManager() = delete;

    static Scene* GetActiveScene();
    static Scene* GetPersistentScene();
    // Loads a new, empty scene named `name` in place of the active one and runs `build` in it
    // (objects created there land in the new scene); then `sceneLoaded` is raised. Objects not
    // kept across loads are destroyed first. Happens at the start of the next frame; a second
    // request before then replaces the first.
    static void LoadScene(std::string name, std::function<void(Scene&)> build = {});
    // Raised after every scene load, the first scene's included; listener exceptions are logged.
    static Listeners<void(Scene&)>& sceneLoaded();
};

namespace detail {
void FindComponentsInScenes(ComponentMatch match, bool includeInactive, bool firstOnly,
                            void (*sink)(void* out, void* found), void* out);
}

// ---- Finding components in the loaded scenes --------------------------------------------------
// The active scene first, then the persistent one; each depth first in sibling order, components
// in order. Without `includeInactive`, objects not active in the hierarchy are skipped. Objects
// waiting for the end-of-frame destroy still count.
template <class T>
T* FindFirstComponent(bool includeInactive = false) {
    std::vector<T*> found;
    detail::FindComponentsInScenes(&detail::MatchComponent<T>, includeInactive, true,
                                   &detail::AppendFound<T>, &found);
    return found.empty() ? nullptr : found.front();
}

template <class T>
std::vector<T*> FindComponents(bool includeInactive = false) {
    std::vector<T*> found;
    detail::FindComponentsInScenes(&detail::MatchComponent<T>, includeInactive, false,
                                   &detail::AppendFound<T>, &found);
    return found;
}

}  // namespace engine
