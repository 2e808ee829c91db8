/*
 * Turns a game's callback object into protobuf registrations, one per event code. The Load...Row
 * helpers wrap its operations in lambdas, and LoadTheCallback puts each wrapper in the
 * process-wide pool and maps the event code to the new id. When an answer arrives, the wrapper
 * passes on the whole Result, the message unpacked from it, or both in that order. OnInitCallback
 * and LoadInitCallbacks share the common rows; only the former adds payment, push and share.
 */
#include "sdk/bridge/ZenkoBaseCallback.h"

#include <optional>

#include "engine/core/TypeInfo.h"
#include "sdk/bridge/ZenkoCallbackBasic.h"
#include "sdk/bridge/ZenkoLogFormUtil.h"
#include "sdk/bridge/ZenkoLogger.h"
#include "sdk/bridge/ZenkoSDKCallbackPool.h"
#include "sdk/bridge/ZenkoSDKToolKit.h"
#include "sdk/schema/Event.pb.h"

namespace NeboZenkoSDK_Common {

STG_REGISTER_TYPE(BaseConfig, engine::Component, "NeboZenkoSDK_Common.BaseConfig");
STG_REGISTER_TYPE(ZenkoMiniGameConfig, BaseConfig, "NeboZenkoSDK_Common.ZenkoMiniGameConfig");

namespace detail {

void LogUnimplementedCallback(std::string_view operation, std::string_view argument,
                              const google::protobuf::Message* value) {
    std::string line = "C# 收到回调 [" + std::string(operation) + "], 当前平台未实现该接口 :";
    if (value != nullptr) {
        line += ZenkoLogFormUtil::OfMessage(*value);
    } else {
        line += " " + std::string(argument) + " is null. ";
    }
    ZenkoLogger::Info(line);
}

}  // namespace detail

namespace {

// Registers `callback` under a new protobuf id recording C, and points `code` at that id.
template <class C>
void LoadTheCallback(EventCode code, std::shared_ptr<ZenkoCallbackBasicProto<C>> callback) {
    ZenkoSDKCallbackPool& pool = ZenkoSDKCallbackPool::instance();
    // The id must exist before the event code can be mapped to it. C is given explicitly so that
    // the pool records the message type this callback expects.
    const std::int64_t id = pool.AddCallback<C>(std::move(callback));
    pool.AddCallbackIdByPBEventId(code, id);
}

// The result message packed in `result`, or none after the warning.
template <class M>
std::optional<M> UnpackResultData(const Result& result) {
    std::optional<M> data;
    // A missing message and one of another type both leave data empty and share the warning below.
    if (result.has_resultdata()) data = sdk::schema::Unpack<M>(result.resultdata());
    if (!data) {
        ZenkoSDKToolKit::ZenkoLog("回调数据解析失败！" + ZenkoLogFormUtil::OfMessage(result),
                                  ELogLevel::Warning);
    }
    return data;
}

// A callback acting on the whole Result: `whole` gets it, then, for a two-call row, `payload`
// gets the result message M unpacked from it (or none).
template <class Whole>
void LoadResultRow(EventCode code, Whole whole) {
    LoadTheCallback<Result>(code, std::make_shared<ZenkoCallbackBasicProto<Result>>(
                                      [whole](const Result* result) { whole(result); }));
}

template <class M, class Whole, class Payload>
void LoadTwoCallRow(EventCode code, Whole whole, Payload payload) {
    // Both functors are captured by value, and with them the shared_ptr to the game's object, so
    // the registration owns what it calls.
    LoadResultRow(code, [whole, payload](const Result* result) {
        whole(result);
        std::optional<M> data;
        // A null Result skips the unpacking and therefore its warning, but the payload call still
        // runs, with null.
        if (result != nullptr) data = UnpackResultData<M>(*result);
        // The message lives in this lambda's frame: the pointer is valid only during the call, and
        // a callback must copy whatever it wants to keep.
        payload(data ? &*data : nullptr);
    });
}

// A two-call row whose whole Result goes nowhere.
template <class M, class Payload>
void LoadPayloadRow(EventCode code, Payload payload) {
    LoadTwoCallRow<M>(
        code, [](const Result*) {}, std::move(payload));
}

// The first eleven rows, for either interface (both have these operations).
template <class I>
void LoadCommonRows(const std::shared_ptr<I>& cb) {
    // A template is needed because the two interfaces share no base class. The lambda's parameter
    // type selects the overload, so a Result and a RestLoginData reach different OnLoginResult
    // operations.
    LoadTwoCallRow<RestLoginData>(
        X_01_00_01_00001, [cb](const Result* r) { cb->OnLoginResult(r); },
        [cb](const RestLoginData* d) { cb->OnLoginResult(d); });
    LoadTwoCallRow<RestPrivacyAgreedData>(
        X_01_00_01_00004, [cb](const Result* r) { cb->OnPrivacyAgreedResult(r); },
        [cb](const RestPrivacyAgreedData* d) { cb->OnPrivacyAgreedResult(d); });
    // Rows that take only the Result never try to unpack, so an answer without a result message
    // causes no warning here.
    LoadResultRow(X_01_00_01_00021, [cb](const Result* r) { cb->OnInit(r); });
    LoadTwoCallRow<RestGetConfigData>(
        X_01_00_01_00022, [cb](const Result* r) { cb->OnGetConfigResult(r); },
        [cb](const RestGetConfigData* d) { cb->OnGetConfigResult(d); });
    LoadTwoCallRow<RestUserStateData>(
        X_01_00_01_00017, [cb](const Result* r) { cb->OnAuthResult(r); },
        [cb](const RestUserStateData* d) { cb->OnAuthResult(d); });
    LoadTwoCallRow<RestUpdateTokenData>(
        X_01_00_01_00018, [cb](const Result* r) { cb->OnUpdateTokenResult(r); },
        [cb](const RestUpdateTokenData* d) { cb->OnUpdateTokenResult(d); });
    LoadResultRow(X_01_00_01_00019, [cb](const Result* r) { cb->OnSwitchAccountResult(r); });
    // The payload type is the same as for login; only the event code tells the two apart.
    LoadTwoCallRow<RestLoginData>(
        X_01_00_01_00020, [cb](const Result* r) { cb->OnChangePasswordLoginResult(r); },
        [cb](const RestLoginData* d) { cb->OnChangePasswordLoginResult(d); });
    LoadResultRow(X_01_01_01_00001, [cb](const Result* r) { cb->OnChangeEnvironmentResult(r); });
    LoadResultRow(X_01_01_01_00002, [cb](const Result* r) { cb->OnBindingResult(r); });
    // Registered for its own message type instead of Result, so this row bypasses UnpackResultData
    // and passes its argument, null included, straight to onResult.
    LoadTheCallback<RestU8ResultData>(X_01_01_01_00003,
                                      std::make_shared<ZenkoCallbackBasicProto<RestU8ResultData>>(
                                          [cb](const RestU8ResultData* d) { cb->onResult(d); }));
}

void LogNoCallback() {
    ZenkoLogger::Error(ZenkoCallbackManager::TAG, "C# 注册回调失败, callback is null.");
}

}  // namespace

void ZenkoCallbackManager::OnInitCallback(std::shared_ptr<ZenkoBaseCallback> callback) {
    // Checked before any row is loaded, because the lambdas dereference the pointer without a test
    // of their own.
    if (callback == nullptr) {
        LogNoCallback();
        return;
    }
    // Although cb is a reference, capturing it by value copies the shared_ptr itself, so the
    // lambdas stay valid after this function returns.
    const std::shared_ptr<ZenkoBaseCallback>& cb = callback;
    LoadCommonRows(cb);
    LoadResultRow(X_01_00_02_00001, [cb](const Result* r) { cb->OnPayResult(r); });
    // Push and share have no operation taking a Result, so only the unpacked message is forwarded.
    LoadPayloadRow<RestPushCallBackData>(
        X_01_00_11_00001, [cb](const RestPushCallBackData* d) { cb->OnPushResult(d); });
    LoadPayloadRow<RestShareCallBackData>(
        X_01_00_05_00001, [cb](const RestShareCallBackData* d) { cb->OnShareResult(d); });
}

namespace detail {

void LoadInitCallbacks(std::shared_ptr<IZenkoInitCallback> callback) {
    if (callback == nullptr) {
        LogNoCallback();
        return;
    }
    // Only the common rows are loaded, so payment, push and share stay unregistered here even when
    // the object also implements them.
    LoadCommonRows(callback);
}

}  // namespace detail

}  // namespace NeboZenkoSDK_Common
