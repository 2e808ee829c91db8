#pragma once
// Internal: the state of UI asset loading, one per run of the program (the running Player's
// environment, engine/core/detail/Environment.h): the loader delegates, LoadHelper's two tables
// and the instantiated copies of LumoLoadHelper. A new Player starts with the engine's loaders
// and empty tables, so nothing needs a reset between runs or tests.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "ui/loading/LoadHelper.h"
#include "ui/loading/LumoLoadDI.h"

namespace LumoFramework::detail {

struct LoadingState {
    LoadingState();

    // ---- LumoLoadDI ---------------------------------------------------------------------------
    LumoLoadDI::LoadAssetFuncType loadAssetFunc;
    LumoLoadDI::LoadAssetAsyncFuncType loadAssetAsyncFunc;
    LumoLoadDI::VerifyAssetValidityFuncType verifyAssetValidityFunc;
    LumoLoadDI::ReleaseActionType releaseAction;
    LumoLoadDI::ReleaseAllActionType releaseAllAction;

    // ---- LoadHelper ---------------------------------------------------------------------------
    using ResourceLoads = std::map<std::string, std::unique_ptr<LoadHandle>, std::less<>>;
    std::map<std::string, ResourceLoads, std::less<>> m_AllLoadDic;
    // Not owning: the records belong to m_AllLoadDic.
    std::unordered_map<engine::Ref<engine::Object>, LoadHandle*> m_ObjLoadHandle;
    std::uint64_t lastUse = 0;

    // ---- LumoLoadHelper -----------------------------------------------------------------------
    // Instantiated copy -> the asset it was instantiated from.
    std::unordered_map<engine::Ref<engine::SceneObject>, engine::Ref<engine::Object>> g_ObjectMap;
};

LoadingState& State();

// ReleaseAction(handle) when the handle is not 0 and the action is set.
void GiveBack(std::int32_t handle);

}  // namespace LumoFramework::detail
