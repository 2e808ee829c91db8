#pragma once
// The Mainland and the common adapter, and the JSON path's init callbacks.
//
// ZenkoSDKAdapterMainland sets itself to area Mainland at Init and offers the init-callback
// registration of an IZenkoInitCallback (eleven events) and two hooks that let a call finish
// without being sent: the protobuf one answers none for every event, the JSON one registers the
// JSON init callbacks for the JSON event id INIT_CALLBACK (3). ZenkoSDKAdapterCommon runs the
// set-up's procedure and init-callback steps at Init with its own area and platform.
//
// The JSON init callbacks: ten JSON callback objects, one per init event (privacy agreed, init,
// get config, authentication, token update, account switch, password-change login, environment
// change, binding, U8 result), share one C_InitCallback record. Each writes its event's
// ECallbackType and the value it receives into the record and hands the record, read back as the
// game callback's type C, to the game callback.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "sdk/bridge/JsonUtils.h"
#include "sdk/bridge/ZenkoCallbackBasic.h"
#include "sdk/bridge/ZenkoSDKAdapterBase.h"
#include "sdk/bridge/ZenkoSDKApiConstant.h"

namespace NeboZenkoSDK_Common {

class ZenkoSDKAdapterMainland : public ZenkoSDKAdapterBase {
public:
    // A protobuf call that finishes here: never (none for every event).
    static CallApiResult AdditionalWorks(EventCode eventid, const PbMessage* data,
                                         const PBCallback& callback);

    // A JSON call that finishes here: INIT_CALLBACK registers the JSON init callbacks for
    // `callback` and answers 0; every other id answers none.
    template <class T, class C>
    static JsonAOT::Json AdditionalWorks(std::uint64_t eventid, const T& data,
                                         std::shared_ptr<IZenkoSDKCallback<C>> callback) {
        (void)data;
        if (eventid == ZenkoSDKApiConstant::INIT_CALLBACK) return _InitCallback<C>(callback);
        return {};
    }

    // Registers the eleven init callbacks of `callback` (login to U8 result); none is refused
    // with an error line.
    static void LoadInitCallback(std::shared_ptr<IZenkoInitCallback> callback);

protected:
    void Init() override;
    void InitFunctionMap() override;

private:
    using Structs = ZenkoSDKApiConstant::Structs;

    template <class C>
    static JsonAOT::Json _InitCallback(std::shared_ptr<IZenkoSDKCallback<C>> callback);

    // Hands `para`, read back as a C, to `callback`; a record that does not read as one is
    // logged and not handed over.
    template <class C>
    static void _DoInitDetail(IZenkoSDKCallback<C>& callback, const Structs::C_InitCallback& para) {
        std::optional<C> value =
            JsonAOT::JsonUtils::JsonToObject<C>(JsonAOT::JsonUtils::ObjectToJson(para));
        if (!value) {
            ZenkoSDKToolKit::ZenkoLog(
                "error to change type:the record does not read as " + ZenkoTypeName<C>(),
                ELogLevel::Debug);
            return;
        }
        callback.onCommonResult(*value);
    }

    // One JSON init callback of value type V that reports `type` into the shared record.
    template <class V, class C>
    static JsonCallback InitDetailCallback(ECallbackType type,
                                           std::shared_ptr<Structs::C_InitCallback> record,
                                           std::shared_ptr<IZenkoSDKCallback<C>> callback) {
        return std::make_shared<ZenkoCallbackBasic<V>>([type, record, callback](const V& value) {
            record->callbackType = type;
            record->parameter = JsonAOT::detail::ToJson(value);
            _DoInitDetail<C>(*callback, *record);
        });
    }
};

template <class C>
JsonAOT::Json ZenkoSDKAdapterMainland::_InitCallback(
    std::shared_ptr<IZenkoSDKCallback<C>> callback) {
    using K = ZenkoSDKApiConstant;
    using E = ECallbackType;
    using Json = JsonAOT::Json;
    ZenkoSDKToolKit::ZenkoLog("执行额外事件：初始化回调", ELogLevel::Debug);
    ZenkoSDKToolKit::ZenkoLog("初始化回调类型强制变更为C_InitCallback", ELogLevel::Debug);
    auto record = std::make_shared<Structs::C_InitCallback>();

    struct Entry {
        std::uint64_t eventId;
        std::int64_t callbackId;
    };
    ZenkoSDKCallbackPool& pool = ZenkoSDKCallbackPool::instance();
    auto add = [&](auto typeTag, std::uint64_t eventId, JsonCallback object) {
        using T = typename decltype(typeTag)::type;
        return Entry{eventId, pool.AddCallback<T>(std::move(object))};
    };
    const Entry entries[] = {
        add(std::type_identity<bool>{}, K::INIT_ON_AGREE_PRI_CALLBACK,
            InitDetailCallback<bool>(E::onAgreePriCallback, record, callback)),
        add(std::type_identity<Json>{}, K::INIT_ON_INIT_CALLBACK,
            InitDetailCallback<Json>(E::onInit, record, callback)),
        add(std::type_identity<bool>{}, K::INIT_ON_GET_CONFIG_CALLBACK,
            InitDetailCallback<bool>(E::onGetConfigCallback, record, callback)),
        add(std::type_identity<Structs::C_AuthCallback>{}, K::INIT_ON_AUTH_CALLBACK,
            InitDetailCallback<Structs::C_AuthCallback>(E::onAuthCallback, record, callback)),
        add(std::type_identity<std::string>{}, K::INIT_ON_UPDATE_TOKEN_CALLBACK,
            InitDetailCallback<std::string>(E::onUpdateTokenCallback, record, callback)),
        add(std::type_identity<Json>{}, K::INIT_ON_SWITCH_ACCOUNT_CALLBACK,
            InitDetailCallback<Json>(E::onSwitchAccountCallback, record, callback)),
        add(std::type_identity<Structs::C_UserInfo>{}, K::INIT_ON_CHANGE_PASSWORD_LOGIN_CALLBACK,
            InitDetailCallback<Json>(E::onChangPasswordLoginCallback, record, callback)),
        add(std::type_identity<Json>{}, K::INIT_ON_CHANGE_ENVIRONMENT,
            InitDetailCallback<Json>(E::onChangeEnvironment, record, callback)),
        add(std::type_identity<Json>{}, K::INIT_ON_BINDING_CALLBACK,
            InitDetailCallback<Json>(E::onBindingCallback, record, callback)),
        add(std::type_identity<Structs::C_U8OnResult>{}, K::INIT_ON_U8_RESULT_CALLBACK,
            InitDetailCallback<Structs::C_U8OnResult>(E::onResult, record, callback)),
    };
    for (const Entry& entry : entries) pool.AddCallbackIdByEventId(entry.eventId, entry.callbackId);
    ZenkoSDKAdapterBase* adapter = MonoSingleton<ZenkoSDKAdapterBase>::Instance();
    for (const Entry& entry : entries) {
        if (adapter != nullptr)
            adapter->Invoke(TransEntity{entry.eventId, entry.callbackId, ""}, true);
    }
    return Json(0);
}

class ZenkoSDKAdapterCommon : public ZenkoSDKAdapterBase {
protected:
    void Init() override;
};

}  // namespace NeboZenkoSDK_Common
