/*
 * Checks a load request, starts it on the default package and turns the finished operation into
 * one callback. A request refused for its name or package ends with a log line alone, while an
 * unregistered type or a failed load also calls back with false, so a caller that waits for the
 * callback must rule out the first two.
 */
#include "launcher/StgResourceComponent.h"

#include <string>

#include "engine/core/Log.h"

STG_REGISTER_TYPE(StgResourceComponent, engine::Component, "StgResourceComponent");

void StgResourceComponent::LoadAsset(std::optional<std::string_view> assetName,
                                     const engine::TypeInfo* type, LoadCallback callback) {
    if (!assetName || assetName->empty()) {
        engine::Log::Error("LoadAsset.assetName is not valid");
        return;
    }
    if (!DefaultPackage) {
        engine::Log::Error("LoadAsset.DefaultPackage is null");
        return;
    }
    if (type == nullptr) {
        engine::Log::Error(
            "StgResourceComponent.LoadAsset error: the asset type is not registered");
        if (callback) callback(false, nullptr);
        return;
    }
    std::shared_ptr<engine::AssetHandle> handle =
        DefaultPackage->LoadAssetAsync(std::string(*assetName), *type, 0);
    // The operation keeps itself alive while its callbacks run.
    engine::AssetHandle* load = handle.get();
    // The lambda takes the plain pointer, since a shared handle captured here could leave the
    // operation and its callback owning each other.
    handle->Completed([load, callback = std::move(callback)] {
        if (load->Status() == engine::EOperationStatus::Succeed) {
            if (callback) callback(true, load->AssetObject());
            return;
        }
        engine::Log::Error("StgResourceComponent.LoadAsset error: " + load->LastError());
        if (callback) callback(false, nullptr);
    });
}
