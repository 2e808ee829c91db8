#pragma once
// Receive dispatch: brings every answer of the native SDK to the callback registered for it.
//
// The protobuf handler looks the callback up by the low 32 bits of the envelope's callbackId
// (ids are handed out from 1 upward, so that is the id itself), else by the id last registered
// for the envelope's eventId, which it then writes into the envelope. It delivers twice through
// the action chosen for the event (in practice the common action of key 1): first the whole
// Result packed as a google.protobuf.Any, then the packed result message alone. An envelope
// without baseData is logged and dropped after the lookup. The JSON handler only looks its
// callback up.
//
// ReceiveAnswer is the receive entry for answer texts: it decodes with a formatter and hands
// the envelope to a handler; a text that does not decode is logged by its size and dropped.
//
//     ProtobufFormatter formatter;
//     ProtobufReceiveMessage dispatch;                       // the process's callback registry
//     ReceiveAnswer(text, formatter, dispatch);              // never throws for a bad text
//
// Answers arrive on the main thread, one at a time; callbacks run inside, synchronously. Log
// lines go through ZenkoLogger without tag; the registry adds its own engine lines.

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "sdk/bridge/DataFormatter.h"
#include "sdk/bridge/IZenkoSDKCallback.h"
#include "sdk/bridge/TransEntity.h"
#include "sdk/bridge/ZenkoSDKCallbackPool.h"
#include "sdk/schema/NeboMessageBase.pb.h"

namespace NeboZenkoSDK_Common {

template <class T, class R>
class IReceiveMessage {
public:
    virtual ~IReceiveMessage() = default;

    // The callback delivered to (or, on the JSON path, found), or none.
    virtual std::shared_ptr<IZenkoSDKCallback<R>> OnReceived(T& result) = 0;
};

class ProtobufReceiveMessage : public IReceiveMessage<BaseObj, PbMessage> {
public:
    // Dispatches to the callbacks of `pool`. Holds the common action under key 1.
    explicit ProtobufReceiveMessage(ZenkoSDKCallbackPool& pool = ZenkoSDKCallbackPool::instance());

    PBCallback OnReceived(BaseObj& result) override;

    // The action per event code; an event without an entry, or with an empty one, goes through
    // the common action of key 1.
    std::map<std::int32_t, CallbackActionPB> callbackPBActions;

    // Delivers `param` to `callback`; a none param is only logged.
    static void CommonAction(IZenkoSDKCallback<PbMessage>& callback, const PbMessage* param);

private:
    void Run(std::int32_t key, IZenkoSDKCallback<PbMessage>& callback, const PbMessage* param);

    ZenkoSDKCallbackPool& m_pool;
};

class JsonReceiveMessage : public IReceiveMessage<TransEntity, JsonAOT::Json> {
public:
    explicit JsonReceiveMessage(ZenkoSDKCallbackPool& pool = ZenkoSDKCallbackPool::instance())
        : m_pool(pool) {}

    // The JSON callback registered under the record's callback id; nothing is delivered.
    JsonCallback OnReceived(TransEntity& entity) override;

    // Kept for the JSON path's tables; the handler does not read them.
    std::map<std::uint64_t, CallbackAction> callbackActions;
    std::vector<std::uint64_t> stableCallbacks;

private:
    ZenkoSDKCallbackPool& m_pool;
};

namespace detail {
void LogDroppedAnswer(std::size_t size, const char* reason);
}

// Decodes `data` with `formatter` and hands the result to `handler`. A text that does not decode
// is logged (by its size, with the reason) and dropped: none is returned and nothing delivered.
// Exceptions thrown by the callbacks themselves pass through to the caller.
template <class T, class R>
std::shared_ptr<IZenkoSDKCallback<R>> ReceiveAnswer(std::string_view data,
                                                    const IDataFormatter<T>& formatter,
                                                    IReceiveMessage<T, R>& handler) {
    std::optional<T> decoded;
    try {
        decoded.emplace(formatter.Deserialize(data));
    } catch (const std::exception& e) {
        detail::LogDroppedAnswer(data.size(), e.what());
        return nullptr;
    }
    return handler.OnReceived(*decoded);
}

}  // namespace NeboZenkoSDK_Common
