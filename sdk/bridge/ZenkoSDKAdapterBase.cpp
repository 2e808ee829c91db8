/*
 * Sets up the SDK bridge, sends its calls and waits for results that come later. Set-up fixes the
 * area and platform and readies the message queue and listener object before an init callback is
 * registered. A call travels in a BaseObj envelope through MessageManager, and its result comes
 * from the answer text or from the callback pool. Late results are polled from that pool or from
 * the pending table here; in both, a null JSON value means that nothing has arrived yet. Two of
 * the waits block their thread, the third is a coroutine that yields to the frame loop.
 */
#include "sdk/bridge/ZenkoSDKAdapterBase.h"

#include <algorithm>
#include <mutex>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "sdk/bridge/MessageManager.h"
#include "sdk/bridge/ZenkoCallbackBasic.h"
#include "sdk/bridge/ZenkoLogFormUtil.h"
#include "sdk/bridge/ZenkoSDKAdapterMainland.h"
#include "sdk/bridge/ZenkoSDKApiConstant.h"
#include "sdk/bridge/ZenkoSDKToolKit.h"
#include "sdk/schema/Base64.h"
#include "sdk/schema/EventCodeName.h"

namespace NeboZenkoSDK_Common {

STG_REGISTER_TYPE(ZenkoSDKAdapterBase, engine::Component,
                  "NeboZenkoSDK_Common.ZenkoSDKAdapterBase");

namespace {

using NeboZenkoSDK::ZenkoSDK::Message::MessageManager;

// The engine's name of a run-time platform; a number outside its list shows as the number.
std::string RuntimePlatformName(engine::RuntimePlatform platform) {
    using P = engine::RuntimePlatform;
    switch (platform) {
        case P::OSXEditor: return "OSXEditor";
        case P::OSXPlayer: return "OSXPlayer";
        case P::WindowsPlayer: return "WindowsPlayer";
        case P::WindowsEditor: return "WindowsEditor";
        case P::IPhonePlayer: return "IPhonePlayer";
        case P::Android: return "Android";
        case P::LinuxPlayer: return "LinuxPlayer";
        case P::LinuxEditor: return "LinuxEditor";
        case P::WebGLPlayer: return "WebGLPlayer";
        case P::WSAPlayerX86: return "WSAPlayerX86";
        case P::WSAPlayerX64: return "WSAPlayerX64";
        case P::WSAPlayerARM: return "WSAPlayerARM";
        case P::PS4: return "PS4";
        case P::XboxOne: return "XboxOne";
        case P::tvOS: return "tvOS";
        case P::Switch: return "Switch";
        case P::GameCoreXboxSeries: return "GameCoreXboxSeries";
        case P::GameCoreXboxOne: return "GameCoreXboxOne";
        case P::PS5: return "PS5";
        case P::EmbeddedLinuxArm64: return "EmbeddedLinuxArm64";
        case P::EmbeddedLinuxArm32: return "EmbeddedLinuxArm32";
        case P::EmbeddedLinuxX64: return "EmbeddedLinuxX64";
        case P::EmbeddedLinuxX86: return "EmbeddedLinuxX86";
        case P::LinuxServer: return "LinuxServer";
        case P::WindowsServer: return "WindowsServer";
        case P::OSXServer: return "OSXServer";
        case P::VisionOS: return "VisionOS";
    }
    return std::to_string(static_cast<std::int32_t>(platform));
}

// How a value shows in the adapter's lines: in its log form, bare texts by their size.
std::string ValueText(const JsonAOT::Json& value) {
    return value.is_null() ? std::string()
                           : ZenkoLogFormUtil::OfJson(detail::CallbackTextForm(value));
}

// The text of an engine value, for the wrong-id line of the worker-thread wait.
std::string ValueText(const engine::Value& value) {
    // A 32-bit signed integer has no case of its own, because _CallbackThread comes here only
    // after TryGet<std::int32_t> has failed. A text is shown by its size, so its content stays out
    // of the log.
    if (value.isNone()) return {};
    if (auto v = value.Get<std::int64_t>()) return std::to_string(*v);
    if (auto v = value.Get<std::uint32_t>()) return std::to_string(*v);
    if (auto v = value.Get<std::string>()) return detail::TextBySize(v->size());
    return std::string(value.typeName());  // other kinds by their name
}

// Logs without an adapter object, for code that may run when none is at hand, such as the debug
// callbacks and the polling thread.
void ToolkitLog(std::string_view text, ELogLevel level) {
    ZenkoSDKToolKit::ZenkoLog(text, level);
}

// The pending table: none until the first Init, which replaces it by an empty one. Locked, since
// a wait may poll it from a worker thread.
std::mutex g_pendingMutex;
// An absent table and an empty one differ: without a table SetPendingResult drops the value and
// logs an error, while an empty table simply holds no result yet.
std::optional<std::map<std::int32_t, JsonAOT::Json>> g_callbackPendingSignal;

std::mutex g_sleeperMutex;
ZenkoSDKAdapterBase::SyncSleeper g_sleeper;

}  // namespace

// ---- Set-up -----------------------------------------------------------------------------------

std::string ZenkoSDKAdapterBase::ZenkoLog(std::string_view msg, ELogLevel level) {
    return ZenkoSDKToolKit::ZenkoLog(msg, level);
}

void ZenkoSDKAdapterBase::Invoke(const TransEntity& entity, bool isPositive) {
    (void)entity;
    (void)isPositive;
}

EPlatform ZenkoSDKAdapterBase::PlatformOfRuntime(std::int32_t number) {
    // The engine's platforms 0 to 11: macOS editor and player, Windows player, four retired web
    // and dashboard players (6 unassigned), Windows editor, iPhone, two retired consoles, Android.
    static constexpr EPlatform kTable[12] = {
        EPlatform::iOS,    EPlatform::iOS,    EPlatform::Windows, EPlatform::Common,
        EPlatform::Common, EPlatform::Common, EPlatform::Common,  EPlatform::Windows,
        EPlatform::iOS,    EPlatform::Common, EPlatform::Common,  EPlatform::Android};
    // Numbers outside the table and the three cases below fall back to Common: 8 gives iOS and 11
    // gives Android, but 12 and -1 give Common.
    if (number >= 0 && number < 12) return kTable[number];
    if (number == 31) return EPlatform::iOS;  // tvOS
    if (number == 50) return EPlatform::WxMiniGame;
    if (number == 51) return EPlatform::OpenHarmony;
    return EPlatform::Common;
}

// Stores the area and platform that the later set-up steps read, so it must run before
// _LoadInitCallback, which branches on the area. A concrete platform is kept as given; Common is
// replaced by the one the program runs on, for example Android for run-time number 11. It can
// still end as Common when the run-time platform has no entry in PlatformOfRuntime.
void ZenkoSDKAdapterBase::_InitAdapter(EArea newArea, EPlatform newPlatform) {
    area = newArea;
    ZenkoLog("_InitAdapter：" + EnumText(newPlatform), ELogLevel::Debug);
    std::string text = "通用适配器已被设置为：";
    if (newPlatform == EPlatform::Common) {
        const engine::RuntimePlatform runtime = engine::Application::platform();
        ZenkoLog("当前平台:" + RuntimePlatformName(runtime), ELogLevel::Debug);
        newPlatform = PlatformOfRuntime(static_cast<std::int32_t>(runtime));
        text = "通用适配器已跟随目标平台变更为：";
    }
    platform = newPlatform;
    ZenkoLog(text + EnumText(platform), ELogLevel::Debug);
    ZenkoLog("初始化消息队列, platform = " + EnumText(platform), ELogLevel::Debug);
    // The queue is set up with the resolved platform, so this has to follow the replacement of
    // Common above.
    if (MessageManager* manager = MonoSingleton<MessageManager>::Instance()) {
        manager->InitPlatform(platform);
    }

    // The object is looked up before it is created, and the listener is added only if absent, so a
    // repeated set-up does not leave a second listener on it.
    engine::SceneObject* listener = engine::SceneObject::Find("ZenkoSDK");
    if (listener == nullptr) listener = engine::SceneObject::Create("ZenkoSDK");
    if (listener == nullptr) return;  // no frame loop: logged there
    if (listener->GetComponent<ZenkoSDKListener>() == nullptr) {
        listener->AddComponent<ZenkoSDKListener>();
    }
    engine::Object::DontDestroyOnLoad(listener);
}

void ZenkoSDKAdapterBase::_LoadPresedure() {
    ZenkoLog("load procedure when init", ELogLevel::Debug);
}

// Only the Mainland area takes the callback over; for another area it is released when this method
// returns, and nothing is registered.
void ZenkoSDKAdapterBase::_LoadInitCallback(std::shared_ptr<IZenkoInitCallback> init_callback) {
    ZenkoLog("load init callbacks in " + EnumText(area), ELogLevel::Debug);
    if (area == EArea::Mainland)
        ZenkoSDKAdapterMainland::LoadInitCallback(std::move(init_callback));
}

// The platform and queue are set up before the callback is registered. All steps but the last run
// again on each call; only _InitOnce is guarded by its flag.
void ZenkoSDKAdapterBase::InitAdapter(EArea newArea, EPlatform newPlatform,
                                      std::shared_ptr<ZenkoBaseCallback> callback) {
    ZenkoLog("_InitAdapter[ZenkoBaseCallback]：" + EnumText(newPlatform), ELogLevel::Debug);
    _InitAdapter(newArea, newPlatform);
    _LoadPresedure();
    ZenkoCallbackManager::OnInitCallback(std::move(callback));
    _InitOnce();
}

void ZenkoSDKAdapterBase::InitAdapter(EArea newArea, EPlatform newPlatform,
                                      std::shared_ptr<IZenkoInitCallback> init_callback) {
    ZenkoLog("_InitAdapter[IZenkoInitCallback]：" + EnumText(newPlatform), ELogLevel::Debug);
    _InitAdapter(newArea, newPlatform);
    _LoadPresedure();
    _LoadInitCallback(std::move(init_callback));
    _InitOnce();
    ZenkoLog("finished init adapter", ELogLevel::Debug);
}

// A literal nullptr converts equally well to both shared_ptr types, so without this overload such
// a call would be ambiguous. It takes the ZenkoBaseCallback path with an empty pointer.
void ZenkoSDKAdapterBase::InitAdapter(EArea newArea, EPlatform newPlatform, std::nullptr_t) {
    InitAdapter(newArea, newPlatform, std::shared_ptr<ZenkoBaseCallback>());
}

// Pairs with _DisInitOnce through _inited: a second call in a row does nothing, and after DisInit
// the next InitAdapter passes through here again.
void ZenkoSDKAdapterBase::_InitOnce() {
    if (_inited) return;
    ZenkoLog("init once for every adapters", ELogLevel::Debug);
    _inited = true;
}

void ZenkoSDKAdapterBase::_DisInitOnce() {
    if (!_inited) return;
    ZenkoLog("disinit once for every adapters", ELogLevel::Debug);
    _inited = false;
}

// Starts from a clean state: old handlers are removed and results still waiting in the pending
// table are discarded. SetPendingResult stores nothing until this has run once.
void ZenkoSDKAdapterBase::Init() {
    ZenkoLog("初始化ZenkoSDK", ELogLevel::Debug);
    callbackActions.clear();
    {
        std::lock_guard lock(g_pendingMutex);
        g_callbackPendingSignal.emplace();
    }
    InitFunctionMap();
}

// Registers the handler for COMMON_EVENT; insert_or_assign replaces an earlier one, so running it
// again is harmless to the map.
void ZenkoSDKAdapterBase::InitFunctionMap() {
    callbackActions.insert_or_assign(
        ZenkoSDKApiConstant::COMMON_EVENT,
        [](IZenkoSDKCallback<JsonAOT::Json>& callback, const JsonAOT::Json& param) {
            // This line goes straight to the engine's log instead of through the toolkit, so
            // ValueText has to do the masking. A null parameter is logged as empty text but not
            // delivered.
            engine::Log::Info("执行Common回调：" + ValueText(param));
            if (!param.is_null()) callback.onCommonResult(param);
        });
}

// Clears only the once-flag; the handlers and the pending table keep their contents until the next
// Init.
void ZenkoSDKAdapterBase::DisInit() {
    ZenkoLog("销毁ZenkoSDK", ELogLevel::Debug);
    _DisInitOnce();
}

// ---- Calls ------------------------------------------------------------------------------------

CallApiResult ZenkoSDKAdapterBase::CallApi(EventCode eventid,
                                           const google::protobuf::Descriptor* returndatadesc) {
    ZenkoLogIfShown("直接调用接口", ELogLevel::Debug);
    // An empty BaseObj serves as the request of a call without parameters, so the other overload
    // receives a real message. It lives on this stack frame and is valid only until that call
    // returns.
    const BaseObj request;
    return CallApi(eventid, &request, returndatadesc);
}

void ZenkoSDKAdapterBase::LogCallStart(EventCode eventid) {
    ZenkoLogIfShown(ELogLevel::Debug,
                    [&] { return "Call SDK Func in PB: " + sdk::schema::EventCodeName(eventid); });
}

CallApiResult ZenkoSDKAdapterBase::MainlandAdditionalWorks(EventCode eventid, const PbMessage* data,
                                                           const PBCallback& callback) {
    return ZenkoSDKAdapterMainland::AdditionalWorks(eventid, data, callback);
}

// Picks the callback in three steps: the one given, the last one the pool knows for this event,
// then a debug callback that only logs. Id 0 means that the pool has no earlier callback. An id
// whose callback can no longer be found also falls through to the debug one, so the result is not
// null.
PBCallback ZenkoSDKAdapterBase::ChooseProtoCallback(EventCode eventid, PBCallback callback) {
    if (callback != nullptr) return callback;
    ZenkoLogIfShown("PB回调参数为空", ELogLevel::Debug);
    ZenkoSDKCallbackPool& pool = ZenkoSDKCallbackPool::instance();
    if (const std::int64_t last = pool.GetCallbackIdByPBEventId(eventid); last != 0) {
        ZenkoLogIfShown("存在历史回调，使用历史回调", ELogLevel::Debug);
        if (PBCallback found = pool.GetPBCallbackById(last)) return found;
    }
    ZenkoLogIfShown("不存在历史回调，使用调试回调", ELogLevel::Debug);
    // The callback outlives any adapter, so it logs through the toolkit.
    return std::make_shared<ZenkoCallbackBasicProto<BaseObj>>([](const BaseObj* result) {
        ToolkitLog("default callback base obj result:", ELogLevel::Debug);
        ToolkitLog(result ? ZenkoLogFormUtil::OfMessage(*result) : std::string(), ELogLevel::Debug);
    });
}

JsonCallback ZenkoSDKAdapterBase::ChooseJsonCallback(JsonCallback callback, std::string_view log) {
    if (callback != nullptr) return callback;
    ZenkoLogIfShown("回调为空，使用调试回调", ELogLevel::Debug);
    return std::make_shared<ZenkoCallbackBasic<JsonAOT::Json>>(
        [log = std::string(log)](const JsonAOT::Json& value) {
            ToolkitLog(log + ValueText(value), ELogLevel::Debug);
        });
}

// Does nothing for an event without a registered return type. Otherwise the event id is kept once
// in stableCallbacks, however often it is called, and a null value is stored in the pool under
// this call's own id.
void ZenkoSDKAdapterBase::NoteReturnValue(std::uint64_t eventid, std::int64_t id) {
    const std::optional<JsonAOT::JsonTypeDesc> type =
        ZenkoSDKApiConstant::Structs::instance().GetReturnValueTypeByEventId(eventid);
    if (!type) return;
    ZenkoLogIfShown(ELogLevel::Debug, [&] { return "存在返回值, type:" + type->name; });
    if (std::find(stableCallbacks.begin(), stableCallbacks.end(), eventid) ==
        stableCallbacks.end()) {
        stableCallbacks.push_back(eventid);
    }
    ZenkoSDKCallbackPool::instance().SetSynchronousCallback(id, JsonAOT::Json());
}

// Sends one request and returns one of four outcomes: nothing, a parsed message, the raw answer
// text or a JSON value. The answer text counts only when a return descriptor is given; in the
// other cases the pool is asked for a value stored under the callback id.
CallApiResult ZenkoSDKAdapterBase::SendRequest(EventCode eventid, std::int64_t callbackId,
                                               const PbMessage* data, const PbMessage& prototype,
                                               const google::protobuf::Descriptor* returndatadesc) {
    // Owns the substitute request. It is declared at function level because data points into it
    // until the request is packed.
    std::unique_ptr<PbMessage> made;
    if (data == nullptr) {
        ZenkoLog("parameter data is null", ELogLevel::Warning);
        // New gives an empty message of the prototype's concrete type, so the packed Any still
        // names the type that belongs to the call.
        made.reset(prototype.New());
        data = made.get();
    }
    ZenkoLogIfShown(ELogLevel::Debug,
                    [&] { return "parameter data type:" + data->GetDescriptor()->full_name(); });
    // The request's text form is the costliest line of a call: built only when it shows.
    ZenkoLogIfShown(ELogLevel::Debug,
                    [&] { return "Parameter data:" + ZenkoLogFormUtil::OfMessage(*data); });

    BaseObj envelope;
    envelope.set_eventid(eventid);
    envelope.set_callbackid(callbackId);
    Result* result = envelope.mutable_basedata();
    result->set_result(0);
    result->set_message("message");

    // Nothing of a failed send may throw into the caller (the launcher's reports never fail).
    std::string answer;
    try {
        // PackFrom reports failure by returning false; throwing here leads it into the same
        // handler as a failed send, which logs it and returns an empty result.
        if (!result->mutable_resultdata()->PackFrom(*data)) {
            throw std::length_error("the request is too large to pack");
        }
        if (MessageManager* manager = MonoSingleton<MessageManager>::Instance()) {
            answer = manager->OnSendMessage(envelope);
        }
    } catch (const std::exception& e) {
        ZenkoLog("failed to send " + sdk::schema::EventCodeName(eventid) + ": " + e.what(),
                 ELogLevel::Error);
        return {};
    }

    if (returndatadesc != nullptr && !answer.empty()) {
        // An answer that cannot be decoded into the wanted type is not lost: the caller gets its
        // text unchanged.
        if (std::shared_ptr<PbMessage> message = _HandlePBReturn(answer, *returndatadesc)) {
            return message;
        }
        return answer;
    }
    ZenkoSDKCallbackPool& pool = ZenkoSDKCallbackPool::instance();
    bool exists = false;
    JsonAOT::Json value = pool.GetPBSynchronousCallbackId(callbackId, exists);
    if (!exists) return {};
    ZenkoLogIfShown(ELogLevel::Debug, [&] { return "fetched callback resu:" + ValueText(value); });
    // The slot goes back to null once its value is taken, so one value is not returned twice. If
    // id 7 holds a value, the first read returns it; a second read finds the entry but null and
    // returns nothing.
    pool.SetPBSynchronousCallback(callbackId, JsonAOT::Json());
    if (value.is_null()) return {};
    return value;
}

// Undoes the layers of an answer in order: Base64 text, BaseObj envelope, then the Any in its
// result data, unpacked as the type in desc. A layer that fails gives null, on which SendRequest
// falls back to the raw text.
std::shared_ptr<PbMessage> ZenkoSDKAdapterBase::_HandlePBReturn(
    const std::string& syncres, const google::protobuf::Descriptor& desc) {
    if (syncres.empty()) return nullptr;
    ZenkoLogIfShown(ELogLevel::Debug,
                    [&] { return "处理PB直接返回的数据：" + std::to_string(syncres.size()); });
    const std::optional<std::string> bytes = sdk::schema::Base64Decode(syncres);
    if (!bytes) {
        ZenkoLog("failed to get sync_res:the answer is not Base64 text", ELogLevel::Error);
        return nullptr;
    }
    const std::optional<BaseObj> envelope = sdk::schema::Parse<BaseObj>(*bytes);
    if (!envelope) {
        ZenkoLog("failed to parse sync_ret_base:the answer is not a BaseObj", ELogLevel::Error);
        return nullptr;
    }
    ZenkoLogIfShown(ELogLevel::Debug, [&] {
        return "Parsed return base data ：" + ZenkoLogFormUtil::OfMessage(*envelope);
    });
    // Protobuf getters return a default instance for an absent field, so without these checks an
    // empty Any would be passed on to Unpack.
    if (!envelope->has_basedata() || !envelope->basedata().has_resultdata()) return nullptr;
    return sdk::schema::Unpack(envelope->basedata().resultdata(), desc);
}

// ---- Waits ------------------------------------------------------------------------------------

void ZenkoSDKAdapterBase::SetSyncSleeper(SyncSleeper sleeper) {
    // An empty sleeper brings back the real sleep of the thread.
    std::lock_guard lock(g_sleeperMutex);
    g_sleeper = std::move(sleeper);
}

void ZenkoSDKAdapterBase::SyncSleep() {
    SyncSleeper sleeper;
    {
        std::lock_guard lock(g_sleeperMutex);
        // The sleeper is copied under the lock and run outside it, so a long pause does not hold
        // up SetSyncSleeper, and a sleeper may replace itself.
        sleeper = g_sleeper;
    }
    const std::chrono::milliseconds pause(SYNC_DURATION);
    if (sleeper) {
        sleeper(pause);
    } else {
        std::this_thread::sleep_for(pause);
    }
}

void ZenkoSDKAdapterBase::SetPendingResult(std::int32_t callbackid, JsonAOT::Json value) {
    std::lock_guard lock(g_pendingMutex);
    if (!g_callbackPendingSignal) {
        ToolkitLog("callback pending signal is null!", ELogLevel::Error);
        return;
    }
    // A later result for the same id overwrites the earlier one. Storing null puts the id back to
    // waiting, since PendingForAsyncResult skips null values.
    g_callbackPendingSignal->insert_or_assign(callbackid, std::move(value));
}

// Blocks the calling thread until a result for the id arrives or duration runs out. duration
// counts passes, not milliseconds, and is handed back reduced: starting from 3, a result seen on
// the second check leaves 2, and a timeout leaves 0. On a timeout value is untouched; a start of 0
// or less times out without a check.
void ZenkoSDKAdapterBase::PendingForAsyncResult(std::int32_t callbackid, JsonAOT::Json& value,
                                                std::int32_t& duration) {
    while (duration > 0) {
        bool table = false;
        std::optional<JsonAOT::Json> found;
        {
            std::lock_guard lock(g_pendingMutex);
            table = g_callbackPendingSignal.has_value();
            if (table) {
                auto it = g_callbackPendingSignal->find(callbackid);
                if (it != g_callbackPendingSignal->end() && !it->second.is_null()) {
                    // The result is copied out, so it stays in the table, and the lock is released
                    // before logging or sleeping; otherwise SetPendingResult could not store
                    // anything during the wait.
                    found = it->second;
                }
            }
        }
        // A missing table does not end the wait: the pass is still counted, and a later one can
        // succeed if Init has created the table by then.
        if (!table) {
            ZenkoLog("callback pending signal is null!", ELogLevel::Error);
        } else if (found) {
            value = std::move(*found);
            ZenkoLogIfShown(ELogLevel::Debug,
                            [&] { return "成功获取异步的结果:" + ValueText(value); });
            return;
        }
        SyncSleep();
        --duration;
    }
    ZenkoLog("等候异步的结果超时", ELogLevel::Warning);
}

// Polls the pool on a blocked thread and only logs what it finds; the value stays in the pool for
// others. It ends when the id has no entry, when a value is there, or after SYNC_MAX_RETURN_TIMES
// pauses. The id must be held as a 32-bit signed integer, as another kind is logged and ends the
// work at once.
void ZenkoSDKAdapterBase::_CallbackThread(const engine::Value& callbackid) {
    const std::int32_t* id = callbackid.TryGet<std::int32_t>();
    if (id == nullptr) {
        ToolkitLog("callback thread for sync return get wrong callbackid:" + ValueText(callbackid),
                   ELogLevel::Debug);
        return;
    }
    ZenkoSDKCallbackPool& pool = ZenkoSDKCallbackPool::instance();
    for (std::int32_t poll = 0; poll < SYNC_MAX_RETURN_TIMES; ++poll) {
        SyncSleep();
        bool exists = false;
        const JsonAOT::Json value = pool.GetPBSynchronousCallbackId(*id, exists);
        if (!exists) {
            ToolkitLog("do not exists sync return value ", ELogLevel::Debug);
            return;
        }
        if (!value.is_null()) {
            ToolkitLog("fetched callback resu:" + ValueText(value), ELogLevel::Debug);
            return;
        }
    }
    ToolkitLog("timeout when fetch sync result:", ELogLevel::Warning);
}

// The frame-loop form of the wait: it yields between checks instead of blocking. Both parameters
// are taken by value because the coroutine keeps them across its pauses, when a caller's own
// variables may be gone. Unlike in _CallbackThread, a missing entry does not end the wait but uses
// up one pass.
engine::Routine ZenkoSDKAdapterBase::_WaitingForCallback(
    std::int64_t callback_id, std::function<void(const JsonAOT::Json&)> onFound) {
    ZenkoSDKCallbackPool& pool = ZenkoSDKCallbackPool::instance();
    for (std::int32_t pass = 0; pass < SYNC_MAX_RETURN_TIMES; ++pass) {
        // SYNC_DURATION is in milliseconds and the wait takes seconds. The divisor is 1000.0
        // because an integer division would turn 50 into 0 instead of 0.05.
        co_yield engine::WaitForSeconds(SYNC_DURATION / 1000.0);
        bool exists = false;
        JsonAOT::Json value = pool.GetPBSynchronousCallbackId(callback_id, exists);
        if (!exists) {
            ZenkoLog("do not exists sync return value ", ELogLevel::Debug);
            co_yield nullptr;
            continue;
        }
        if (!value.is_null()) {
            ZenkoLogIfShown(ELogLevel::Debug,
                            [&] { return "fetched callback resu:" + ValueText(value); });
            // The slot is emptied before onFound runs, so a later pass does not deliver the same
            // value again, and a new value stored during the callback is not wiped.
            pool.SetPBSynchronousCallback(callback_id, JsonAOT::Json());
            if (onFound) onFound(value);
            co_yield nullptr;
        }
    }
    ZenkoLog("timeout for receive sync return", ELogLevel::Debug);
    co_yield nullptr;
}

}  // namespace NeboZenkoSDK_Common
