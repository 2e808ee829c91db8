#include "ui/loading/LumoLoadHelper.h"

#include <exception>
#include <utility>

#include "engine/async/Wait.h"
#include "engine/core/Log.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/TemplateAsset.h"
#include "ui/loading/LoadHelper.h"
#include "ui/loading/LumoLoadDI.h"
#include "ui/loading/detail/LoadingState.h"

namespace LumoFramework {

using detail::State;

namespace {

void LogUnset(std::string_view delegate) {
    engine::Log::Error("LumoLoadDI." + std::string(delegate) + " is not set");
}

// Whether a load of the record has succeeded (its asset may have gone since).
bool Loaded(const LoadHandle& record) {
    return record.ObjectRef().handle() != engine::ObjectHandle{};
}

// The loaded asset for a user who has taken a reference already; when the asset has gone, the
// reference is taken back and the load yields none.
engine::Object* Share(LoadHandle& record) {
    if (engine::Object* asset = record.Object()) return asset;
    engine::Log::Error("LumoLoadHelper: " + record.PkgName() + " " + record.ResName() +
                       " was unloaded by its owner while in use");
    record.RemoveRefCount();
    return nullptr;
}

// Undoes a request's reference after its loader or its wait threw; nothing once the record
// has been let go (its reference went with it).
void TakeBack(const LoadTicket& ticket, bool endsWait) {
    LoadHandle* record = LoadHelper::Resolve(ticket);
    if (record == nullptr) return;
    if (endsWait) record->SetWaitAsync(false);
    record->RemoveRefCount();
}

// Puts a loader's result into the record of `ticket`, for the request that holds one of its
// references. Game code (the release action) runs last, once the tables are settled.
engine::Object* Settle(const LoadTicket& ticket, const LoadAssetResult& result, bool endsWait) {
    LoadHandle* record = LoadHelper::Resolve(ticket);
    if (record == nullptr) {
        // Let go while the loader ran (released, or ReleaseAll): nothing of this load is kept.
        detail::GiveBack(result.Handle);
        return nullptr;
    }
    if (endsWait) record->SetWaitAsync(false);
    if (Loaded(*record)) {
        // Another load of the asset got there first (a synchronous one while this was in
        // flight): the users share that one, and this result's handle goes back. A loader that
        // gave the same handle twice keeps it: it is in use.
        const std::int32_t kept = record->Handle();
        engine::Object* shared = Share(*record);
        if (result.Handle != kept) detail::GiveBack(result.Handle);
        return shared;
    }
    if (result.Asset == nullptr || !LoadHelper::AddLoadHandle(result.Asset, record)) {
        record->RemoveRefCount();
        detail::GiveBack(result.Handle);
        return nullptr;
    }
    record->ResetHandle(result.Asset, result.Handle);
    return result.Asset;
}

engine::Task<engine::Object*> LoadAsync(std::string pkgName, std::string resName,
                                        const engine::TypeInfo* assetType) {
    LoadHandle* record = LoadHelper::GetLoad(pkgName, resName);
    record->AddRefCount();
    if (Loaded(*record)) co_return Share(*record);
    const LoadTicket ticket = LoadHelper::TicketOf(*record);

    if (record->WaitAsync()) {
        // Another request's loader call is in flight: wait for it, never call the loader.
        std::function<bool()> settled = [ticket] {
            const LoadHandle* now = LoadHelper::Resolve(ticket);
            return now == nullptr || !now->WaitAsync();
        };
        try {
            engine::Task<void> wait = engine::WaitUntil(std::move(settled));
            co_await std::move(wait);
        } catch (...) {
            TakeBack(ticket, false);
            throw;
        }
        LoadHandle* now = LoadHelper::Resolve(ticket);
        if (now == nullptr) co_return nullptr;
        if (Loaded(*now)) co_return Share(*now);
        now->RemoveRefCount();
        co_return nullptr;
    }

    record->SetWaitAsync(true);
    LoadAssetResult result;
    const LumoLoadDI::LoadAssetAsyncFuncType loader = State().loadAssetAsyncFunc;
    if (!loader) {
        LogUnset("LoadAssetAsyncFunc");
    } else {
        try {
            engine::Task<LoadAssetResult> call = loader(pkgName, resName, *assetType);
            result = co_await std::move(call);
        } catch (...) {
            TakeBack(ticket, true);
            throw;
        }
    }
    co_return Settle(ticket, result, true);
}

// Records the copy's template; a template that the engine refuses to instantiate (logged there)
// gives its reference back.
engine::SceneObject* InstantiateCopy(engine::TemplateAsset& asset) {
    engine::SceneObject* copy = engine::Instantiate(asset);
    if (copy == nullptr) {
        LumoLoadHelper::Release(&asset);
        return nullptr;
    }
    State().g_ObjectMap.insert_or_assign(engine::Ref<engine::SceneObject>(copy),
                                         engine::Ref<engine::Object>(&asset));
    return copy;
}

engine::Task<engine::SceneObject*> InstantiateAsync(std::string pkgName, std::string resName) {
    engine::Task<engine::TemplateAsset*> load =
        LumoLoadHelper::LoadAssetAsync<engine::TemplateAsset>(pkgName, resName);
    engine::TemplateAsset* asset = co_await std::move(load);
    co_return asset != nullptr ? InstantiateCopy(*asset) : nullptr;
}

}  // namespace

// ---- Loads ------------------------------------------------------------------------------------

engine::Object* LumoLoadHelper::LoadAsset(std::string_view pkgName, std::string_view resName,
                                          const engine::TypeInfo& assetType) {
    LoadHandle* record = LoadHelper::GetLoad(pkgName, resName);
    record->AddRefCount();
    if (Loaded(*record)) return Share(*record);
    // A synchronous load does not wait for one in flight: it calls its own loader, and Settle
    // keeps whichever result comes first.
    const LoadTicket ticket = LoadHelper::TicketOf(*record);
    LoadAssetResult result;
    const LumoLoadDI::LoadAssetFuncType loader = State().loadAssetFunc;
    if (!loader) {
        LogUnset("LoadAssetFunc");
    } else {
        try {
            result = loader(std::string(pkgName), std::string(resName), assetType);
        } catch (...) {
            TakeBack(ticket, false);
            throw;
        }
    }
    return Settle(ticket, result, false);
}

engine::Task<engine::Object*> LumoLoadHelper::LoadAssetAsync(std::string_view pkgName,
                                                             std::string_view resName,
                                                             const engine::TypeInfo& assetType) {
    return LoadAsync(std::string(pkgName), std::string(resName), &assetType);
}

void LumoLoadHelper::LoadAssetAsync(std::string_view pkgName, std::string_view resName,
                                    const engine::TypeInfo& assetType,
                                    LoadAction<engine::Object> action) {
    FinishAction<engine::Object>(LoadAssetAsync(pkgName, resName, assetType), std::string(pkgName),
                                 std::string(resName), std::move(action))
        .Forget();
}

void LumoLoadHelper::LogAsyncLoadFailed(std::string_view pkgName, std::string_view resName) {
    engine::Log::Error("异步加载对象失败 " + std::string(pkgName) + " " + std::string(resName));
}

void LumoLoadHelper::RefuseType(const std::type_info& type) {
    engine::Log::Error("LumoLoadHelper: " + engine::detail::DemangledName(type.name()) +
                       " is not a registered type");
}

void LumoLoadHelper::RefuseCast(engine::Object* asset, std::string_view pkgName,
                                std::string_view resName, const engine::TypeInfo& wanted) {
    std::string message = "LumoLoadHelper: " + std::string(pkgName) + " " + std::string(resName) +
                          " is a " + asset->TypeName() + ", not a " + wanted.name();
    Release(asset);
    throw InvalidCastError(message);
}

// ---- Instantiation ----------------------------------------------------------------------------

engine::SceneObject* LumoLoadHelper::LoadAssetInstantiate(std::string_view pkgName,
                                                          std::string_view resName) {
    engine::TemplateAsset* asset = LoadAsset<engine::TemplateAsset>(pkgName, resName);
    return asset != nullptr ? InstantiateCopy(*asset) : nullptr;
}

engine::Task<engine::SceneObject*> LumoLoadHelper::LoadAssetAsyncInstantiate(
    std::string_view pkgName, std::string_view resName) {
    return InstantiateAsync(std::string(pkgName), std::string(resName));
}

engine::Task<void> LumoLoadHelper::LoadAssetAsyncInstantiate(
    std::string_view pkgName, std::string_view resName, LoadAction<engine::SceneObject> action) {
    return FinishAction<engine::SceneObject>(LoadAssetAsyncInstantiate(pkgName, resName),
                                             std::string(pkgName), std::string(resName),
                                             std::move(action));
}

void LumoLoadHelper::ReleaseInstantiate(engine::SceneObject* copy) {
    if (copy == nullptr) return;
    auto& copies = State().g_ObjectMap;
    const auto entry = copies.find(engine::Ref<engine::SceneObject>(copy));
    if (entry == copies.end()) return;
    const engine::Ref<engine::Object> asset = entry->second;
    copies.erase(entry);
    Release(asset);
}

// ---- Release and verification -----------------------------------------------------------------

void LumoLoadHelper::Release(const engine::Ref<engine::Object>& asset) {
    if (LoadHandle* record = LoadHelper::GetLoadHandle(asset)) record->RemoveRefCount();
}

void LumoLoadHelper::ReleaseAll() {
    LoadHelper::PutAll();
    State().g_ObjectMap.clear();
    if (const LumoLoadDI::ReleaseAllActionType action = State().releaseAllAction) action();
}

bool LumoLoadHelper::VerifyAssetValidity(std::string_view pkgName, std::string_view resName) {
    const LumoLoadDI::VerifyAssetValidityFuncType verify = State().verifyAssetValidityFunc;
    if (!verify) {
        LogUnset("VerifyAssetValidityFunc");
        return false;
    }
    return verify(std::string(pkgName), std::string(resName));
}

}  // namespace LumoFramework
