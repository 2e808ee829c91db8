/*
 * Prepares transfer records for sending by changing them in place. For a TransEntity, the event id
 * selects a key rule, and the result is either renamed key by key or wrapped under a single key.
 * For a TransDetailEntity, only the area and platform are set and a null result is replaced. Both
 * log what they did and return false only for a null pointer.
 */
#include "sdk/bridge/AdapterJsonParams.h"

#include "engine/core/Log.h"
#include "sdk/bridge/ZenkoLogFormUtil.h"
#include "sdk/bridge/ZenkoSDKApiConstant.h"

namespace NeboZenkoSDK_Common {
namespace {

void Debug(std::string_view text) {
    ZenkoSDKToolKit::ZenkoLog(text, ELogLevel::Debug);
}

}  // namespace

bool AdapterJsonParams::MigrateParams(TransEntity* entity) {
    if (entity == nullptr) {
        ZenkoSDKToolKit::ZenkoLog("TransEntity为空", ELogLevel::Error);
        return false;
    }
    if (entity->result.is_null()) entity->result = "";

    const auto& structs = ZenkoSDKApiConstant::Structs::instance();
    // The empty name asks for the event's own key. Without one the record is left as it is, except
    // that a null result has already become "".
    const std::optional<std::string> key = structs.GetCaptableKeyForParameter(entity->event_id, "");
    if (!key) return true;

    Debug("修正提交参数key：" + *key);
    Debug(std::string("type of result:") + entity->result.type_name());
    // A plain parameter about to go under a credential key is a credential itself.
    Debug("result:" + (ZenkoLogFormUtil::IsCredentialField(*key)
                           ? std::string(ZenkoLogFormUtil::kMask)
                           : JsonAOT::JsonUtils::ObjectToJson(entity->result)));

    const std::optional<JsonAOT::AnyMap> map = ConvertObjectToDictionary(entity->result);
    JsonAOT::Json migrated = JsonAOT::Json::object();
    // An empty object takes the else branch with the plain values: under a key "k", 5 becomes
    // {"k":5} and {} becomes {"k":{}}.
    if (map && !map->empty()) {
        Debug("需要修正Json的key名:");
        for (const auto& [name, value] : *map) {
            Debug("key: " + name);
            const std::string corrected =
                structs.GetCaptableKeyForParameter(entity->event_id, name).value_or("");
            Debug("correct key: " + corrected);
            // A name without a rule keeps its spelling. If two names map to the same key, the one
            // visited later overwrites the other.
            migrated[corrected.empty() ? name : corrected] = value;
        }
    } else {
        migrated[*key] = entity->result;
    }
    // Replaced only now, since the loop and the wrapping both work from the old result.
    entity->result = std::move(migrated);
    Debug("修正后参数:" + JsonAOT::JsonUtils::ObjectToJson(*entity));
    return true;
}

bool AdapterJsonParams::MigrateParams(TransDetailEntity* entity, EArea area, EPlatform platform) {
    if (entity == nullptr) {
        engine::Log::Error("参数迁移失败！对象为空");
        return false;
    }
    entity->area_code = area;
    entity->platform_code = platform;
    if (entity->result.is_null()) entity->result = "";
    engine::Log::Info("参数迁移完成！");
    // The record's JSON goes through OfJson before it reaches the log.
    engine::Log::Info("当前调用数据：" +
                      ZenkoLogFormUtil::OfJson(JsonAOT::JsonUtils::ObjectToJson(*entity)));
    return true;
}

}  // namespace NeboZenkoSDK_Common
