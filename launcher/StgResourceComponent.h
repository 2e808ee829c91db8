#pragma once
// The launcher's asset service: asynchronous loads from the default asset package.
//
//     resource->LoadAsset<engine::TemplateAsset>("Assets/GameMain/Entry/Corvid.prefab",
//         [](bool success, engine::Object* asset) { ... });
//
// `DefaultPackage` is the package "DefaultPackage": none until the status machine's Init step
// creates it, none again once a failed attempt has destroyed it. Loaded assets stay loaded for the
// life of the package (its bundles own them); the launcher releases nothing. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/assets/AssetPackage.h"
#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"

class StgResourceComponent : public engine::Component {
public:
    // Success, and the asset (none after a failure).
    using LoadCallback = std::function<void(bool success, engine::Object* asset)>;

    std::shared_ptr<engine::AssetPackage> DefaultPackage;

    // Loads the asset at `assetName` as a `T` from DefaultPackage, at priority 0, and hands the
    // outcome to `callback` on the main thread. A missing or empty name logs the error
    // "LoadAsset.assetName is not valid", and no package the error "LoadAsset.DefaultPackage is
    // null"; neither calls the callback. A failed load logs the error "StgResourceComponent.
    // LoadAsset error: <reason>" and calls back with false and none.
    template <class T>
    void LoadAsset(std::optional<std::string_view> assetName, LoadCallback callback) {
        LoadAsset(assetName, engine::TypeInfo::Of<T>(), std::move(callback));
    }
    void LoadAsset(std::optional<std::string_view> assetName, const engine::TypeInfo* type,
                   LoadCallback callback);
};
