/*
 * Ties each JSON call id to the shape of its data. The ids are compile-time numbers; the nested
 * Structs object holds the tables that lead from an id to a type descriptor and to a JSON key, and
 * the record types those descriptors name. A caller asks the tables by id, then packs or reads the
 * matching record, whose member list drives the conversion. The tables are shared by the whole
 * process and have no lock, so a setter must not run while another thread reads them.
 */
#pragma once
// The vocabulary of the bridge's JSON path: the JSON event ids, the tables that give per id the
// types of a call's parameter, callback value and return value and the renaming of its JSON
// keys, and the parameter (P_), callback (C_) and return (R_) records whose member names are the
// JSON keys.
//
// A JSON event id written in hexadecimal is AA BB CC DDDDD: AA the area (01 Mainland), BB the
// platform (00 Common, 01 Android), CC the module (01 User, 02 Pay, 03 Report, 07 UI,
// 09 External) and DDDDD the function. The name of the same call's EventCode spells these
// digits ("X_01_00_01_00001" is LOGIN); the two numbers are otherwise unrelated. Every id that
// is sent has ten significant hexadecimal digits; COMMON_EVENT and INIT_CALLBACK are local keys
// and never sent.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "sdk/bridge/JsonUtils.h"
#include "sdk/bridge/Singleton.h"
#include "sdk/bridge/ZenkoEnums.h"

namespace NeboZenkoSDK_Common {

// Holds constants only, so it needs no instance. The ids exceed 32 bits and have to stay in a
// 64-bit type on their whole way: LOGIN is 2^36 + 2^20 + 1 = 68720525313, and cutting it to 32
// bits would lose the area digits.
class ZenkoSDKApiConstant {
public:
    // The adapter's key for its common callback action on the JSON path.
    static constexpr std::uint64_t COMMON_EVENT = 1;
    // Answered locally by the Mainland adapter by registering the JSON init callbacks.
    static constexpr std::uint64_t INIT_CALLBACK = 3;

    // The function digits look decimal but are read in base 16: 00021 below is the number 33, not
    // 21. No id here uses a letter digit, so 00009 is followed by 00010, which is 16. Adding 1 to
    // an id in code therefore does not lead from 00009 to the next one.
    static constexpr std::uint64_t INIT_ON_AGREE_PRI_CALLBACK = 0x01'00'01'00004;
    static constexpr std::uint64_t INIT_ON_INIT_CALLBACK = 0x01'00'01'00021;
    static constexpr std::uint64_t INIT_ON_GET_CONFIG_CALLBACK = 0x01'00'01'00022;
    static constexpr std::uint64_t INIT_ON_AUTH_CALLBACK = 0x01'00'01'00017;
    static constexpr std::uint64_t INIT_ON_UPDATE_TOKEN_CALLBACK = 0x01'00'01'00018;
    static constexpr std::uint64_t INIT_ON_SWITCH_ACCOUNT_CALLBACK = 0x01'00'01'00019;
    static constexpr std::uint64_t INIT_ON_CHANGE_PASSWORD_LOGIN_CALLBACK = 0x01'00'01'00020;
    // Differs from LOGIN in the platform digits alone, by 0x10000000. The whole number is the key,
    // so comparing only module and function would mix the two up.
    static constexpr std::uint64_t INIT_ON_CHANGE_ENVIRONMENT = 0x01'01'01'00001;
    static constexpr std::uint64_t INIT_ON_BINDING_CALLBACK = 0x01'01'01'00002;
    static constexpr std::uint64_t INIT_ON_U8_RESULT_CALLBACK = 0x01'01'01'00003;
    // Has a row in the callback table, C_UserInfo, and none in the parameter or return table.
    static constexpr std::uint64_t LOGIN = 0x01'00'01'00001;
    static constexpr std::uint64_t LOGOUT = 0x01'00'01'00002;
    static constexpr std::uint64_t SWITCH_ACCOUNT = 0x01'00'01'00003;
    // This id and the next two have both a return type and a key rule: a bool under "isIdAuth", an
    // int32 under "noneKid" and an int32 under "readNameStatus".
    static constexpr std::uint64_t IS_ID_AUTH = 0x01'00'01'00011;
    static constexpr std::uint64_t GET_ID_AUTH = 0x01'00'01'00012;
    static constexpr std::uint64_t GET_REAL_NAME_STATUS = 0x01'00'01'00010;
    static constexpr std::uint64_t REGISTER = 0x01'00'01'00005;
    static constexpr std::uint64_t SHOW_USER_CENTER = 0x01'00'01'00006;
    static constexpr std::uint64_t AUTHENTICATION = 0x01'00'01'00007;
    static constexpr std::uint64_t VISITOR_UPGRADE = 0x01'00'01'00008;
    static constexpr std::uint64_t SHOW_CHANGE_ACCOUNT_PASSWORD = 0x01'00'01'00009;
    static constexpr std::uint64_t IS_VISITOR = 0x01'00'01'00013;
    static constexpr std::uint64_t PAY = 0x01'00'02'00001;
    static constexpr std::uint64_t SHOW_RED_PACKET_VIEW = 0x01'00'02'00002;
    static constexpr std::uint64_t EXIT_PROJECT = 0x01'01'09'00001;
    // Its parameter is a bare int32, not a record, so the key "environment" comes from the key
    // rules and not from a member name.
    static constexpr std::uint64_t SET_ENVIRONMENT = 0x01'00'09'00001;
    static constexpr std::uint64_t SET_RADID_AND_RSID = 0x01'00'09'00008;
    static constexpr std::uint64_t GET_SDK_PROPERTIES = 0x01'00'09'00021;
    static constexpr std::uint64_t OPEN_H5_URL = 0x01'00'09'00002;
    // This id and the next have a bool return type but no key rule, so GetReturnJsonKeyByEventId
    // answers none for them although a value is expected.
    static constexpr std::uint64_t IS_AGREEMENT_BTN_SHOW = 0x01'00'09'00025;
    static constexpr std::uint64_t IS_LOGOFF_BTN_SHOW = 0x01'00'09'00026;
    // The one id with rows in both the parameter and the return table. A single text rule would
    // give both the same key, so its rule is a map: entry 0 is "key", entry 1 is "value".
    static constexpr std::uint64_t GET_CONFIG_VALUE_FORKEY = 0x01'00'09'00006;
    static constexpr std::uint64_t OPEN_SCHEME_URL = 0x01'00'09'00003;
    static constexpr std::uint64_t OPEN_URL = 0x01'00'09'00005;
    static constexpr std::uint64_t GET_EXT_PARAMS = 0x01'00'09'00007;
    static constexpr std::uint64_t SHOW_PRIVACY_POLICY_VIEW = 0x01'00'01'00016;
    static constexpr std::uint64_t SHOW_REGULATORY_VIEW = 0x01'00'01'00015;
    static constexpr std::uint64_t UPLOAD_IMAGE = 0x01'00'09'00004;
    // The one id with both a parameter row and a renaming rule: the members of P_KVReportTrack go
    // out under other names than they have in C++.
    static constexpr std::uint64_t TRACK_START_EVENT = 0x01'00'03'00001;
    static constexpr std::uint64_t TRACK_USER_EVENT = 0x01'00'03'00002;
    // Carries platform digits 01 among neighbours with 00. Its function digits equal those of
    // TRACK_UPDATE_END, and only the platform keeps the two ids apart.
    static constexpr std::uint64_t TRACK_LOGIN_BEGIN = 0x01'01'03'00004;
    static constexpr std::uint64_t TRACK_UPDATE_BEGIN = 0x01'00'03'00003;
    static constexpr std::uint64_t TRACK_UPDATE_END = 0x01'00'03'00004;
    static constexpr std::uint64_t TRACK_UPDATE_ERROR = 0x01'00'03'00005;
    static constexpr std::uint64_t TRACK_USER_LOGIN = 0x01'00'03'00006;
    static constexpr std::uint64_t TRACK_USER_LOGIN_ERROR = 0x01'00'03'00007;
    static constexpr std::uint64_t TRACK_SELECT_SERVER = 0x01'00'03'00008;
    static constexpr std::uint64_t TRACK_CREATE_ROLE = 0x01'00'03'00009;
    static constexpr std::uint64_t TRACK_ROLE_LOGIN = 0x01'00'03'00010;
    static constexpr std::uint64_t TRACK_ROLE_LOGOUT = 0x01'00'03'00011;
    static constexpr std::uint64_t TRACK_ROLE_LOGIN_ERROR = 0x01'00'03'00012;
    static constexpr std::uint64_t TRACK_LEVEL_UP = 0x01'00'03'00013;
    // Takes P_KVReportPreset, while the neighbours from TRACK_USER_EVENT to TRACK_LEVEL_UP take
    // P_KVReport.
    static constexpr std::uint64_t TRACK_PRESET_EVENT = 0x01'00'03'00029;
    // The V2 ids are keys of their own. A table row for TRACK_START_EVENT says nothing about
    // TRACK_START_EVENT_V2, so each needs its own rows.
    static constexpr std::uint64_t TRACK_START_EVENT_V2 = 0x01'00'03'00030;
    static constexpr std::uint64_t TRACK_USER_EVENT_V2 = 0x01'00'03'00031;
    static constexpr std::uint64_t TRACK_THINKING_EVENT_V2 = 0x01'00'03'00032;
    static constexpr std::uint64_t HANDLE_THINKING_PROPERTIES_V2 = 0x01'00'03'00033;
    // The list is not sorted by number: 00014 stands after 00033. Under the prefix 01'00'03 the
    // digits 00001 to 00033 are all taken, so look through the whole group before choosing a new
    // one. Two constants with one value would share table rows and callbacks.
    static constexpr std::uint64_t REPORT_DATA_HELPER_TRACK = 0x01'00'03'00014;
    static constexpr std::uint64_t REGISTER_SUPER_PROPERTIES = 0x01'00'03'00015;
    static constexpr std::uint64_t CLEAR_SUPER_PROPERTIES = 0x01'00'03'00016;
    static constexpr std::uint64_t PROFILE_SET_ONCE = 0x01'00'03'00017;
    static constexpr std::uint64_t PROFILE_SET = 0x01'00'03'00018;
    static constexpr std::uint64_t PROFILE_SET_ONCE_BATCH = 0x01'00'03'00019;
    static constexpr std::uint64_t PROFILE_SET_BATCH = 0x01'00'03'00020;
    static constexpr std::uint64_t PROFILE_INCREMENT = 0x01'00'03'00021;
    static constexpr std::uint64_t THINKING_CREATE_ROLE = 0x01'00'03'00022;
    static constexpr std::uint64_t THINKING_ROLELOGIN = 0x01'00'03'00023;
    static constexpr std::uint64_t THINKING_LOGOUT = 0x01'00'03'00024;
    static constexpr std::uint64_t UPDATE_TOTAL_REVENUE = 0x01'00'03'00025;
    static constexpr std::uint64_t UPDATE_NAME = 0x01'00'03'00026;
    static constexpr std::uint64_t LEVEL_UP = 0x01'00'03'00027;
    static constexpr std::uint64_t VIP_LEVEL_UP = 0x01'00'03'00028;
    static constexpr std::uint64_t SHOW_FLOAT_BALL = 0x01'01'07'00001;
    static constexpr std::uint64_t HIDE_FLOAT_BALL = 0x01'01'07'00002;
    static constexpr std::uint64_t SHOW_COMPLIANCE_VIEW = 0x01'01'07'00003;
    static constexpr std::uint64_t SHOW_CHANNEL_PRIVACY_POLICY = 0x01'01'07'00004;
    static constexpr std::uint64_t OPEN_H5_GAMES = 0x01'01'07'00006;
    static constexpr std::uint64_t HIDE_H5_GAMES = 0x01'01'07'00007;
    static constexpr std::uint64_t SHOW_H5_GAMES = 0x01'01'07'00008;
    static constexpr std::uint64_t SHOW_UPDATE_APK_DIALOG = 0x01'01'07'00009;
    static constexpr std::uint64_t SHOW_SHARE_DIALOG = 0x01'01'07'00010;
    // Numbers in a group may have gaps; here 00007, 00019 and 00021 are not defined. An id without
    // table rows is still valid to use, and the look-ups answer none for it.
    static constexpr std::uint64_t IS_CHANNEL_SDK = 0x01'01'09'00002;
    static constexpr std::uint64_t SDK_VERSION = 0x01'01'09'00003;
    static constexpr std::uint64_t SHOULD_SHOW_PRIVACY_POLICY = 0x01'01'09'00004;
    static constexpr std::uint64_t SHOULD_SHOW_CHANNEL_PRIVACY_POLICY = 0x01'01'09'00005;
    static constexpr std::uint64_t SET_PRIVACY_STATE = 0x01'01'09'00006;
    static constexpr std::uint64_t IS_SIMULATOR = 0x01'01'09'00008;
    static constexpr std::uint64_t IS_FORBID_LOGIN = 0x01'01'09'00009;
    static constexpr std::uint64_t IS_FORBID_REGISTER = 0x01'01'09'00010;
    static constexpr std::uint64_t HAS_PERMISSION = 0x01'01'09'00011;
    static constexpr std::uint64_t HAS_REFUSAL_PERMISSION = 0x01'01'09'00012;
    static constexpr std::uint64_t REQUEST_PERMISSIONS = 0x01'01'09'00013;
    static constexpr std::uint64_t REQUEST_SDCARD_PERMISSION_IF_NEED = 0x01'01'09'00014;
    static constexpr std::uint64_t REQUEST_RECORD_PERMISSION_IF_NEED = 0x01'01'09'00015;
    static constexpr std::uint64_t REQUEST_READ_PHONE_STATE_PERMISSION_IF_NEED = 0x01'01'09'00016;
    static constexpr std::uint64_t REQUEST_CAMERA_PERMISSION_IF_NEED = 0x01'01'09'00017;
    static constexpr std::uint64_t REQUEST_NOTIFICATION_IF_NEED = 0x01'01'09'00018;
    static constexpr std::uint64_t GET_COMPANY_NAME = 0x01'01'09'00020;
    static constexpr std::uint64_t GET_ANDROID_ID = 0x01'01'09'00022;
    static constexpr std::uint64_t GET_MODEL = 0x01'01'09'00023;
    static constexpr std::uint64_t H5_GAME_TRIGGER_EVENT = 0x01'01'09'00024;
    static constexpr std::uint64_t THINKING_GET_VISITOR_ID = 0x01'01'03'00001;
    static constexpr std::uint64_t THINKING_GET_ACCOUNT_ID = 0x01'01'03'00002;
    static constexpr std::uint64_t THINKING_GET_PROPERTIES = 0x01'01'03'00003;
    static constexpr std::uint64_t SET_CLICK_CALLBACK = 0x01'01'03'00005;
    static constexpr std::uint64_t AD_CLICK = 0x01'01'03'00006;

    // Declared here and defined below, outside the class, because its base Singleton takes the
    // nested name as an argument and so needs it to exist first.
    class Structs;
};

// The API tables and records; built once, on first access, and kept for the process.
class ZenkoSDKApiConstant::Structs : public Singleton<ZenkoSDKApiConstant::Structs> {
public:
    using Json = JsonAOT::Json;
    using AnyMap = JsonAOT::AnyMap;
    using TypeDesc = JsonAOT::JsonTypeDesc;

    // ---- records ----

    struct P_RadIdRsId {
        // The same two keys come back in R_SdkConfig. Renaming a member on one side alone would
        // make the two records disagree on the key.
        std::string radid;
        std::string rsid;
        ZENKO_JSON_RECORD(P_RadIdRsId, ZENKO_JSON_FIELD(radid), ZENKO_JSON_FIELD(rsid))
    };

    struct P_PrivacyView {
        // The key rule of SHOW_PRIVACY_POLICY_VIEW spells this same key for a bare int32, which is
        // the type in that id's parameter row. A change of the name has to be made in both places.
        std::int32_t privacyTypeEnum = 0;
        ZENKO_JSON_RECORD(P_PrivacyView, ZENKO_JSON_FIELD(privacyTypeEnum))
    };

    // The value of LOGIN and, by the id table, of the password-change event. The numbers and flags
    // that are not optional have initializers, so a fresh record holds zeros and false rather than
    // undefined values.
    struct C_UserInfo {
        std::int32_t result = 0;
        std::string message;
        bool visitor = false;
        bool isBindMobile = false;
        bool isPassword = false;
        // A bool here, while the return table gives int32 for GET_REAL_NAME_STATUS under the same
        // key. Code that shares a reader between the two has to allow for both types.
        bool readNameStatus = false;
        std::int32_t noneKid = 0;
        std::string userName;
        std::string session;
        std::string userId;
        std::string openInfo;
        std::string extra;
        bool isNewUser = false;
        // Optional, as are the next two, so that a value not given can be told from a given 0.
        // Test for presence before reading.
        std::optional<std::int32_t> idAuth;
        std::optional<std::int32_t> isAgree;
        std::optional<std::int32_t> age;
        std::string realName;
        std::string mobile;
        bool isChannel = false;
        bool idCardLockedStatus = false;
        // Spelled with a small c, unlike idCardLockedStatus above. The spelling is the JSON key,
        // so making the two alike would change the wire format.
        std::string idcardLockedMsg;
        std::int32_t exp = 0;
        // C++ offers no way to list members by itself, so the record knows just the fields named
        // here. A member added above needs an entry in this list too, or it takes no part in the
        // conversion.
        ZENKO_JSON_RECORD(C_UserInfo, ZENKO_JSON_FIELD(result), ZENKO_JSON_FIELD(message),
                          ZENKO_JSON_FIELD(visitor), ZENKO_JSON_FIELD(isBindMobile),
                          ZENKO_JSON_FIELD(isPassword), ZENKO_JSON_FIELD(readNameStatus),
                          ZENKO_JSON_FIELD(noneKid), ZENKO_JSON_FIELD(userName),
                          ZENKO_JSON_FIELD(session), ZENKO_JSON_FIELD(userId),
                          ZENKO_JSON_FIELD(openInfo), ZENKO_JSON_FIELD(extra),
                          ZENKO_JSON_FIELD(isNewUser), ZENKO_JSON_FIELD(idAuth),
                          ZENKO_JSON_FIELD(isAgree), ZENKO_JSON_FIELD(age),
                          ZENKO_JSON_FIELD(realName), ZENKO_JSON_FIELD(mobile),
                          ZENKO_JSON_FIELD(isChannel), ZENKO_JSON_FIELD(idCardLockedStatus),
                          ZENKO_JSON_FIELD(idcardLockedMsg), ZENKO_JSON_FIELD(exp))
    };

    // Unlike in C_UserInfo, both numbers are plain, so an absent value and a 0 cannot be told
    // apart after reading.
    struct C_AuthCallback {
        std::int32_t idAuth = 0;
        std::int32_t age = 0;
        ZENKO_JSON_RECORD(C_AuthCallback, ZENKO_JSON_FIELD(idAuth), ZENKO_JSON_FIELD(age))
    };

    struct C_U8OnResult {
        // A fresh record already holds 0, so 0 by itself does not show that a result was received.
        std::int32_t code = 0;
        std::string msg;
        ZENKO_JSON_RECORD(C_U8OnResult, ZENKO_JSON_FIELD(code), ZENKO_JSON_FIELD(msg))
    };

    // One instance is shared by the ten JSON init callbacks. Each event overwrites both members
    // before the record is turned into JSON and read back as the game's type, so the game gets its
    // own object and the shared one keeps just the latest event.
    struct C_InitCallback {
        // Tells how to read parameter: look the value up in callbackParamType(). For
        // onAuthCallback that gives C_AuthCallback. The initial value is a real callback type, not
        // a mark for "unset".
        ECallbackType callbackType = ECallbackType::onAgreePriCallback;
        // Untyped because its shape changes with callbackType: a bool for onAgreePriCallback, a
        // text for onUpdateTokenCallback, an object for onAuthCallback.
        Json parameter;
        ZENKO_JSON_RECORD(C_InitCallback, ZENKO_JSON_FIELD(callbackType),
                          ZENKO_JSON_FIELD(parameter))
    };

    // Each member is text, the switches and the version code included. A member such as
    // isSingleGame has to be compared as text; testing it for being non-empty would take the text
    // "false" as set.
    struct R_SdkConfig {
        std::string appId;
        std::string pid;
        std::string appKey;
        std::string isSingleGame;
        std::string isGetOrder;
        std::string authURL;
        std::string orderURL;
        std::string analyticsURL;
        std::string payCompleteURL;
        std::string payCheckURL;
        std::string u8ServerURL;
        std::string isUseU8Analytics;
        std::string isSdkShowSplash;
        std::string sdkVersionCode;
        std::string sdkVersionName;
        std::string sdkEnvironment;
        std::string sdkUuid;
        std::string sdkOaid;
        std::string radid;
        std::string rsid;
        std::string sdkHostUrl;
        ZENKO_JSON_RECORD(R_SdkConfig, ZENKO_JSON_FIELD(appId), ZENKO_JSON_FIELD(pid),
                          ZENKO_JSON_FIELD(appKey), ZENKO_JSON_FIELD(isSingleGame),
                          ZENKO_JSON_FIELD(isGetOrder), ZENKO_JSON_FIELD(authURL),
                          ZENKO_JSON_FIELD(orderURL), ZENKO_JSON_FIELD(analyticsURL),
                          ZENKO_JSON_FIELD(payCompleteURL), ZENKO_JSON_FIELD(payCheckURL),
                          ZENKO_JSON_FIELD(u8ServerURL), ZENKO_JSON_FIELD(isUseU8Analytics),
                          ZENKO_JSON_FIELD(isSdkShowSplash), ZENKO_JSON_FIELD(sdkVersionCode),
                          ZENKO_JSON_FIELD(sdkVersionName), ZENKO_JSON_FIELD(sdkEnvironment),
                          ZENKO_JSON_FIELD(sdkUuid), ZENKO_JSON_FIELD(sdkOaid),
                          ZENKO_JSON_FIELD(radid), ZENKO_JSON_FIELD(rsid),
                          ZENKO_JSON_FIELD(sdkHostUrl))
    };

    // The parameter of PAY, which has no key rule, so the member names are the keys as they stand.
    struct P_PayRequest {
        // An amount in text form, so it is passed on exactly as written, without rounding. The
        // record states no unit or currency; currencyType is a separate member.
        std::string money;
        std::string userId;
        std::string orderNo;
        std::string roleId;
        // Text here but an int32 in P_KVReportBase and P_KVReportPreset, so moving a server id
        // between a payment and a report needs a conversion that can fail.
        std::string serverId;
        std::string productId;
        std::string productType;
        std::string orderItem;
        std::string orderSign;
        std::string actorId;
        std::string developerPayload;
        std::string currencyType;
        // The one 64-bit number in this record; the other counts and amounts that are numbers are
        // 32-bit.
        std::int64_t couponID = 0;
        std::int32_t deductionAmount = 0;
        std::string notifyUrl;
        std::string productName;
        std::string productDesc;
        std::int32_t ratio = 0;
        std::int32_t buyNum = 0;
        std::int32_t coinNum = 0;
        std::string serverName;
        std::string roleName;
        std::int32_t roleLevel = 0;
        // A separate key from notifyUrl above. Filling one does not fill the other.
        std::string payNotifyUrl;
        std::string vip;
        std::string extension;
        std::string channelOrderID;
        ZENKO_JSON_RECORD(P_PayRequest, ZENKO_JSON_FIELD(money), ZENKO_JSON_FIELD(userId),
                          ZENKO_JSON_FIELD(orderNo), ZENKO_JSON_FIELD(roleId),
                          ZENKO_JSON_FIELD(serverId), ZENKO_JSON_FIELD(productId),
                          ZENKO_JSON_FIELD(productType), ZENKO_JSON_FIELD(orderItem),
                          ZENKO_JSON_FIELD(orderSign), ZENKO_JSON_FIELD(actorId),
                          ZENKO_JSON_FIELD(developerPayload), ZENKO_JSON_FIELD(currencyType),
                          ZENKO_JSON_FIELD(couponID), ZENKO_JSON_FIELD(deductionAmount),
                          ZENKO_JSON_FIELD(notifyUrl), ZENKO_JSON_FIELD(productName),
                          ZENKO_JSON_FIELD(productDesc), ZENKO_JSON_FIELD(ratio),
                          ZENKO_JSON_FIELD(buyNum), ZENKO_JSON_FIELD(coinNum),
                          ZENKO_JSON_FIELD(serverName), ZENKO_JSON_FIELD(roleName),
                          ZENKO_JSON_FIELD(roleLevel), ZENKO_JSON_FIELD(payNotifyUrl),
                          ZENKO_JSON_FIELD(vip), ZENKO_JSON_FIELD(extension),
                          ZENKO_JSON_FIELD(channelOrderID))
    };

    // The parameter of OPEN_H5_URL. Only the url has no useful default: the record starts as not
    // full screen with direction 0.
    struct P_H5Website {
        std::string url;
        bool isFullScreen = false;
        std::int32_t direction = 0;
        ZENKO_JSON_RECORD(P_H5Website, ZENKO_JSON_FIELD(url), ZENKO_JSON_FIELD(isFullScreen),
                          ZENKO_JSON_FIELD(direction))
    };

    // These three names are also the left-hand sides of the renaming rule for TRACK_START_EVENT:
    // evt becomes "event", param "reportParams" and paramExtra "extra". Rename a member and the
    // rule no longer finds it, so GetCaptableKeyForParameter answers an empty text.
    struct P_KVReportTrack {
        std::string evt;
        AnyMap param;
        AnyMap paramExtra;
        ZENKO_JSON_RECORD(P_KVReportTrack, ZENKO_JSON_FIELD(evt), ZENKO_JSON_FIELD(param),
                          ZENKO_JSON_FIELD(paramExtra))
    };

    // roleCreateTime and roleLevelTime are 32-bit here and 64-bit in P_KVReportBase.
    struct P_KVReportPreset {
        std::string action;
        std::string userId;
        std::int32_t serverId = 0;
        std::string serverName;
        std::int32_t totalRevenue = 0;
        // The largest value is 2147483647. A time in milliseconds since 1970 is far above that and
        // does not fit, so check the range before copying from the 64-bit members of
        // P_KVReportBase.
        std::int32_t roleCreateTime = 0;
        std::int32_t roleLevelTime = 0;
        std::string roleId;
        std::string gameUserId;
        std::string roleName;
        std::int32_t roleLevel = 0;
        std::int32_t vipLevel = 0;
        AnyMap extraMaps;
        ZENKO_JSON_RECORD(P_KVReportPreset, ZENKO_JSON_FIELD(action), ZENKO_JSON_FIELD(userId),
                          ZENKO_JSON_FIELD(serverId), ZENKO_JSON_FIELD(serverName),
                          ZENKO_JSON_FIELD(totalRevenue), ZENKO_JSON_FIELD(roleCreateTime),
                          ZENKO_JSON_FIELD(roleLevelTime), ZENKO_JSON_FIELD(roleId),
                          ZENKO_JSON_FIELD(gameUserId), ZENKO_JSON_FIELD(roleName),
                          ZENKO_JSON_FIELD(roleLevel), ZENKO_JSON_FIELD(vipLevel),
                          ZENKO_JSON_FIELD(extraMaps))
    };

    // Shaped like P_KVReportTrack, but the maps have other keys, paramsMaps and extraMaps, so the
    // JSON of one does not read as the other.
    struct P_ThinkingReport {
        std::string evt;
        AnyMap paramsMaps;
        AnyMap extraMaps;
        ZENKO_JSON_RECORD(P_ThinkingReport, ZENKO_JSON_FIELD(evt), ZENKO_JSON_FIELD(paramsMaps),
                          ZENKO_JSON_FIELD(extraMaps))
    };

    struct R_ThinkingProperties {
        std::string type;
        // Text, not an AnyMap: if it carries JSON, the reader has to parse it in a second step.
        std::string properties;
        ZENKO_JSON_RECORD(R_ThinkingProperties, ZENKO_JSON_FIELD(type),
                          ZENKO_JSON_FIELD(properties))
    };

    // The members that P_KVReport takes over. A change here changes the JSON of each track event
    // whose parameter row is P_KVReport.
    struct P_KVReportBase {
        std::string userId;
        std::int32_t serverId = 0;
        std::string serverName;
        std::int32_t totalRevenue = 0;
        std::int64_t roleCreateTime = 0;
        std::int64_t roleLevelTime = 0;
        std::string roleId;
        std::string gameUserId;
        std::string roleName;
        std::int32_t roleLevel = 0;
        std::int32_t vipLevel = 0;
        // Text, while totalRevenue above is an int32, so the two cannot be added or compared
        // without parsing this one.
        std::string amount;
        std::string orderNo;
        std::string payCurrencyType;
        std::string action;
        ZENKO_JSON_RECORD(P_KVReportBase, ZENKO_JSON_FIELD(userId), ZENKO_JSON_FIELD(serverId),
                          ZENKO_JSON_FIELD(serverName), ZENKO_JSON_FIELD(totalRevenue),
                          ZENKO_JSON_FIELD(roleCreateTime), ZENKO_JSON_FIELD(roleLevelTime),
                          ZENKO_JSON_FIELD(roleId), ZENKO_JSON_FIELD(gameUserId),
                          ZENKO_JSON_FIELD(roleName), ZENKO_JSON_FIELD(roleLevel),
                          ZENKO_JSON_FIELD(vipLevel), ZENKO_JSON_FIELD(amount),
                          ZENKO_JSON_FIELD(orderNo), ZENKO_JSON_FIELD(payCurrencyType),
                          ZENKO_JSON_FIELD(action))
    };

    // One wide record serves many track events. A caller fills what its event needs, and the rest
    // stay at empty text, 0 or false.
    struct P_KVReport : P_KVReportBase {
        std::string thirdsdkName;
        std::string msg;
        std::string thirdAppId;
        std::string thirdAppName;
        std::string thirdAppSecret;
        std::string userUniqueId;
        // Written with a capital L, while gameOnlineTime has a small one. Both spellings are JSON
        // keys and have to stay.
        std::int64_t appOnLineTime = 0;
        std::int64_t gameOnlineTime = 0;
        std::string thirdAppPayNum;
        std::string thirdAppRandomPayNum;
        bool thirdAppLoginSuccess = false;
        bool thirdAppRegisterSuccess = false;
        std::int32_t thirdAppLevel = 0;
        std::string thirdAppRoleName;
        std::string loginId;
        // Names the base record and then just the members added here. A new base member belongs in
        // the list of P_KVReportBase, not in this one.
        ZENKO_JSON_RECORD_DERIVED(P_KVReport, P_KVReportBase, ZENKO_JSON_FIELD(thirdsdkName),
                                  ZENKO_JSON_FIELD(msg), ZENKO_JSON_FIELD(thirdAppId),
                                  ZENKO_JSON_FIELD(thirdAppName), ZENKO_JSON_FIELD(thirdAppSecret),
                                  ZENKO_JSON_FIELD(userUniqueId), ZENKO_JSON_FIELD(appOnLineTime),
                                  ZENKO_JSON_FIELD(gameOnlineTime),
                                  ZENKO_JSON_FIELD(thirdAppPayNum),
                                  ZENKO_JSON_FIELD(thirdAppRandomPayNum),
                                  ZENKO_JSON_FIELD(thirdAppLoginSuccess),
                                  ZENKO_JSON_FIELD(thirdAppRegisterSuccess),
                                  ZENKO_JSON_FIELD(thirdAppLevel),
                                  ZENKO_JSON_FIELD(thirdAppRoleName), ZENKO_JSON_FIELD(loginId))
    };

    // ---- tables ----

    // JSON id to a type, in insertion order.
    using TypeTable = nlohmann::ordered_map<std::uint64_t, TypeDesc>;
    using TextMap = nlohmann::ordered_map<std::string, std::string>;
    // A key rule: one key for the whole parameter, or a map from small integers to keys or to
    // renamings of the parameter's own keys.
    using KeyRuleEntry = std::variant<std::string, TextMap>;
    using KeyRuleMap = nlohmann::ordered_map<int, KeyRuleEntry>;
    using KeyRule = std::variant<std::string, KeyRuleMap>;
    using KeyRuleTable = nlohmann::ordered_map<std::uint64_t, KeyRule>;
    // The value type of each init callback; none for those that carry no typed value.
    using CallbackTypeTable = nlohmann::ordered_map<ECallbackType, std::optional<TypeDesc>>;

    // Fills the five tables. They do not read one another, so the order in which they are filled
    // has no effect.
    Structs();

    // Gives a reference into the shared object, not a copy. After the setter below has run,
    // references and iterators to single rows taken earlier are no longer valid.
    const TypeTable& ApiStructDictPara() const { return m_ApiStructDictPara; }
    // Replaces the whole table and does not merge: rows missing from the argument are gone for the
    // rest of the process. To add a row, copy the current table, insert into the copy and pass
    // that in. The other setters work the same way.
    void SetApiStructDictPara(TypeTable table) { m_ApiStructDictPara = std::move(table); }
    const TypeTable& ApiStructDictCallback() const { return m_ApiStructDictCallback; }
    void SetApiStructDictCallback(TypeTable table) { m_ApiStructDictCallback = std::move(table); }
    const TypeTable& ApiStructDictReturn() const { return m_ApiStructDictReturn; }
    void SetApiStructDictReturn(TypeTable table) { m_ApiStructDictReturn = std::move(table); }
    const KeyRuleTable& ParameterKeyPairs() const { return m_ParameterKeyPairs; }
    // The same table serves parameter and return keys, so a replacement has to keep the rows of
    // both.
    void SetParameterKeyPairs(KeyRuleTable table) { m_ParameterKeyPairs = std::move(table); }
    const CallbackTypeTable& callbackParamType() const { return m_callbackParamType; }
    void SetcallbackParamType(CallbackTypeTable table) { m_callbackParamType = std::move(table); }

    // The type of the call's synchronous return value, or none.
    std::optional<TypeDesc> GetReturnValueTypeByEventId(std::uint64_t id) const;
    // The key under which the call's parameter (or its key `original`) goes: none for ids
    // without a parameter type or a key rule; a one-key rule whatever `original` is; for a
    // renaming rule the new name of `original`, or "" when the rule does not rename it.
    std::optional<std::string> GetCaptableKeyForParameter(std::uint64_t id,
                                                          std::string_view original) const;
    // The JSON key of the call's return value: a one-key rule, or entry 1 of a map rule.
    std::optional<std::string> GetReturnJsonKeyByEventId(std::uint64_t id) const;

    // Kept for callers that offer extra tables; they add and change nothing.
    void AttachParameterKeyPairs(const KeyRuleTable& pairs) const;
    // Being const, this and the next two could not write the tables; a caller that wants a change
    // to last has to use the setters.
    void AttachApiStructDictReturnTypes(const TypeTable& returntype) const;
    void AttachApiStructDictCallbackTypes(const TypeTable& callbacktypes) const;
    void AttachApiStructDictPara(const TypeTable& parametertypes) const;

private:
    // Look-ups scan an ordered_map row by row, which suits tables of this size but not a large
    // one.
    TypeTable m_ApiStructDictPara;
    TypeTable m_ApiStructDictCallback;
    TypeTable m_ApiStructDictReturn;
    // Holds rules for parameters, callback values and return values alike, so a row here does not
    // show that the id takes a parameter.
    KeyRuleTable m_ParameterKeyPairs;
    // A missing row and a row holding none are different: the second marks a known callback whose
    // value has no fixed type.
    CallbackTypeTable m_callbackParamType;
};

}  // namespace NeboZenkoSDK_Common
