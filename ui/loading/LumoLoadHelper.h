#pragma once
// LumoLoadHelper: the framework's reference-counted front over the loader delegates of
// LumoLoadDI (framework-internal: the UI object factory, the panel manager's root loading and the
// image bind load through it).
//
// Every load that yields an asset takes one reference; Release gives one back, and the loader's
// release action runs once, with the loader's handle, when the last one goes. Loads of one asset
// share the first load's object and handle. An asynchronous load that finds another one of the
// same asset in flight waits for it (checked once per frame) instead of calling the loader again.
// Instantiated copies remember their template, so that ReleaseInstantiate (or the
// LumoReleaseInstantiate component of a destroyed copy) gives the template's reference back.
//
//     engine::Task<engine::Sprite*> load = LumoLoadHelper::LoadAssetAsync<engine::Sprite>(name);
//     engine::Sprite* sprite = co_await std::move(load);   // none, or one reference held
//     ...
//     LumoLoadHelper::Release(sprite);                      // a Ref<Sprite> works as well
//
//     engine::SceneObject* copy = LumoLoadHelper::LoadAssetInstantiate("Common", "MainPanel");
//     ...
//     LumoLoadHelper::ReleaseInstantiate(copy);             // before the copy is destroyed
//
// Failures:
// - A load that yields none holds no reference. A loader that yields no asset fails every load
//   waiting for it as well; none of them calls the loader again.
// - A loader that throws: the exception reaches the caller (through the task, for the
//   asynchronous forms); the reference is taken back and the asset is no longer in flight, so the
//   next load calls the loader again.
// - A typed form whose asset is of another type takes its reference back and throws
//   InvalidCastError.
// - A record let go while its asynchronous load is in flight (released to 0, or by ReleaseAll):
//   that load writes nothing into the tables, gives the loader's handle back and yields none.
// - A loader result that is not kept (a second result for an asset that has one already, as when
//   a synchronous load ran while the asynchronous one was in flight; an object that another
//   record owns) has its handle given back at once; the users share the one kept.
// - An asset that its owner let go while it was in use (its package destroyed) fails the loads
//   that would share it, logged, until its users have released it.
//
// Main thread only; waits resume on the main thread (engine/async/Task.h).

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/async/Task.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"

namespace LumoFramework {

// A typed load found an asset of another type.
class InvalidCastError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class LumoLoadHelper {
public:
    LumoLoadHelper() = delete;

    template <class T>
    using LoadAction = std::function<void(T*)>;

    // ---- Synchronous loads --------------------------------------------------------------------
    // The asset, or none. The one-name forms load from the empty package name.
    static engine::Object* LoadAsset(std::string_view pkgName, std::string_view resName,
                                     const engine::TypeInfo& assetType);
    static engine::Object* LoadAsset(std::string_view resName, const engine::TypeInfo& assetType) {
        return LoadAsset({}, resName, assetType);
    }
    template <class T>
    static T* LoadAsset(std::string_view pkgName, std::string_view resName) {
        const engine::TypeInfo* type = TypeOf<T>();
        if (type == nullptr) return nullptr;
        return CastLoaded<T>(LoadAsset(pkgName, resName, *type), pkgName, resName);
    }
    template <class T>
    static T* LoadAsset(std::string_view resName) {
        return LoadAsset<T>({}, resName);
    }

    // ---- Asynchronous loads -------------------------------------------------------------------
    static engine::Task<engine::Object*> LoadAssetAsync(std::string_view pkgName,
                                                        std::string_view resName,
                                                        const engine::TypeInfo& assetType);
    static engine::Task<engine::Object*> LoadAssetAsync(std::string_view resName,
                                                        const engine::TypeInfo& assetType) {
        return LoadAssetAsync({}, resName, assetType);
    }
    template <class T>
    static engine::Task<T*> LoadAssetAsync(std::string_view pkgName, std::string_view resName) {
        return LoadTypedAsync<T>(std::string(pkgName), std::string(resName));
    }
    template <class T>
    static engine::Task<T*> LoadAssetAsync(std::string_view resName) {
        return LoadAssetAsync<T>({}, resName);
    }

    // ---- Asynchronous loads that are started, not awaited -------------------------------------
    // The action gets the asset; a load that yields none logs "异步加载对象失败 " + package + " " +
    // resource and skips the action. An exception on the way is logged as an unobserved task
    // exception.
    static void LoadAssetAsync(std::string_view pkgName, std::string_view resName,
                               const engine::TypeInfo& assetType,
                               LoadAction<engine::Object> action);
    static void LoadAssetAsync(std::string_view resName, const engine::TypeInfo& assetType,
                               LoadAction<engine::Object> action) {
        LoadAssetAsync({}, resName, assetType, std::move(action));
    }
    template <class T>
    static void LoadAssetAsync(std::string_view pkgName, std::string_view resName,
                               LoadAction<T> action) {
        FinishAction<T>(LoadAssetAsync<T>(pkgName, resName), std::string(pkgName),
                        std::string(resName), std::move(action))
            .Forget();
    }
    template <class T>
    static void LoadAssetAsync(std::string_view resName, LoadAction<T> action) {
        LoadAssetAsync<T>({}, resName, std::move(action));
    }

    // ---- Instantiation ------------------------------------------------------------------------
    // A copy of the template at the root of the active scene, which holds one reference to its
    // template until ReleaseInstantiate; none when the template does not load or is refused.
    static engine::SceneObject* LoadAssetInstantiate(std::string_view pkgName,
                                                     std::string_view resName);
    static engine::Task<engine::SceneObject*> LoadAssetAsyncInstantiate(std::string_view pkgName,
                                                                        std::string_view resName);
    // The action gets the copy; none logs as the action forms above do.
    static engine::Task<void> LoadAssetAsyncInstantiate(std::string_view pkgName,
                                                        std::string_view resName,
                                                        LoadAction<engine::SceneObject> action);
    // Gives the copy's template reference back; a copy that is not known (or no longer, after
    // ReleaseAll) is ignored. The copy itself stays.
    static void ReleaseInstantiate(engine::SceneObject* copy);

    // ---- Release ------------------------------------------------------------------------------
    // One reference back. An asset that no record holds is logged and ignored. The asset is named
    // by its identity, so a Ref of an asset that has gone meanwhile still releases it.
    static void Release(const engine::Ref<engine::Object>& asset);
    // Every record dropped without a release action per record, the copies forgotten, then the
    // loader's ReleaseAllAction.
    static void ReleaseAll();

    // ---- Verification -------------------------------------------------------------------------
    // Asks VerifyAssetValidityFunc directly (no record is made).
    static bool VerifyAssetValidity(std::string_view pkgName, std::string_view resName);
    static bool VerifyAssetValidity(std::string_view resName) {
        return VerifyAssetValidity({}, resName);
    }

private:
    // The registered type of T; none, logged, when T is not registered.
    template <class T>
    static const engine::TypeInfo* TypeOf() {
        const engine::TypeInfo* type = engine::TypeInfo::Of<T>();
        if (type == nullptr) RefuseType(typeid(T));
        return type;
    }
    static void RefuseType(const std::type_info& type);

    template <class T>
    static T* CastLoaded(engine::Object* asset, std::string_view pkgName,
                         std::string_view resName) {
        if (asset == nullptr) return nullptr;
        if (T* typed = dynamic_cast<T*>(asset)) return typed;
        RefuseCast(asset, pkgName, resName, *engine::TypeInfo::Of<T>());
    }
    // Takes the typed load's reference back and throws InvalidCastError.
    [[noreturn]] static void RefuseCast(engine::Object* asset, std::string_view pkgName,
                                        std::string_view resName, const engine::TypeInfo& wanted);

    template <class T>
    static engine::Task<T*> LoadTypedAsync(std::string pkgName, std::string resName) {
        const engine::TypeInfo* type = TypeOf<T>();
        if (type == nullptr) co_return nullptr;
        engine::Task<engine::Object*> load = LoadAssetAsync(pkgName, resName, *type);
        engine::Object* asset = co_await std::move(load);
        co_return CastLoaded<T>(asset, pkgName, resName);
    }

    template <class T>
    static engine::Task<void> FinishAction(engine::Task<T*> load, std::string pkgName,
                                           std::string resName, LoadAction<T> action) {
        T* asset = co_await std::move(load);
        if (asset == nullptr) {
            LogAsyncLoadFailed(pkgName, resName);
            co_return;
        }
        if (action) action(asset);
    }
    static void LogAsyncLoadFailed(std::string_view pkgName, std::string_view resName);
};

}  // namespace LumoFramework
