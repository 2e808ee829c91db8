/*
 * Gives read access to a scene's roots and routes the static scene calls to the world of the
 * Player current on this thread. Nothing is loaded here: `LoadScene` only leaves a request in the
 * world. Without a world the getters return none and a load is logged and dropped.
 */
#include "engine/core/Scene.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/detail/World.h"

namespace engine {

Scene::Scene(std::string name, detail::World& world, bool persistent)
    : Object(std::move(name)), m_world(&world), m_persistent(persistent) {}

Scene::~Scene() = default;

std::vector<SceneObject*> Scene::GetRootObjects() const {
    std::vector<SceneObject*> roots;
    roots.reserve(m_roots.size());
    // The pointers are a snapshot without ownership; the scene keeps the objects, and later
    // changes to its roots do not show in the returned list.
    for (const auto& root : m_roots) roots.push_back(root.get());
    return roots;
}

SceneObject* Scene::GetRootAt(std::size_t index) const {
    return index < m_roots.size() ? m_roots[index].get() : nullptr;
}

// A scene refuses both kinds of destroy request, immediate or not, and stays as it is.
void Scene::RequestDestroy(bool) {
    Log::Error("Destroy: scene \"" + name() + "\" is replaced by loading another scene");
}

Scene* SceneManager::GetActiveScene() {
    detail::World* world = detail::CurrentWorld();
    return world != nullptr ? world->activeScene.get() : nullptr;
}

Scene* SceneManager::GetPersistentScene() {
    detail::World* world = detail::CurrentWorld();
    return world != nullptr ? world->persistentScene.get() : nullptr;
}

void SceneManager::LoadScene(std::string name, std::function<void(Scene&)> build) {
    detail::World* world = detail::CurrentWorld();
    if (world == nullptr) {
        Log::Error("LoadScene \"" + name + "\": no Player runs on this thread");
        return;
    }
    world->pendingLoad = detail::World::PendingLoad{std::move(name), std::move(build)};
}

Listeners<void(Scene&)>& SceneManager::sceneLoaded() {
    if (detail::World* world = detail::CurrentWorld()) return world->sceneLoaded;
    // Without a Player there are no loads; listeners added here are never called.
    thread_local Event<void(Scene&)> none;
    return none;
}

}  // namespace engine
