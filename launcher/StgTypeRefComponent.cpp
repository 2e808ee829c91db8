/*
 * Writes one parsed JSON member to the engine log, then a Debug line through the SDK adapter, and
 * swallows every exception on the way.
 */
#include "launcher/StgTypeRefComponent.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/TypeInfo.h"
#include "sdk/bridge/ZenkoSDKAdapterBase.h"

STG_REGISTER_TYPE(StgTypeRefComponent, engine::Component, "StgTypeRefComponent");

void StgTypeRefComponent::Start() {
    using NeboZenkoSDK_Common::ZenkoSDKAdapterBase;
    try {
        const nlohmann::json object = nlohmann::json::parse(R"({"a":1})");
        engine::Log::Info(object.at("a").dump());
        // Without an adapter only this second line is skipped; the engine log already has its "1".
        if (ZenkoSDKAdapterBase* adapter =
                NeboZenkoSDK_Common::MonoSingleton<ZenkoSDKAdapterBase>::Instance()) {
            adapter->ZenkoLog("StgTypeRefComponent.Start", NeboZenkoSDK_Common::ELogLevel::Debug);
        }
    } catch (...) {
        // Nothing here matters to the game: a failure ends the start without a word.
    }
}
