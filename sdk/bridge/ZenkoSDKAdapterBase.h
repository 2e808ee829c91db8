#pragma once
// The SDK adapter: the one object through which the launcher and the game reach the native SDK.
//
//     auto* adapter = MonoSingleton<ZenkoSDKAdapterBase>::Instance();
//     adapter->InitAdapter(EArea::Mainland, EPlatform::Common, nullptr);
//     ReqReportOldData report;
//     adapter->CallApi(X_01_00_03_00003, &report);           // none: answers come later
//
// Set-up (InitAdapter) stores the area, derives the platform from the engine's run-time platform
// when Common is passed, has the message manager load that platform's transport, finds or makes
// the persistent listener object "ZenkoSDK", and registers the init callbacks of the callback
// object given (none: an error line, nothing registered). It does not refuse a repeat: every
// call runs in full again.
//
// CallApi wraps a request in the envelope (BaseObj with eventId, a new callback id and a Result
// {0, "message", the request packed as Any}), registers a callback under that id (the one given,
// else the event's last one, else a debug callback that only logs), sends it through the message
// manager and returns:
//   - with a descriptor and a non-empty synchronous answer: the answer's message unpacked with
//     that descriptor, or the raw answer text when it does not unpack;
//   - otherwise the value of the protobuf synchronous-result slot of the new id (the slot is then
//     set to none), or none when there is no slot.
// A failure of the encoder or the transport is logged and the call returns none: it never throws
// into the caller. Asynchronous answers reach the registered callbacks through the listener.
//
// Waits for a synchronous answer poll every SYNC_DURATION ms: PendingForAsyncResult (the pending
// table, on the calling thread), _CallbackThread (a slot, on a worker thread) and
// _WaitingForCallback (a slot, as a routine of the frame loop). Their pause is injectable, so
// that tests never sleep.
//
// Main thread only, except the waits as said; the pending table and the slots are locked.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <google/protobuf/descriptor.h>

#include "engine/async/Routine.h"
#include "engine/core/Value.h"
#include "sdk/bridge/IZenkoSDKCallback.h"
#include "sdk/bridge/JsonFields.h"
#include "sdk/bridge/MonoSingleton.h"
#include "sdk/bridge/TransEntity.h"
#include "sdk/bridge/ZenkoBaseCallback.h"
#include "sdk/bridge/ZenkoEnums.h"
#include "sdk/bridge/ZenkoSDKCallbackPool.h"
#include "sdk/bridge/ZenkoSDKToolKit.h"
#include "sdk/schema/Event.pb.h"
#include "sdk/schema/MessageParse.h"
#include "sdk/schema/NeboMessageBase.pb.h"

namespace NeboZenkoSDK_Common {

// What a call gives back: none, the unpacked synchronous answer, the raw answer text, or the
// value of a synchronous-result slot.
using CallApiResult =
    std::variant<std::monostate, std::shared_ptr<PbMessage>, std::string, JsonAOT::Json>;

class ZenkoSDKAdapterBase : public MonoSingleton<ZenkoSDKAdapterBase> {
public:
    static constexpr std::int32_t SYNC_MAX_RETURN_TIMES = 10;
    static constexpr std::int32_t SYNC_DURATION = 100;  // milliseconds between two polls

    // How the waits pause between two polls; tests put one that only counts.
    using SyncSleeper = std::function<void(std::chrono::milliseconds)>;
    // An empty sleeper restores the real sleep.
    static void SetSyncSleeper(SyncSleeper sleeper);

    // ---- Set-up -------------------------------------------------------------------------------
    // With a game callback object: its fourteen init callbacks are registered whatever the area.
    void InitAdapter(EArea area, EPlatform platform, std::shared_ptr<ZenkoBaseCallback> callback);
    // With an init-callback interface: its eleven callbacks are registered for Mainland only.
    void InitAdapter(EArea area, EPlatform platform,
                     std::shared_ptr<IZenkoInitCallback> init_callback);
    // No callback object (the launcher's set-up): the game-callback form with none.
    void InitAdapter(EArea area, EPlatform platform, std::nullptr_t);

    ETransferType GetTransferType() const { return transferType; }

    // Logs `msg` through the SDK logger and returns it.
    virtual std::string ZenkoLog(std::string_view msg, ELogLevel level);
    // ZenkoLog, only when a line at `level` is written: the calls' own lines go through these,
    // so that no text is built or copied for a line no one sees.
    void ZenkoLogIfShown(std::string_view msg, ELogLevel level) {
        if (ZenkoSDKToolKit::Shows(level)) ZenkoLog(msg, level);
    }
    template <class MakeText>
    void ZenkoLogIfShown(ELogLevel level, MakeText&& makeText) {
        if (ZenkoSDKToolKit::Shows(level)) ZenkoLog(makeText(), level);
    }

    // Does nothing; the JSON init callbacks call it.
    void Invoke(const TransEntity& entity, bool isPositive);

    // ---- Calls --------------------------------------------------------------------------------
    // Without a request: an empty BaseObj is packed as the request.
    CallApiResult CallApi(EventCode eventid,
                          const google::protobuf::Descriptor* returndatadesc = nullptr);

    // A request (none: a default one, with a warning) with the event's last callback.
    template <sdk::schema::GeneratedMessage T>
    CallApiResult CallApi(EventCode eventid, const T* data,
                          const google::protobuf::Descriptor* returndatadesc = nullptr) {
        ZenkoLogIfShown("执行PB传入参数的接口", ELogLevel::Debug);
        return CallApi<T, PbMessage>(eventid, data, nullptr, false, returndatadesc);
    }

    // A callback without a request. C is the value type recorded for the callback's id.
    template <class C = PbMessage>
    CallApiResult CallApi(EventCode eventid, PBCallback callback, bool keep,
                          const google::protobuf::Descriptor* returndatadesc = nullptr) {
        ZenkoLogIfShown("执行PB传入回调的接口", ELogLevel::Debug);
        const BaseObj request;
        return CallApi<BaseObj, C>(eventid, &request, std::move(callback), keep, returndatadesc);
    }

    // The worker of every form. `keep` is accepted and has no effect.
    template <sdk::schema::GeneratedMessage T, class C = PbMessage>
    CallApiResult CallApi(EventCode eventid, const T* data, PBCallback callback, bool keep,
                          const google::protobuf::Descriptor* returndatadesc = nullptr) {
        (void)keep;
        LogCallStart(eventid);
        if (area == EArea::Mainland) {
            CallApiResult local = MainlandAdditionalWorks(eventid, data, callback);
            if (!std::holds_alternative<std::monostate>(local)) return local;
        }
        // The line is not used by the protobuf path, so it is not built.
        const std::int64_t callbackId = ValidateCallbackProto<C>(eventid, callback, {});
        return SendRequest(eventid, callbackId, data, T::default_instance(), returndatadesc);
    }

    // ---- State --------------------------------------------------------------------------------
    EArea area = EArea::Global;
    EPlatform platform = EPlatform::Common;
    // The JSON path's actions by event id; Init puts the common action under key 1.
    std::map<std::uint64_t, CallbackAction> callbackActions;
    // JSON-path events with a synchronous return value.
    std::vector<std::uint64_t> stableCallbacks;

protected:
    // Adapters skip the singleton's duplicate check: Init runs once, on first access.
    void Awake() override {}
    void Init() override;
    void DisInit() override;
    virtual void InitFunctionMap();

    void _InitAdapter(EArea area, EPlatform platform);
    void _LoadPresedure();
    void _LoadInitCallback(std::shared_ptr<IZenkoInitCallback> init_callback);

    // The platform that Common stands for on the engine's run-time platform `number`.
    static EPlatform PlatformOfRuntime(std::int32_t number);

    // Chooses the call's callback (the one given, else the event's last, else a debug callback),
    // registers it under a new protobuf id recording C and points the event at it. `log` is not
    // used.
    template <class C>
    std::int64_t ValidateCallbackProto(EventCode eventid, PBCallback& callback,
                                       std::string_view log) {
        (void)log;
        callback = ChooseProtoCallback(eventid, std::move(callback));
        ZenkoSDKCallbackPool& pool = ZenkoSDKCallbackPool::instance();
        const std::int64_t id = pool.AddCallback<C>(callback);
        pool.AddCallbackIdByPBEventId(eventid, id);
        return id;
    }

    // The JSON path's counterpart: a debug callback that logs `log` with the value when none is
    // given; an event with a return value gets a synchronous-result slot (holding none) for the
    // new id and joins stableCallbacks.
    template <class C>
    std::int64_t ValidateCallback(std::uint64_t eventid, JsonCallback& callback,
                                  std::string_view log) {
        callback = ChooseJsonCallback(std::move(callback), log);
        ZenkoSDKCallbackPool& pool = ZenkoSDKCallbackPool::instance();
        const std::int64_t id = pool.AddCallback<C>(callback);
        pool.AddCallbackIdByEventId(eventid, id);
        NoteReturnValue(eventid, id);
        return id;
    }

    // ---- Waits --------------------------------------------------------------------------------
    // Polls the pending table for `callbackid` while `duration` (the caller's poll budget) is
    // above 0, pausing SYNC_DURATION ms between polls; on success `value` is the entry. On
    // return `duration` holds the polls left. Blocks the calling thread.
    void PendingForAsyncResult(std::int32_t callbackid, JsonAOT::Json& value,
                               std::int32_t& duration);
    // Writes an entry of the pending table (subclasses fill it; nothing in the bridge does).
    // Refused with an error line before the first Init, when there is no table.
    static void SetPendingResult(std::int32_t callbackid, JsonAOT::Json value);

    // A worker thread's wait: polls the protobuf slot of `callbackid` (a 32-bit integer) up to
    // SYNC_MAX_RETURN_TIMES times and logs what it finds. It logs through the toolkit, since the
    // adapter belongs to the main thread.
    static void _CallbackThread(const engine::Value& callbackid);
    // The frame loop's wait: ten passes of 0.1 s of scaled time over the protobuf slot of
    // `callback_id`; a value found is handed to `onFound` and the slot set to none.
    engine::Routine _WaitingForCallback(std::int64_t callback_id,
                                        std::function<void(const JsonAOT::Json&)> onFound = {});

private:
    void LogCallStart(EventCode eventid);
    static CallApiResult MainlandAdditionalWorks(EventCode eventid, const PbMessage* data,
                                                 const PBCallback& callback);
    PBCallback ChooseProtoCallback(EventCode eventid, PBCallback callback);
    JsonCallback ChooseJsonCallback(JsonCallback callback, std::string_view log);
    void NoteReturnValue(std::uint64_t eventid, std::int64_t id);
    // Steps after the callback: the request (a default one for none), the envelope, the send and
    // the return rules.
    CallApiResult SendRequest(EventCode eventid, std::int64_t callbackId, const PbMessage* data,
                              const PbMessage& prototype,
                              const google::protobuf::Descriptor* returndatadesc);
    std::shared_ptr<PbMessage> _HandlePBReturn(const std::string& syncres,
                                               const google::protobuf::Descriptor& desc);
    void _InitOnce();
    void _DisInitOnce();
    void _SetTransferType(ETransferType type) { transferType = type; }
    static void SyncSleep();

    // Envelope format of received answers; nothing changes it.
    ETransferType transferType = ETransferType::Protobuf;
    // Once per process: only decides whether the init line is written.
    static inline bool _inited = false;
};

}  // namespace NeboZenkoSDK_Common
