/*
 * Turns a package and resource name into one path, which the synchronous, asynchronous and
 * verifying calls share so that they agree on where an asset is. An asynchronous load looks for a
 * listing in the default package, waits for the package's load and stores it under a new number;
 * without a listing it ends as a built-in load. The number travels to the caller inside the result
 * and comes back through Release, which drops the stored load.
 */
#include "ui/loading/EngineLoaders.h"

#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>

#include "engine/assets/AssetPackage.h"
#include "engine/assets/AssetSystem.h"
#include "engine/core/Log.h"
#include "engine/core/detail/Environment.h"
#include "engine/templates/Resources.h"
#include "engine/templates/Sprite.h"
#include "engine/templates/TemplateAsset.h"
#include "engine/templates/TextAsset.h"
#include "ui/loading/LoadHelper.h"

namespace LumoFramework {
namespace {

// The package loads behind the handles given out, in the running Player's environment.
struct HeldLoads {
    // The number given out most recently; the first handle is 1.
    std::int32_t last = 0;
    std::unordered_map<std::int32_t, std::shared_ptr<engine::AssetHandle>> loads;
};

HeldLoads& Held() {
    return *engine::detail::CurrentPart<HeldLoads>();
}

std::int32_t Keep(std::shared_ptr<engine::AssetHandle> load) {
    HeldLoads& held = Held();
    // Numbers run from 1 to the largest int32 and then start again at 1, so 0 stays free to mean a
    // built-in resource and the addition cannot overflow. The loop skips numbers still held: after
    // the wrap, with 1 and 2 in use, the next handle is 3.
    do {
        held.last = held.last == std::numeric_limits<std::int32_t>::max() ? 1 : held.last + 1;
    } while (held.loads.contains(held.last));
    held.loads.emplace(held.last, std::move(load));
    return held.last;
}

// The path under which the default package lists the asset, if it does.
std::optional<std::string> ListedPath(const engine::AssetPackage& package, const std::string& path,
                                      const engine::TypeInfo& assetType) {
    // An exact listing wins before the asked type is looked at.
    if (package.IsListed(path)) return path;
    struct Form {
        std::string_view extension;
        const engine::TypeInfo* type;
    };
    const Form forms[] = {
        {".prefab", engine::TypeInfo::Of<engine::TemplateAsset>()},
        {".sprite.json", engine::TypeInfo::Of<engine::Sprite>()},
        {".txt", engine::TypeInfo::Of<engine::TextAsset>()},
        {".bytes", engine::TypeInfo::Of<engine::TextAsset>()},
    };
    // The order of the forms decides between several listings: a text listed as both ".txt" and
    // ".bytes" resolves to ".txt". A sprite "Shop/Icon" is tried as it stands and then as
    // "Shop/Icon.sprite.json".
    for (const Form& form : forms) {
        if (!form.type->Is(assetType)) continue;
        std::string candidate = path + std::string(form.extension);
        if (package.IsListed(candidate)) return candidate;
    }
    return std::nullopt;
}

LoadAssetResult LoadBuiltin(const std::string& path, const engine::TypeInfo& assetType) {
    return {engine::Resources::Load(path, assetType), 0};
}

}  // namespace

std::string EngineLoaders::AssetPath(std::string_view pkgName, std::string_view resName) {
    // "Shop" and "Icon" give "Shop/Icon"; an empty package or "Default" with "Icon" gives "Icon".
    if (pkgName.empty() || pkgName == LoadHelper::s_NullPkgName) return std::string(resName);
    return std::string(pkgName) + "/" + std::string(resName);
}

LoadAssetResult EngineLoaders::LoadAsset(const std::string& pkgName, const std::string& resName,
                                         const engine::TypeInfo& assetType) {
    return LoadBuiltin(AssetPath(pkgName, resName), assetType);
}

// The names are taken by value so that the coroutine owns them; `assetType` stays a reference and
// is not read after the wait.
engine::Task<LoadAssetResult> EngineLoaders::LoadAssetAsync(std::string pkgName,
                                                            std::string resName,
                                                            const engine::TypeInfo& assetType) {
    const std::string path = AssetPath(pkgName, resName);
    const std::shared_ptr<engine::AssetPackage> package = engine::AssetSystem::GetDefaultPackage();
    const std::optional<std::string> listed =
        package ? ListedPath(*package, path, assetType) : std::nullopt;
    if (!listed) co_return LoadBuiltin(path, assetType);

    std::shared_ptr<engine::AssetHandle> load = package->LoadAssetAsync(*listed, assetType);
    engine::Task<void> done = load->ToTask();
    co_await std::move(done);
    engine::Object* asset = load->AssetObject();
    // A failed load is not stored, so the caller has no handle to release; this function's share
    // of it ends on return.
    if (load->Status() != engine::EOperationStatus::Succeed || asset == nullptr) {
        engine::Log::Error("EngineLoaders: " + *listed + " did not load: " + load->LastError());
        co_return LoadAssetResult{};
    }
    co_return LoadAssetResult{asset, Keep(std::move(load))};
}

bool EngineLoaders::VerifyAssetValidity(const std::string& pkgName, const std::string& resName) {
    const std::string path = AssetPath(pkgName, resName);
    const std::shared_ptr<engine::AssetPackage> package = engine::AssetSystem::GetDefaultPackage();
    // Asks with the base type Object because the caller names no type here, so that no form is
    // ruled out by a narrower one.
    if (package && ListedPath(*package, path, *engine::TypeInfo::Of<engine::Object>())) {
        return true;
    }
    return engine::Resources::Exists(path);
}

void EngineLoaders::Release(std::int32_t handle) {
    // Erasing a number that is not held, 0 included, does nothing.
    Held().loads.erase(handle);
}

void EngineLoaders::ReleaseAll() {
    // `last` is left as it is, so handles from before this call do not name new loads until the
    // numbers wrap.
    Held().loads.clear();
}

std::size_t EngineLoaders::HeldCount() {
    return Held().loads.size();
}

}  // namespace LumoFramework
