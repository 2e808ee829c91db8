#pragma once
// The game's callback interfaces for the events the native SDK reports on its own initiative or
// as the outcome of account operations, and their registration as init callbacks.
//
// The game derives from ZenkoBaseCallback, overrides what it needs and hands the object to the
// adapter's set-up:
//
//     class GameCallback : public ZenkoBaseCallback {
//     public:
//         using ZenkoBaseCallback::OnLoginResult;
//         void OnLoginResult(const RestLoginData* logindata) override { ... }
//     };
//     adapter->InitAdapter(EArea::Mainland, EPlatform::Common, std::make_shared<GameCallback>());
//
// Each event is registered as a protobuf callback under its event code, so that an answer of that
// event reaches it by its callback id or through the event's last registration. For most events
// the game gets two calls: first the whole Result, then the result message unpacked from it (none,
// after the warning "回调数据解析失败！", when it does not unpack to that type or is missing). An
// operation the game does not override logs one INFO line naming itself and its argument.
//
// Registrations keep the callback object alive for the life of the process. Main thread only.

#include <cstddef>
#include <memory>
#include <string_view>

#include "engine/core/Component.h"
#include "sdk/bridge/ZenkoEnums.h"
#include "sdk/schema/NeboMessageResult.pb.h"
#include "sdk/schema/RestGetConfigData.pb.h"
#include "sdk/schema/RestLoginData.pb.h"
#include "sdk/schema/RestPrivacyAgreedData.pb.h"
#include "sdk/schema/RestPushCallBackData.pb.h"
#include "sdk/schema/RestShareCallBackData.pb.h"
#include "sdk/schema/RestU8ResultData.pb.h"
#include "sdk/schema/RestUpdateTokenData.pb.h"
#include "sdk/schema/RestUserStateData.pb.h"

// The operations of the callback interfaces, in slot order, as X(operation, argument type,
// argument name): the init callbacks' seventeen, then the three that only the full callback
// object has.
// clang-format off
#define ZENKO_INIT_CALLBACK_OPERATIONS_(X)                                                      \
    X(OnLoginResult, RestLoginData, logindata) X(OnLoginResult, Result, logindata)              \
    X(OnPrivacyAgreedResult, RestPrivacyAgreedData, pridata)                                    \
    X(OnPrivacyAgreedResult, Result, pridata) X(OnInit, Result, result)                         \
    X(OnGetConfigResult, RestGetConfigData, config) X(OnGetConfigResult, Result, config)        \
    X(OnAuthResult, RestUserStateData, userstate) X(OnAuthResult, Result, userstate)            \
    X(OnUpdateTokenResult, RestUpdateTokenData, tokendata)                                      \
    X(OnUpdateTokenResult, Result, tokendata) X(OnSwitchAccountResult, Result, tokendata)       \
    X(OnChangePasswordLoginResult, RestLoginData, logindata)                                    \
    X(OnChangePasswordLoginResult, Result, logindata) X(OnChangeEnvironmentResult, Result, result) \
    X(OnBindingResult, Result, result) X(onResult, RestU8ResultData, result)
#define ZENKO_FULL_CALLBACK_OPERATIONS_(X)                                                      \
    X(OnPayResult, Result, payResult) X(OnPushResult, RestPushCallBackData, pushResult)         \
    X(OnShareResult, RestShareCallBackData, shareDate)
// clang-format on

#define ZENKO_PURE_CALLBACK_OPERATION_(op, type, arg) virtual void op(const type* arg) = 0;

namespace NeboZenkoSDK_Common {

// What the init-callback registration calls: the first seventeen operations.
class IZenkoInitCallback {
public:
    virtual ~IZenkoInitCallback() = default;
    ZENKO_INIT_CALLBACK_OPERATIONS_(ZENKO_PURE_CALLBACK_OPERATION_)
};

}  // namespace NeboZenkoSDK_Common

namespace NeboZenkoSDK::ZenkoSDK::Config {

// The full callback interface: the init callbacks' operations, then payment, push and share.
class IZenkoCallback {
public:
    virtual ~IZenkoCallback() = default;
    ZENKO_INIT_CALLBACK_OPERATIONS_(ZENKO_PURE_CALLBACK_OPERATION_)
    ZENKO_FULL_CALLBACK_OPERATIONS_(ZENKO_PURE_CALLBACK_OPERATION_)
};

}  // namespace NeboZenkoSDK::ZenkoSDK::Config

namespace NeboZenkoSDK::ZenkoSDK::Callback {

// The init callbacks with payment, push and share; offered to the game.
class IZenkoOverseasCallback : public NeboZenkoSDK_Common::IZenkoInitCallback {
public:
    ZENKO_FULL_CALLBACK_OPERATIONS_(ZENKO_PURE_CALLBACK_OPERATION_)
};

}  // namespace NeboZenkoSDK::ZenkoSDK::Callback

namespace NeboZenkoSDK_Common {

namespace detail {
// The INFO line of an operation that the game did not override.
void LogUnimplementedCallback(std::string_view operation, std::string_view argument,
                              const google::protobuf::Message* value);
}  // namespace detail

#define ZENKO_DEFAULT_CALLBACK_OPERATION_(op, type, arg)  \
    void op(const type* arg) override {                   \
        detail::LogUnimplementedCallback(#op, #arg, arg); \
    }

// The game's callback object: every operation logs "C# 收到回调 [<operation>], 当前平台未实现该接口
// :<argument>" (or "... : <name> is null. ") until the game overrides it.
class ZenkoBaseCallback : public NeboZenkoSDK::ZenkoSDK::Config::IZenkoCallback {
public:
    ZENKO_INIT_CALLBACK_OPERATIONS_(ZENKO_DEFAULT_CALLBACK_OPERATION_)
    ZENKO_FULL_CALLBACK_OPERATIONS_(ZENKO_DEFAULT_CALLBACK_OPERATION_)

protected:
    ZenkoBaseCallback() = default;
};

#undef ZENKO_DEFAULT_CALLBACK_OPERATION_

class ZenkoCallbackManager {
public:
    static constexpr std::string_view TAG = "ZenkoCallbackManager";

    // Registers the fourteen protobuf callbacks of `callback`, one per event (login, privacy
    // agreed, init, get config, ID authentication, token update, account switch, password-change
    // login, environment change, binding, U8 result, payment, push, share), each under a new id
    // that its event code then maps to. None is refused with an error line.
    static void OnInitCallback(std::shared_ptr<ZenkoBaseCallback> callback);

    ZenkoCallbackManager() = delete;
};

namespace detail {
// Registers the first eleven init callbacks (login to U8 result) for `callback`; none is refused
// with the error line of OnInitCallback, since its callbacks would have no receiver.
void LoadInitCallbacks(std::shared_ptr<IZenkoInitCallback> callback);
}  // namespace detail

// An SDK set-up for the game to place in a scene: area, platform and callback object. Nothing
// in the bridge creates or reads one.
class BaseConfig : public engine::Component {
public:
    virtual EArea GetEArea() = 0;
    virtual EPlatform GetPlatform() = 0;
    void SetCallback(std::shared_ptr<ZenkoBaseCallback> value) { callback = std::move(value); }
    std::shared_ptr<ZenkoBaseCallback> GetCallback() const { return callback; }

    EArea area = EArea::Global;
    EPlatform platform = EPlatform::Common;
    std::shared_ptr<ZenkoBaseCallback> callback;
};

class ZenkoMiniGameConfig : public BaseConfig {
public:
    EArea GetEArea() override { return EArea::Mainland; }
    EPlatform GetPlatform() override { return EPlatform::WxMiniGame; }
};

}  // namespace NeboZenkoSDK_Common

#undef ZENKO_PURE_CALLBACK_OPERATION_
