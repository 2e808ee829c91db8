/*
 * Routes a decoded envelope to its registered callback. OnReceived finds the callback, packs the
 * Result, picks an action key and calls Run twice; Run looks up the action, which by default is
 * the CommonAction that the constructor installs. Both handlers hold the pool by reference, so it
 * must outlive them. The JSON handler stops at the lookup.
 */
#include "sdk/bridge/ReceiveMessage.h"

#include <google/protobuf/any.pb.h>

#include "sdk/bridge/ZenkoLogFormUtil.h"
#include "sdk/bridge/ZenkoLogger.h"

namespace NeboZenkoSDK_Common {
namespace {

constexpr std::int32_t kCommonActionKey = 1;

// The low 32 bits of a callback id, read as a signed 32-bit number and widened again.
std::int64_t LowId(std::int64_t callbackId) {
    // For example, 0x100000005 becomes 5 and 0xFFFFFFFF becomes -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(callbackId));
}

}  // namespace

ProtobufReceiveMessage::ProtobufReceiveMessage(ZenkoSDKCallbackPool& pool) : m_pool(pool) {
    ZenkoLogger::Debug("ProtobufReceiveMessage()");
    // This key shares the table with event ids: an event numbered 1 uses this entry directly, and
    // replacing it changes the fallback for every event without its own action.
    callbackPBActions.emplace(kCommonActionKey, &ProtobufReceiveMessage::CommonAction);
}

void ProtobufReceiveMessage::CommonAction(IZenkoSDKCallback<PbMessage>& callback,
                                          const PbMessage* param) {
    // Reached when the Result carries no result message; the callback then gets only the first of
    // the two deliveries.
    if (param == nullptr) {
        ZenkoLogger::Debug("执行Common回调 PB：");
        return;
    }
    ZenkoLogger::Debug("执行Common回调 PB：" + ZenkoLogFormUtil::OfMessage(*param));
    callback.onCommonResult(*param);
}

void ProtobufReceiveMessage::Run(std::int32_t key, IZenkoSDKCallback<PbMessage>& callback,
                                 const PbMessage* param) {
    auto it = callbackPBActions.find(key);
    if (it == callbackPBActions.end() || !it->second) return;  // the table was emptied by hand
    // A copy: the action may change the table while it runs.
    const CallbackActionPB action = it->second;
    action(callback, param);
}

PBCallback ProtobufReceiveMessage::OnReceived(BaseObj& result) {
    ZenkoLogger::Debug("load negative in pb");
    PBCallback callback = m_pool.GetPBCallbackById(LowId(result.callbackid()));
    ZenkoLogger::Debug("get callback from result : " + std::to_string(result.callbackid()));
    ZenkoLogger::Debug("get eventid from result : " + std::to_string(result.eventid()));
    if (callback == nullptr) {
        ZenkoLogger::Warn("未注册回调ID：" + std::to_string(result.callbackid()) +
                          ", 通过事件Id查询回调Id...");
        const std::int64_t id =
            m_pool.GetCallbackIdByPBEventId(static_cast<EventCode>(result.eventid()));
        callback = m_pool.GetPBCallbackById(id);
        // Written before the null check, so the caller's envelope carries the looked-up id even
        // when no callback is found. The parameter type lookup below depends on it.
        result.set_callbackid(id);
        if (callback == nullptr) {
            ZenkoLogger::Warn("回调失败！未注册的回调Id:" + std::to_string(id));
            return nullptr;
        }
    }

    // The type is only logged; it does not influence the delivery.
    const std::optional<CallbackParameterType> type =
        m_pool.GetPBCallbackParameterTypeById(LowId(result.callbackid()));
    ZenkoLogger::Debug("获取的PB回调参数类型为：" + (type ? type->fullName : std::string()));

    if (!result.has_basedata()) {
        // The first delivery packs the Result: without one there is nothing to deliver.
        ZenkoLogger::Warn("dropped an answer without baseData for callback id " +
                          std::to_string(result.callbackid()));
        return nullptr;
    }
    google::protobuf::Any whole;
    whole.PackFrom(result.basedata());
    // Points into the envelope rather than to a copy, so it is valid only as long as the envelope
    // is left unchanged.
    const PbMessage* payload =
        result.basedata().has_resultdata() ? &result.basedata().resultdata() : nullptr;

    const std::int32_t eventId = result.eventid();
    std::int32_t key = kCommonActionKey;
    if (auto it = callbackPBActions.find(eventId); it == callbackPBActions.end()) {
        ZenkoLogger::Warn("通用回调事件Id：" + std::to_string(eventId));
    } else if (it->second) {
        ZenkoLogger::Debug("开始执行事件:" + std::to_string(eventId) + " 的回调");
        key = eventId;
    } else {
        ZenkoLogger::Warn("警告！！注册的回调事件" + std::to_string(eventId) +
                          "为空，将执行通用回调");
    }
    // The local shared_ptr keeps the callback alive through both deliveries, even if the first one
    // unregisters it. The key is fixed here but Run searches the table each time, so an entry
    // removed by the first action silently skips the second.
    Run(key, *callback, &whole);
    Run(key, *callback, payload);
    return callback;
}

JsonCallback JsonReceiveMessage::OnReceived(TransEntity& entity) {
    return m_pool.GetCallbackById(entity.callback_id);
}

namespace detail {

void LogDroppedAnswer(std::size_t size, const char* reason) {
    ZenkoLogger::Error("dropped an answer of " + std::to_string(size) +
                       " characters that does not decode: " + reason);
}

}  // namespace detail

}  // namespace NeboZenkoSDK_Common
