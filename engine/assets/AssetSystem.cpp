/*
 * Static entry points over the AssetRuntime of the current thread, which holds the initialised
 * flag, the package list and the default package; nothing is stored here. Calls that change
 * packages or settings go through Runtime, which logs and refuses when the thread has no runtime
 * or Initialize has not run. The quiet queries ask Current directly and answer false or null
 * instead. So Initialize comes before CreatePackage, and a package has to be in the list before it
 * can become the default.
 */
#include "engine/assets/AssetSystem.h"

#include <algorithm>

#include "engine/assets/Manifest.h"
#include "engine/assets/detail/AssetRuntime.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Gives null in both failure cases, so callers need one check only. `operation` is the caller's
// name for the log, as in "AssetSystem.CreatePackage: ...".
detail::AssetRuntime* Runtime(std::string_view operation) {
    detail::AssetRuntime* runtime = detail::AssetRuntime::Current();
    if (runtime == nullptr) {
        Log::Error("AssetSystem." + std::string(operation) + ": no Player runs on this thread");
    } else if (!runtime->initialized) {
        Log::Error("AssetSystem." + std::string(operation) +
                   ": the asset system is not initialised");
        return nullptr;
    }
    return runtime;
}

// Linear search by exact name. The result is a shared copy, so the package stays alive for the
// caller even if it leaves the list meanwhile.
std::shared_ptr<AssetPackage> Find(const detail::AssetRuntime& runtime, std::string_view name) {
    const auto it = std::find_if(runtime.packages.begin(), runtime.packages.end(),
                                 [name](const auto& p) { return p->PackageName() == name; });
    return it != runtime.packages.end() ? *it : nullptr;
}

}  // namespace

bool AssetSystem::Initialize() {
    detail::AssetRuntime* runtime = detail::AssetRuntime::Current();
    if (runtime == nullptr) {
        Log::Error("AssetSystem.Initialize: no Player runs on this thread");
        return false;
    }
    if (runtime->initialized) {
        Log::Warning("AssetSystem.Initialize: the asset system is initialised already");
        return false;
    }
    runtime->initialized = true;
    return true;
}

bool AssetSystem::IsInitialized() {
    const detail::AssetRuntime* runtime = detail::AssetRuntime::Current();
    return runtime != nullptr && runtime->initialized;
}

void AssetSystem::SetOperationSystemMaxTimeSlice(std::chrono::milliseconds slice) {
    detail::AssetRuntime* runtime = Runtime("SetOperationSystemMaxTimeSlice");
    if (runtime == nullptr) return;
    // Zero and negative values end here too, and the slice set before stays in force.
    if (slice < std::chrono::milliseconds(1)) {
        Log::Error("AssetSystem.SetOperationSystemMaxTimeSlice: the slice must be at least 1 ms");
        return;
    }
    runtime->SetMaxTimeSlice(slice);
}

std::shared_ptr<AssetPackage> AssetSystem::CreatePackage(std::string_view name) {
    detail::AssetRuntime* runtime = Runtime("CreatePackage");
    if (runtime == nullptr) return nullptr;
    if (!IsSafeName(name)) {
        Log::Error("AssetSystem.CreatePackage: \"" + std::string(name) +
                   "\" is no package name (1 to 128 of A-Z, a-z, 0-9, '.', '_', '-')");
        return nullptr;
    }
    // Lookup is by name alone and stops at the first match, so a second package of the same name
    // could never be found.
    if (Find(*runtime, name)) {
        Log::Error("AssetSystem.CreatePackage: package " + std::string(name) + " exists already");
        return nullptr;
    }
    auto package = std::make_shared<AssetPackage>(std::string(name));
    // The list holds its own reference: the package lives on when the caller drops the returned
    // one.
    runtime->packages.push_back(package);
    return package;
}

std::shared_ptr<AssetPackage> AssetSystem::GetPackage(std::string_view name) {
    std::shared_ptr<AssetPackage> package = TryGetPackage(name);
    if (!package) Log::Error("AssetSystem.GetPackage: no package " + std::string(name));
    return package;
}

// Goes around Runtime so that a miss logs nothing; GetPackage adds the error on top.
std::shared_ptr<AssetPackage> AssetSystem::TryGetPackage(std::string_view name) {
    const detail::AssetRuntime* runtime = detail::AssetRuntime::Current();
    return runtime != nullptr ? Find(*runtime, name) : nullptr;
}

bool AssetSystem::ContainsPackage(std::string_view name) {
    return TryGetPackage(name) != nullptr;
}

void AssetSystem::SetDefaultPackage(std::shared_ptr<AssetPackage> package) {
    detail::AssetRuntime* runtime = Runtime("SetDefaultPackage");
    if (runtime == nullptr) return;
    // Compares the object, not just the name, so a package that was removed and then replaced by a
    // namesake is refused. Null skips the check and clears the default.
    if (package && Find(*runtime, package->PackageName()) != package) {
        Log::Error("AssetSystem.SetDefaultPackage: package " + package->PackageName() +
                   " does not belong to the asset system");
        return;
    }
    runtime->defaultPackage = std::move(package);
}

std::shared_ptr<AssetPackage> AssetSystem::GetDefaultPackage() {
    const detail::AssetRuntime* runtime = detail::AssetRuntime::Current();
    return runtime != nullptr ? runtime->defaultPackage : nullptr;
}

bool AssetSystem::RemovePackage(std::string_view name) {
    detail::AssetRuntime* runtime = Runtime("RemovePackage");
    if (runtime == nullptr) return false;
    // A copy rather than a reference into the list: it keeps the package alive through the erase
    // and the comparison with the default below.
    const std::shared_ptr<AssetPackage> package = Find(*runtime, name);
    if (!package) {
        Log::Error("AssetSystem.RemovePackage: no package " + std::string(name));
        return false;
    }
    if (package->IsInitialized()) {
        Log::Error("AssetSystem.RemovePackage: package " + std::string(name) +
                   " is initialised; destroy it first");
        return false;
    }
    std::erase(runtime->packages, package);
    // Otherwise the default slot would keep the package alive and GetDefaultPackage would return
    // one that the list no longer has.
    if (runtime->defaultPackage == package) runtime->defaultPackage.reset();
    return true;
}

}  // namespace engine
