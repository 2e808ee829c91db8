#pragma once
// LumoLoadDI: the five loader delegates through which the UI framework loads everything it loads
// (UI templates, the UI root, the sprites of the image bind). The hot-loaded game sets them before
// it opens its first panel; until it does, they are the engine's own loaders (EngineLoaders.h).
//
//     LumoLoadDI::SetLoadAssetAsyncFunc(
//         [](std::string pkgName, std::string resName, const engine::TypeInfo& type)
//             -> engine::Task<LoadAssetResult> { ... co_return {asset, handle}; });
//     LumoLoadDI::SetReleaseAction([](std::int32_t handle) { ... });
//
// The delegates get the package name exactly as the framework's caller gave it: "" stays "", even
// though "" and "Default" name one record in LoadHelper. A loader gives each call's result its own
// handle; a handle of 0 means there is nothing to release. The framework calls ReleaseAction once
// for every non-zero handle that it does not keep, and once for the one it keeps, when its last
// user lets go.
//
// The delegates belong to the running Player (a new Player, a new run of the program, starts
// with the engine's loaders again). Main thread only. Only the framework reads them
// (ui/loading/detail/LoadingState.h).

#include <cstdint>
#include <functional>
#include <string>

#include "engine/async/Task.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"

namespace LumoFramework {

// What a loader call yields: the asset (none when nothing was loaded) and its handle.
struct LoadAssetResult {
    engine::Object* Asset = nullptr;
    std::int32_t Handle = 0;
};

class LumoLoadDI {
public:
    LumoLoadDI() = delete;

    using LoadAssetFuncType = std::function<LoadAssetResult(
        const std::string& pkgName, const std::string& resName, const engine::TypeInfo& assetType)>;
    // Takes its names by value: a coroutine keeps them across its waits.
    using LoadAssetAsyncFuncType = std::function<engine::Task<LoadAssetResult>(
        std::string pkgName, std::string resName, const engine::TypeInfo& assetType)>;
    using VerifyAssetValidityFuncType =
        std::function<bool(const std::string& pkgName, const std::string& resName)>;
    using ReleaseActionType = std::function<void(std::int32_t handle)>;
    using ReleaseAllActionType = std::function<void()>;

    // ---- Set by the game ----------------------------------------------------------------------
    // An empty load or verify delegate makes its calls fail with a logged error; an empty release
    // action is skipped.
    static void SetLoadAssetFunc(LoadAssetFuncType func);
    static void SetLoadAssetAsyncFunc(LoadAssetAsyncFuncType func);
    static void SetVerifyAssetValidityFunc(VerifyAssetValidityFuncType func);
    static void SetReleaseAction(ReleaseActionType action);
    static void SetReleaseAllAction(ReleaseAllActionType action);
};

}  // namespace LumoFramework
