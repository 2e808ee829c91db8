#pragma once
// Preparation of a JSON transfer record before the game sends it on the bridge's JSON path.
// These are the adapter's operations; the adapter calls them with its own area and platform.

#include <optional>

#include "sdk/bridge/JsonUtils.h"
#include "sdk/bridge/TransEntity.h"
#include "sdk/bridge/ZenkoSDKToolKit.h"

namespace NeboZenkoSDK_Common {

class AdapterJsonParams {
public:
    // Renames the keys of the record's parameter, or wraps a plain parameter under one key, by
    // the key rule of its event id (ZenkoSDKApiConstant::Structs); ids without a rule are left
    // alone. False only for a null record.
    static bool MigrateParams(TransEntity* entity);

    // Fills in the adapter's area and platform; the other parts stay as the caller set them.
    static bool MigrateParams(TransDetailEntity* entity, EArea area, EPlatform platform);

    // obj's JSON form read back as a map; none when that form is not a JSON object.
    template <class T>
    static std::optional<JsonAOT::AnyMap> ConvertObjectToDictionary(const T& obj) {
        const std::string json = JsonAOT::JsonUtils::ObjectToJson(obj);
        ZenkoSDKToolKit::ZenkoLog("Convert object to dict:" + json, ELogLevel::Debug);
        return JsonAOT::JsonUtils::JsonToObject<JsonAOT::AnyMap>(json, false);
    }
};

}  // namespace NeboZenkoSDK_Common
