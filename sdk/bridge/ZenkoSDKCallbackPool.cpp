/*
 * Callbacks are registered under ids here, then found again by id or by way of an event, and
 * results are parked per id for a caller that polls. An answer known only by its event takes two
 * steps: event to id, then id to callback. The JSON and protobuf methods are thin fronts that pick
 * a space and share the same templates for adding, reading types and handling slots. The mutex
 * covers the slots alone, so registrations and event maps must not be changed while another thread
 * uses them.
 */
#include "sdk/bridge/ZenkoSDKCallbackPool.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "sdk/schema/EventCodeName.h"

namespace NeboZenkoSDK_Common {
namespace {

// Upper-case hexadecimal without leading zeros, as the JSON event ids are written.
std::string HexText(std::uint64_t value) {
    // A 64-bit value needs at most 16 hex digits plus the terminator, so 24 bytes cannot truncate;
    // 255 gives "FF" and 0 gives "0".
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(value));
    return buffer;
}

}  // namespace

ZenkoSDKCallbackPool::ZenkoSDKCallbackPool() {
    engine::Log::Info("Instantiate Callback Pool");
}

template <class T>
std::int64_t ZenkoSDKCallbackPool::Add(Space<T>& space,
                                       std::shared_ptr<IZenkoSDKCallback<T>> callback,
                                       const CallbackParameterType& type) {
    // Read before the push below, because it selects the wording of both the error and the
    // information lines.
    const bool first = space.registrations.empty();
    if (callback == nullptr) {
        // Handing out an id without a callback would let the next registration take the same
        // id, and an answer meant for one call reach the other.
        engine::Log::Error(first ? "error in add first callback callback is null"
                                 : "error in add callback:callback is null");
        return 0;
    }
    // The size counts freed holes too: with ids 1 to 3 and 2 freed, the size is still 3 and the
    // new id is 4, stored at index 3.
    const std::int64_t id = static_cast<std::int64_t>(space.registrations.size()) + 1;
    if (engine::Log::Shows(engine::LogLevel::Info)) {
        // The type name has to be taken before the push, which moves the callback out and leaves
        // this pointer null.
        const std::string& callbackType = DynamicTypeName(*callback);
        engine::Log::Info(space.registerText + callbackType);
        if (first) {
            engine::Log::Info("回调Id为：1, 保存回调类型：" + type.fullName);
        } else {
            // The stored callback's type, then its text form, which for a callback is its type
            // name.
            engine::Log::Info(callbackType);
            engine::Log::Info(callbackType);
            engine::Log::Info("回调Id为：" + std::to_string(id) + " 保存回调类型:" + type.fullName);
        }
    }
    // Only the address of the type record is kept, so the record must outlive the registration;
    // those from CallbackParameterType::Of are function-local statics and do.
    space.registrations.push_back({std::move(callback), &type});
    return id;
}

// Add is defined in this source file but called from the AddCallback templates in the header, so
// other sources link only against the instantiations named here.
template std::int64_t ZenkoSDKCallbackPool::Add<JsonAOT::Json>(Space<JsonAOT::Json>&, JsonCallback,
                                                               const CallbackParameterType&);
template std::int64_t ZenkoSDKCallbackPool::Add<PbMessage>(Space<PbMessage>&, PBCallback,
                                                           const CallbackParameterType&);

void ZenkoSDKCallbackPool::AddCallbackIdByEventId(std::uint64_t eventid, std::int64_t callbackid) {
    if (engine::Log::Shows(engine::LogLevel::Info)) {
        engine::Log::Info("json eventid:" + HexText(eventid) + "保存回调Id：" +
                          std::to_string(callbackid));
    }
    // The id is stored unchecked; whether it names a live registration shows only when it is
    // looked up.
    m_evtIdCallbackIdDict[eventid] = callbackid;
}

void ZenkoSDKCallbackPool::AddCallbackIdByPBEventId(EventCode eventid, std::int64_t callbackid) {
    const auto code = static_cast<std::int32_t>(eventid);
    if (engine::Log::Shows(engine::LogLevel::Info)) {
        engine::Log::Info("pb eventid:" + sdk::schema::EventCodeName(code) + "保存回调Id：" +
                          std::to_string(callbackid));
    }
    // Negative numbers must be sorted out before the cast to size_t, which would turn -1 into a
    // huge index. 65535 is the last number for the table; 65536 goes to the map.
    if (code < 0 || code >= kEventTableBound) {
        m_pbEvtIdCallbackIdDict[code] = callbackid;
        return;
    }
    const auto index = static_cast<std::size_t>(code);
    // The table grows only as far as the highest number seen: event 5 on an empty table makes six
    // entries, with 0 to 4 marked kNoEntry.
    if (index >= m_pbEventTable.size()) m_pbEventTable.resize(index + 1, kNoEntry);
    m_pbEventTable[index] = callbackid;
}

namespace {

void LogLookup(const char* what, std::int64_t id) {
    if (engine::Log::Shows(engine::LogLevel::Info)) engine::Log::Info(what + std::to_string(id));
}

}  // namespace

JsonCallback ZenkoSDKCallbackPool::GetCallbackById(std::int64_t id) const {
    LogLookup("获取回调：", id);
    // Find misses on freed ids as well as on ids out of range. The caller gets a shared pointer of
    // its own, so the callback outlives a later FreeCallbackById for as long as that is held.
    if (const auto* found = m_json.Find(id)) return found->callback;
    engine::Log::Warning("未找到对应的Callback！" + std::to_string(id));
    return nullptr;
}

PBCallback ZenkoSDKCallbackPool::GetPBCallbackById(std::int64_t id) const {
    LogLookup("获取PB回调：", id);
    if (const auto* found = m_pb.Find(id)) return found->callback;
    engine::Log::Warning("未找到对应的Callback！" + std::to_string(id));
    return nullptr;
}

std::int64_t ZenkoSDKCallbackPool::GetCallbackIdByEventId(std::uint64_t eventid) const {
    if (engine::Log::Shows(engine::LogLevel::Info)) {
        engine::Log::Info("通过eventid获取回调Id：" + HexText(eventid));
    }
    if (auto it = m_evtIdCallbackIdDict.find(eventid); it != m_evtIdCallbackIdDict.end()) {
        return it->second;
    }
    engine::Log::Warning("未找到CallbackId！");
    return 0;
}

std::int64_t ZenkoSDKCallbackPool::GetCallbackIdByPBEventId(EventCode code) const {
    const auto number = static_cast<std::int32_t>(code);
    if (engine::Log::Shows(engine::LogLevel::Info)) {
        engine::Log::Info("通过EventCode获取回调Id：" + sdk::schema::EventCodeName(number));
    }
    // This range test must match the one in AddCallbackIdByPBEventId, or an id would be sought
    // where it was not put. An in-range number without an entry goes straight to the warning,
    // since the map cannot hold it.
    if (number >= 0 && number < kEventTableBound) {
        const auto index = static_cast<std::size_t>(number);
        if (index < m_pbEventTable.size() && m_pbEventTable[index] != kNoEntry) {
            return m_pbEventTable[index];
        }
    } else if (auto it = m_pbEvtIdCallbackIdDict.find(number);
               it != m_pbEvtIdCallbackIdDict.end()) {
        return it->second;
    }
    engine::Log::Warning("未找到CallbackId！");
    return 0;
}

template <class T>
std::optional<CallbackParameterType> ZenkoSDKCallbackPool::TypeOf(const Space<T>& space,
                                                                  std::int64_t id) {
    // Add sets the type together with a non-null callback, so the pointer is valid whenever Find
    // succeeds. The record is returned as a copy.
    if (const auto* found = space.Find(id)) return *found->type;
    engine::Log::Warning("callback " + std::to_string(id) + " 没有赋予参数");
    return std::nullopt;
}

std::optional<CallbackParameterType> ZenkoSDKCallbackPool::GetCallbackParameterTypeById(
    std::int64_t id) const {
    return TypeOf(m_json, id);
}

std::optional<CallbackParameterType> ZenkoSDKCallbackPool::GetPBCallbackParameterTypeById(
    std::int64_t id) const {
    return TypeOf(m_pb, id);
}

template <class T>
JsonAOT::Json ZenkoSDKCallbackPool::SlotOf(const Space<T>& space, std::int64_t id,
                                           bool& exists) const {
    // Held until the return value has been built, so another thread cannot replace or erase the
    // slot during the copy.
    std::lock_guard lock(m_slotMutex);
    auto it = space.slots.find(id);
    exists = it != space.slots.end();
    return exists ? it->second : JsonAOT::Json();
}

template <class T>
void ZenkoSDKCallbackPool::SetSlot(Space<T>& space, std::int64_t id, JsonAOT::Json result) {
    std::lock_guard lock(m_slotMutex);
    // A second result for the same id replaces the first, and the id need not be registered.
    space.slots.insert_or_assign(id, std::move(result));
}

JsonAOT::Json ZenkoSDKCallbackPool::GetSynchronousCallbackId(std::int64_t id, bool& exists) const {
    return SlotOf(m_json, id, exists);
}

void ZenkoSDKCallbackPool::SetSynchronousCallback(std::int64_t id, JsonAOT::Json result) {
    SetSlot(m_json, id, std::move(result));
}

JsonAOT::Json ZenkoSDKCallbackPool::GetPBSynchronousCallbackId(std::int64_t id,
                                                               bool& exists) const {
    return SlotOf(m_pb, id, exists);
}

void ZenkoSDKCallbackPool::SetPBSynchronousCallback(std::int64_t id, JsonAOT::Json result) {
    SetSlot(m_pb, id, std::move(result));
}

bool ZenkoSDKCallbackPool::FreeCallbackById(std::int64_t id) {
    LogLookup("删除回调：", id);
    {
        // The inner block releases the mutex before the registration is dropped. The callback's
        // destructor may run then, and it could not use the slots if this non-recursive mutex were
        // still held.
        std::lock_guard lock(m_slotMutex);
        m_json.slots.erase(id);
    }
    // The slot is already gone at this point, even for an id without a registration, which still
    // returns false.
    if (m_json.Find(id) == nullptr) return false;
    std::vector<Registration<JsonAOT::Json>>& table = m_json.registrations;
    // The entry is blanked rather than erased, because erasing would shift every later id. With
    // ids 1 to 4, freeing 3 leaves the size at 4; freeing 4 next trims both, and the next id is 3.
    table[static_cast<std::size_t>(id - 1)] = {};
    // The next id is the largest held one plus one: freed ids at the top go.
    while (!table.empty() && table.back().callback == nullptr) table.pop_back();
    return true;
}

}  // namespace NeboZenkoSDK_Common
