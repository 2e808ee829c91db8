#include "foundation/AutoListPool.h"

#include "engine/core/Delegate.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Startup.h"

namespace LumoFramework {

namespace {

// Runs when a player starts, before its first scene loads. Adding first removes an equal
// handler, so the handler is never listed twice.
void RegisterSceneHandler() {
    engine::SceneManager::sceneLoaded().Add(
        engine::Delegate<void(engine::Scene&)>(&AutoListPool<>::OnSceneLoaded));
}

}  // namespace

STG_ON_STARTUP(RegisterSceneHandler);

void AutoListPool<void>::OnSceneLoaded(engine::Scene& /*scene*/) {
    // Created in the active scene, which is the scene just loaded; not kept across loads.
    engine::SceneObject* holder = engine::SceneObject::Create("AutoListPool");
    if (holder == nullptr) return;
    holder->SetHideFlags(engine::HideFlags::HideInHierarchy);
    holder->AddComponent<AutoListPool<>>();
}

bool AutoListPool<void>::g_dirty = false;

std::vector<AutoListPool<void>::Recycler*>& AutoListPool<void>::Recyclers() {
    static auto* g_recyclers = new std::vector<Recycler*>();
    return *g_recyclers;
}

void AutoListPool<void>::AddRecycler(Recycler* recycler) {
    Recyclers().push_back(recycler);
}

void AutoListPool<void>::LateUpdateRecycle() {
    if (!g_dirty) return;
    g_dirty = false;
    for (Recycler* recycler : Recyclers()) {
        if (recycler->Dirty) recycler->Recycle();
    }
}

}  // namespace LumoFramework

STG_REGISTER_TYPE(LumoFramework::AutoListPool<>, engine::Component, "LumoFramework.AutoListPool");
