/*
 * Fills the JSON path's tables and answers look-ups on them by id. The constructor builds five
 * tables: parameter, callback and return types per id, key rules per id, and value types per init
 * callback. The return type look-up reads one table, the parameter key look-up needs a row in two,
 * and the return key look-up reads the key rules alone. A look-up that finds no row answers none
 * and adds nothing.
 */
#include "sdk/bridge/ZenkoSDKApiConstant.h"

namespace NeboZenkoSDK_Common {

using Api = ZenkoSDKApiConstant;
using JsonAOT::JsonTypeDesc;

ZenkoSDKApiConstant::Structs::Structs() {
    const TypeDesc int32 = JsonTypeDesc::Of<std::int32_t>();
    const TypeDesc text = JsonTypeDesc::Of<std::string>();
    const TypeDesc boolean = JsonTypeDesc::Of<bool>();
    const TypeDesc report = JsonTypeDesc::Of<P_KVReport>();

    // GetCaptableKeyForParameter asks this table before it looks at the key rules, so a call whose
    // parameter needs a key takes a row in both.
    m_ApiStructDictPara = {
        {Api::SET_ENVIRONMENT, int32},
        {Api::PAY, JsonTypeDesc::Of<P_PayRequest>()},
        {Api::OPEN_H5_URL, JsonTypeDesc::Of<P_H5Website>()},
        {Api::GET_CONFIG_VALUE_FORKEY, text},
        {Api::SHOW_PRIVACY_POLICY_VIEW, int32},
        {Api::SHOW_REGULATORY_VIEW, int32},
        {Api::SET_RADID_AND_RSID, JsonTypeDesc::Of<P_RadIdRsId>()},
        {Api::TRACK_START_EVENT, JsonTypeDesc::Of<P_KVReportTrack>()},
        {Api::TRACK_USER_EVENT, report},
        {Api::TRACK_PRESET_EVENT, JsonTypeDesc::Of<P_KVReportPreset>()},
        {Api::TRACK_LOGIN_BEGIN, report},
        {Api::TRACK_UPDATE_BEGIN, report},
        {Api::TRACK_UPDATE_END, report},
        {Api::TRACK_UPDATE_ERROR, report},
        {Api::TRACK_USER_LOGIN, report},
        {Api::TRACK_USER_LOGIN_ERROR, report},
        {Api::TRACK_SELECT_SERVER, report},
        {Api::TRACK_CREATE_ROLE, report},
        {Api::TRACK_ROLE_LOGIN, report},
        {Api::TRACK_ROLE_LOGOUT, report},
        {Api::TRACK_ROLE_LOGIN_ERROR, report},
        {Api::TRACK_LEVEL_UP, report},
    };

    m_ApiStructDictCallback = {
        {Api::INIT_CALLBACK, JsonTypeDesc::Of<C_InitCallback>()},
        {Api::LOGIN, JsonTypeDesc::Of<C_UserInfo>()},
        {Api::INIT_ON_AGREE_PRI_CALLBACK, boolean},
        {Api::INIT_ON_GET_CONFIG_CALLBACK, boolean},
        {Api::INIT_ON_AUTH_CALLBACK, JsonTypeDesc::Of<C_AuthCallback>()},
        {Api::INIT_ON_UPDATE_TOKEN_CALLBACK, text},
        {Api::INIT_ON_CHANGE_PASSWORD_LOGIN_CALLBACK, JsonTypeDesc::Of<C_UserInfo>()},
        {Api::INIT_ON_U8_RESULT_CALLBACK, JsonTypeDesc::Of<C_U8OnResult>()},
    };

    m_ApiStructDictReturn = {
        {Api::IS_ID_AUTH, boolean},
        {Api::GET_ID_AUTH, int32},
        {Api::GET_REAL_NAME_STATUS, int32},
        {Api::GET_CONFIG_VALUE_FORKEY, text},
        {Api::GET_SDK_PROPERTIES, JsonTypeDesc::Of<R_SdkConfig>()},
        {Api::IS_AGREEMENT_BTN_SHOW, boolean},
        {Api::IS_LOGOFF_BTN_SHOW, boolean},
    };

    // A plain text serves as the key in both directions, parameter and return value. A map splits
    // the two: entry 0 belongs to the parameter and entry 1 to the return value, so
    // GET_CONFIG_VALUE_FORKEY answers "value" for its return.
    m_ParameterKeyPairs = {
        {Api::SET_ENVIRONMENT, "environment"},
        {Api::INIT_ON_AGREE_PRI_CALLBACK, "isAgree"},
        {Api::INIT_ON_GET_CONFIG_CALLBACK, "suc"},
        {Api::INIT_ON_UPDATE_TOKEN_CALLBACK, "token"},
        {Api::IS_ID_AUTH, "isIdAuth"},
        {Api::GET_ID_AUTH, "noneKid"},
        {Api::GET_REAL_NAME_STATUS, "readNameStatus"},
        {Api::GET_SDK_PROPERTIES, "properties"},
        {Api::GET_CONFIG_VALUE_FORKEY, KeyRuleMap{{0, "key"}, {1, "value"}}},
        {Api::SHOW_PRIVACY_POLICY_VIEW, "privacyTypeEnum"},
        {Api::SHOW_REGULATORY_VIEW, "regulatoryTypeEnum"},
        {Api::TRACK_START_EVENT,
         KeyRuleMap{
             {0, TextMap{{"evt", "event"}, {"param", "reportParams"}, {"paramExtra", "extra"}}}}},
        {Api::TRACK_THINKING_EVENT_V2, KeyRuleMap{{0, TextMap{{"evt", "event"}}}}},
    };

    // Keyed by callback type, not by event id. The empty rows match the callbacks that the
    // Mainland adapter makes with value type Json. Password-change login is one of them, although
    // the id table above gives C_UserInfo for that event.
    m_callbackParamType = {
        {ECallbackType::onAgreePriCallback, boolean},
        {ECallbackType::onInit, std::nullopt},
        {ECallbackType::onGetConfigCallback, boolean},
        {ECallbackType::onAuthCallback, JsonTypeDesc::Of<C_AuthCallback>()},
        {ECallbackType::onUpdateTokenCallback, text},
        {ECallbackType::onSwitchAccountCallback, std::nullopt},
        {ECallbackType::onChangPasswordLoginCallback, std::nullopt},
        {ECallbackType::onChangeEnvironment, std::nullopt},
        {ECallbackType::onBindingCallback, std::nullopt},
        {ECallbackType::onResult, JsonTypeDesc::Of<C_U8OnResult>()},
    };
}

std::optional<JsonTypeDesc> ZenkoSDKApiConstant::Structs::GetReturnValueTypeByEventId(
    std::uint64_t id) const {
    if (auto it = m_ApiStructDictReturn.find(id); it != m_ApiStructDictReturn.end()) {
        return it->second;
    }
    return std::nullopt;
}

std::optional<std::string> ZenkoSDKApiConstant::Structs::GetCaptableKeyForParameter(
    std::uint64_t id, std::string_view original) const {
    // A key rule alone is not enough: IS_ID_AUTH has one but takes no parameter, so it answers
    // none here, while GetReturnJsonKeyByEventId gives "isIdAuth".
    if (m_ApiStructDictPara.find(id) == m_ApiStructDictPara.end()) return std::nullopt;
    const auto rule = m_ParameterKeyPairs.find(id);
    if (rule == m_ParameterKeyPairs.end()) return std::nullopt;
    if (const auto* key = std::get_if<std::string>(&rule->second)) return *key;
    const auto& map = std::get<KeyRuleMap>(rule->second);
    const auto first = map.find(0);
    if (first == map.end()) return std::nullopt;
    // Entry 0 can also be plain text, as with GET_CONFIG_VALUE_FORKEY; that is no renaming, so the
    // answer is none.
    const auto* renaming = std::get_if<TextMap>(&first->second);
    if (renaming == nullptr) return std::nullopt;
    const auto renamed = renaming->find(std::string(original));
    // For TRACK_START_EVENT, "evt" gives "event" and "url" gives an empty text: the rule exists
    // but does not cover that key. Callers have to tell this from none.
    return renamed != renaming->end() ? renamed->second : std::string();
}

std::optional<std::string> ZenkoSDKApiConstant::Structs::GetReturnJsonKeyByEventId(
    std::uint64_t id) const {
    // The return table is not asked: SET_ENVIRONMENT, which has no return type there, still
    // answers "environment".
    const auto rule = m_ParameterKeyPairs.find(id);
    if (rule == m_ParameterKeyPairs.end()) return std::nullopt;
    if (const auto* key = std::get_if<std::string>(&rule->second)) return *key;
    const auto& map = std::get<KeyRuleMap>(rule->second);
    const auto second = map.find(1);
    // TRACK_START_EVENT has entry 0 alone and ends here.
    if (second == map.end()) return std::nullopt;
    if (const auto* key = std::get_if<std::string>(&second->second)) return *key;
    // The variant holds either text or a renaming, so this get follows from the failed test above.
    // No table built by the constructor has a renaming under 1, but a replaced one may.
    return JsonAOT::JsonUtils::ObjectToJson(std::get<TextMap>(second->second));
}

void ZenkoSDKApiConstant::Structs::AttachParameterKeyPairs(const KeyRuleTable& pairs) const {
    for (const auto& entry : pairs) {
        // Only asks; the tables stay as they were built.
        (void)m_ParameterKeyPairs.find(entry.first);
    }
}

void ZenkoSDKApiConstant::Structs::AttachApiStructDictReturnTypes(const TypeTable&) const {}
void ZenkoSDKApiConstant::Structs::AttachApiStructDictCallbackTypes(const TypeTable&) const {}
void ZenkoSDKApiConstant::Structs::AttachApiStructDictPara(const TypeTable&) const {}

}  // namespace NeboZenkoSDK_Common
