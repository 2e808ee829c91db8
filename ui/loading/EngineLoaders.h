#pragma once
// The loaders LumoLoadDI starts with: UI assets from the engine's asset system and its built-in
// resources (engine/assets, engine/templates/Resources.h).
//
// A UI asset is a package name and a resource name. Its path is "{package}/{resource}", or the
// resource alone for the empty package and "Default" (which name the same record). Where it is
// looked for:
// - Asynchronous loads: the asset system's default package, when its manifest lists the path
//   itself, or the path with the packer's extension of the asked type (".prefab" templates,
//   ".sprite.json" sprites, ".txt" and ".bytes" texts); each such load gets a handle of its own,
//   which keeps the package's load alive until it is released. Otherwise the built-in resource
//   at the path.
// - Synchronous loads: the built-in resource at the path (the asset system loads only
//   asynchronously). Built-in resources stay loaded with their folder: their handle is 0.
// - Verification: listed in the default package, or a built-in resource.
//
// The handles belong to the running Player. Main thread only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/async/Task.h"
#include "engine/core/TypeInfo.h"
#include "ui/loading/LumoLoadDI.h"

namespace LumoFramework {

class EngineLoaders {
public:
    EngineLoaders() = delete;

    static std::string AssetPath(std::string_view pkgName, std::string_view resName);

    static LoadAssetResult LoadAsset(const std::string& pkgName, const std::string& resName,
                                     const engine::TypeInfo& assetType);
    static engine::Task<LoadAssetResult> LoadAssetAsync(std::string pkgName, std::string resName,
                                                        const engine::TypeInfo& assetType);
    static bool VerifyAssetValidity(const std::string& pkgName, const std::string& resName);
    static void Release(std::int32_t handle);
    static void ReleaseAll();

    // The package loads held for their handles.
    static std::size_t HeldCount();
};

}  // namespace LumoFramework
