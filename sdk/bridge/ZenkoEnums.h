/*
 * Declares the bridge's enumerations and, for those built from a list, the tables that EnumText
 * and EnumParse search. A member's spelling here is therefore also the text that gets printed and
 * parsed, so renaming one changes both. Numbers may have gaps or start above 0, and a number in a
 * gap prints as its decimal text. ETrackAction takes its numbers from position, so inserting a
 * member renumbers those after it. ZenkoLogFormUtil.cpp spells out onUpdateTokenCallback and its
 * number 4 to mask the new token, and must change together with ECallbackType.
 */
#pragma once
// The set-up values and enumerations of the bridge's programming interface.

#include "sdk/bridge/ZenkoEnum.h"

namespace NeboZenkoSDK_Common {

// One list per enumeration, read as a table.
// clang-format off

#define ZENKO_EAREA_(X) \
    X(Global, 0) X(Mainland, 1) X(Overseas, 2)
// The list macro is passed by name, without arguments, so that ZENKO_ENUM can expand it twice:
// once to Global = 0, Mainland = 1, Overseas = 2, and once to pairs such as {EArea::Global,
// "Global"}. EnumText then turns 2 into "Overseas", while 7 matches no pair and becomes "7".
// EnumParse reads both "Mainland" and "1" as Mainland, but gives none for "mainland", because
// names compare exactly. If two members shared a number, the first in the list would supply the
// name.
ZENKO_ENUM(EArea, int, ZENKO_EAREA_)

#define ZENKO_EPLATFORM_(X) \
    X(Common, 0) X(Android, 1) X(iOS, 2) X(Windows, 3) X(OpenHarmony, 4) X(WxMiniGame, 5)
ZENKO_ENUM(EPlatform, int, ZENKO_EPLATFORM_)

#define ZENKO_ETRANSFERTYPE_(X) \
    X(Json, 0) X(Protobuf, 1)
ZENKO_ENUM(ETransferType, int, ZENKO_ETRANSFERTYPE_)

// The caller-facing levels; ZenkoSDKToolKit maps them onto LogLevel.
#define ZENKO_ELOGLEVEL_(X) \
    X(Debug, 0) X(Info, 1) X(Warning, 2) X(Error, 3) X(Fatal, 4)
ZENKO_ENUM(ELogLevel, int, ZENKO_ELOGLEVEL_)

// The levels of ZenkoLogger; their names are the level names of a log line.
#define ZENKO_LOGLEVEL_(X) \
    X(DEBUG, 0) X(INFO, 1) X(WARN, 2) X(ERROR, 3)
ZENKO_ENUM(LogLevel, int, ZENKO_LOGLEVEL_)

#define ZENKO_EMODULE_(X) \
    X(Common, 0) X(User, 1) X(Pay, 2) X(Report, 3) X(Adv, 4) X(Sharing, 5) X(Push, 6) X(UI, 7)   \
    X(Trading, 8) X(External, 9)
ZENKO_ENUM(EModule, int, ZENKO_EMODULE_)

#define ZENKO_EPRIVACYTYPE_(X) \
    X(PRIVACY_POLICY, 1) X(USER_POLICY, 2) X(CHILD_POLICY, 3) X(PERSONAL_INFO_LIST, 4)           \
    X(THIRD_PLATFORM_PERSONAL_INFO_LIST, 5)
ZENKO_ENUM(EPrivacyType, int, ZENKO_EPRIVACYTYPE_)

#define ZENKO_EREGULATORYTYPE_(X) \
    X(SHOW_SDK_LOGOFF_VIEW, 1) X(HIDE_SDK_LOGOFF_VIEW, 2) X(SHOW_SDK_AGREEMENT_VIEW, 3)          \
    X(HIDE_SDK_AGREEMENT_VIEW, 4)
ZENKO_ENUM(ERegulatoryType, int, ZENKO_EREGULATORYTYPE_)

#define ZENKO_ENETWORKENVIRONMENT_(X) \
    X(ENV_PRO, 0) X(ENV_REVIEW, 3) X(ENV_DEBUG, 4)
ZENKO_ENUM(ENetworkEnvironment, int, ZENKO_ENETWORKENVIRONMENT_)

// What an init callback of the JSON path reports.
#define ZENKO_ECALLBACKTYPE_(X) \
    X(onAgreePriCallback, 0) X(onInit, 1) X(onGetConfigCallback, 2) X(onAuthCallback, 3)         \
    X(onUpdateTokenCallback, 4) X(onSwitchAccountCallback, 5) X(onChangPasswordLoginCallback, 6) \
    X(onChangeEnvironment, 7) X(onBindingCallback, 8) X(onResult, 9)
ZENKO_ENUM(ECallbackType, int, ZENKO_ECALLBACKTYPE_)

// Tracking action names, numbered from 0 in this order.
#define ZENKO_ETRACKACTION_(X) \
    X(updateBegin) X(updateEnd) X(updateError) X(openSdk) X(openSdkError) X(adCheck) X(onCreate) \
    X(onStart) X(onChangeUuid) X(onResume) X(onPause) X(sdkLogin) X(sdkLoginError)               \
    X(simulatorLoginError) X(userLogin) X(userLoginError) X(selectServer) X(selectServerWarning) \
    X(create) X(login) X(logout) X(loginError) X(upgrade) X(payBegin) X(payEnd) X(payCancel)     \
    X(payError) X(exit) X(payOrderOk) X(payOrderStart) X(payOrderError) X(payCodeShow)           \
    X(payCodeClose) X(sdkRegister) X(onlineTime) X(privacyAgree) X(privacyNotAgree)              \
    X(realNameBegin) X(loginBegin) X(zenkoads_send_userinfo) X(zenkoads_receive_userinfo)        \
    X(zenkoads_session_login) X(zenkoads_bind_service_suc) X(thirdExtInfo) X(zenko_thirdsdk_)    \
    X(zenko_thirdsdk_baidu) X(zenko_thirdsdk_kuaishou) X(zenko_thirdsdk_gdt)                     \
    X(zenko_thirdsdk_toutiao) X(zenko_thirdsdk_uc) X(thirdsdkName) X(thirdAppId) X(thirdAppName) \
    X(thirdAppSecret) X(msg) X(userUniqueId) X(thirdsdkPayNum) X(thirdAppRandomPayNum)           \
    X(thirdsdkLoginSuccess) X(thirdsdkRegisterSuccess) X(thirdsdkLevel) X(thirdsdkRoleName)      \
    X(zenko_thirdsdk_register) X(zenko_thirdsdk_login) X(zenko_thirdsdk_create_role)             \
    X(zenko_thirdsdk_level_up) X(zenko_thirdsdk_purchase) X(zenko_thirdsdk_purchase_split)       \
    X(zenko_thirdsdk_user_uniqueid) X(zenko_thirdsdk_init_failed) X(zenko_thirdsdk_init_suc)     \
    X(APPID) X(OS) X(MOD) X(VER) X(ServerID) X(ActorID) X(ActorName) X(ActorLevel) X(User)       \
    X(PID) X(MAC) X(UUID) X(OLD_UUID) X(RADID) X(RSID) X(LoginTime) X(StartTime) X(Location)     \
    X(ConnType) X(oaid) X(imei1) X(android_id) X(httpError) X(errorMsg) X(errorCode) X(urlStr)   \
    X(appletLogin) X(offline) X(zenko_thinking_init_failed) X(zenko_thinking_init_suc)           \
    X(thinking_init_suc) X(getConfigSuc) X(configDecryptError) X(getConfigError) X(reportError)  \
    X(initThinkingData) X(h5Open) X(h5LoadingFail) X(userAction) X(TypeName) X(SdkDataLog)       \
    X(sdkdata) X(localAtion) X(requestInfo) X(eventType) X(registerLoginError)                   \
    X(realnameAuthenError) X(developerConfigSuc) X(developerConfigError) X(hotfix)               \
    X(zenkoSdkInit) X(init_uitl) X(init_config) X(init_third) X(init_ad) X(init_zenko)           \
    X(vipLevelUp) X(updateName) X(updateTotalRevenue)
ZENKO_ENUM_SEQ(ETrackAction, int, ZENKO_ETRACKACTION_)

// clang-format on

// The transmission types of the transfer records; numbered the other way round from
// ETransferType, and used by nothing in the bridge.
class TransModule {
public:
    // Has no name table, so EnumText prints 0 rather than Protobuf, and EnumParse accepts "1" but
    // not "JsonString". ZENKO_ENUM would not help inside a class: EnumEntries would become a
    // member function, which the unqualified call in NamedEnum does not find. Convert to or from
    // ETransferType by member, not by number, since 1 means Protobuf there and JsonString here.
    enum class ETransmissionType { Protobuf = 0, JsonString = 1 };
};

}  // namespace NeboZenkoSDK_Common
