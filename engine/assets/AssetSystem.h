#pragma once
// The asset system: its packages, the default package, and the per-frame time slice that its
// asynchronous operations share (AsyncOperation.h, AssetPackage.h).
//
//     engine::AssetSystem::Initialize();
//     engine::AssetSystem::SetOperationSystemMaxTimeSlice(std::chrono::milliseconds(30));
//     auto package = engine::AssetSystem::CreatePackage("DefaultPackage");
//     engine::AssetSystem::SetDefaultPackage(package);
//     ...
//     engine::Task<void> destroyed = package->DestroyAsync()->ToTask();
//     co_await destroyed;
//     engine::AssetSystem::RemovePackage("DefaultPackage");
//
// The system belongs to this thread's Player: it runs in the Player's frames and ends with it
// (running operations then fail without their callbacks, and packages are destroyed). Main
// thread only.

#include <chrono>
#include <memory>
#include <string_view>

#include "engine/assets/AssetPackage.h"

namespace engine {

class AssetSystem {
public:
    AssetSystem() = delete;

    // False, with a warning, when it is initialised already; false, with an error, without a
    // Player on this thread.
    static bool Initialize();
    static bool IsInitialized();
    // How long the operations may work per frame together; at least 1 ms (30 ms at first).
    static void SetOperationSystemMaxTimeSlice(std::chrono::milliseconds slice);

    // A new package; none, with an error, before Initialize, for a name that is taken or for a
    // name that is not safe in a file name (1 to 128 of A-Z, a-z, 0-9, '.', '_', '-').
    static std::shared_ptr<AssetPackage> CreatePackage(std::string_view name);
    // None, with an error, when there is no such package.
    static std::shared_ptr<AssetPackage> GetPackage(std::string_view name);
    // None, quietly.
    static std::shared_ptr<AssetPackage> TryGetPackage(std::string_view name);
    static bool ContainsPackage(std::string_view name);
    static void SetDefaultPackage(std::shared_ptr<AssetPackage> package);
    static std::shared_ptr<AssetPackage> GetDefaultPackage();
    // Takes the package out of the system (and out of the default slot). Refused, with an
    // error, while it is initialised and not destroyed: DestroyAsync comes first.
    static bool RemovePackage(std::string_view name);
};

}  // namespace engine
