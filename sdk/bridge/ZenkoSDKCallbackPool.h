#pragma once
// The callback registry: owns every callback object registered for SDK answers and hands out
// the callback ids that travel in the envelope (BaseObj.callbackId).
//
// Two id spaces, the protobuf one (every call of the bridge) and the JSON one, each counting
// from 1 on its own: a new id is the largest id of its space plus one, so an id freed from the
// top of the JSON space comes back, one freed below it does not. Beside the callbacks each space
// keeps the value type recorded at registration, the synchronous-result slots, and a map from
// each event to the id last registered for it. The spaces share nothing: freeing JSON id 3
// leaves protobuf id 3, its type and its slot as they were.
//
// Protobuf registrations live for the whole process; JSON ones until FreeCallbackById. Every
// line goes straight to the engine log, without the bridge's line format.
//
// Threads: used from the main thread, except the synchronous-result slots, which a wait may
// poll from a worker thread; they are locked.
//
// Layout: ids are dense from 1, so each space keeps its registrations in a flat table indexed by
// id, and the protobuf event map is a table indexed by event number (the schema's numbers are
// small; others go to an ordered map). A registration holds the callback's pointer and a pointer
// to its type's record, which is made once per type. Lines are built only when the engine log
// shows information lines.

#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "sdk/bridge/IZenkoSDKCallback.h"
#include "sdk/bridge/JsonFields.h"
#include "sdk/bridge/Singleton.h"
#include "sdk/bridge/ZenkoTypeName.h"
#include "sdk/schema/Event.pb.h"

namespace NeboZenkoSDK_Common {

// The value type recorded for a callback id.
struct CallbackParameterType {
    std::type_index type;
    std::string fullName;

    // One record per type, made on first use.
    template <class T>
    static const CallbackParameterType& Of() {
        static const CallbackParameterType type{std::type_index(typeid(T)), ZenkoTypeName<T>()};
        return type;
    }

    bool operator==(const CallbackParameterType& other) const { return type == other.type; }
};

class ZenkoSDKCallbackPool : public Singleton<ZenkoSDKCallbackPool> {
public:
    // The process's registry is instance(); a registry of one's own (tests, tools) starts empty.
    ZenkoSDKCallbackPool();

    // ---- Registration -------------------------------------------------------------------------
    // Registers `callback` under a new id of its space and records T as its value type. A null
    // callback is refused with an error line and gets 0, the id of no callback.
    template <class T>
    std::int64_t AddCallback(JsonCallback callback) {
        return Add(m_json, std::move(callback), CallbackParameterType::Of<T>());
    }
    template <class T>
    std::int64_t AddCallback(PBCallback callback) {
        return Add(m_pb, std::move(callback), CallbackParameterType::Of<T>());
    }

    // Maps an event to the id last registered for it (overwrites).
    void AddCallbackIdByEventId(std::uint64_t eventid, std::int64_t callbackid);
    void AddCallbackIdByPBEventId(EventCode eventid, std::int64_t callbackid);

    // ---- Lookups: none or 0 after a warning line when missing ---------------------------------
    JsonCallback GetCallbackById(std::int64_t id) const;
    PBCallback GetPBCallbackById(std::int64_t id) const;
    std::int64_t GetCallbackIdByEventId(std::uint64_t eventid) const;
    std::int64_t GetCallbackIdByPBEventId(EventCode code) const;
    std::optional<CallbackParameterType> GetCallbackParameterTypeById(std::int64_t id) const;
    std::optional<CallbackParameterType> GetPBCallbackParameterTypeById(std::int64_t id) const;

    // ---- Synchronous-result slots -------------------------------------------------------------
    // A slot is absent, present holding none (a null value), or present holding a value.
    // `exists` tells whether the slot is present. No line is written.
    JsonAOT::Json GetSynchronousCallbackId(std::int64_t id, bool& exists) const;
    void SetSynchronousCallback(std::int64_t id, JsonAOT::Json result);
    JsonAOT::Json GetPBSynchronousCallbackId(std::int64_t id, bool& exists) const;
    void SetPBSynchronousCallback(std::int64_t id, JsonAOT::Json result);

    // ---- Freeing ------------------------------------------------------------------------------
    // Removes a JSON registration with its recorded type and slot; true when the JSON space held
    // the id. The event maps are left alone, so one can keep naming a freed id (its lookups then
    // miss).
    bool FreeCallbackById(std::int64_t id);

private:
    template <class T>
    struct Registration {
        std::shared_ptr<IZenkoSDKCallback<T>> callback;  // none: a freed id
        const CallbackParameterType* type = nullptr;
    };

    template <class T>
    struct Space {
        const char* registerText;  // first word of the registration line
        // Id n at n - 1. The last entry is always a registration, so the size is the largest id.
        std::vector<Registration<T>> registrations;
        std::map<std::int64_t, JsonAOT::Json> slots;  // under m_slotMutex

        const Registration<T>* Find(std::int64_t id) const {
            if (id < 1 || id > static_cast<std::int64_t>(registrations.size())) return nullptr;
            const Registration<T>& found = registrations[static_cast<std::size_t>(id - 1)];
            return found.callback ? &found : nullptr;
        }
    };

    template <class T>
    std::int64_t Add(Space<T>& space, std::shared_ptr<IZenkoSDKCallback<T>> callback,
                     const CallbackParameterType& type);
    template <class T>
    static std::optional<CallbackParameterType> TypeOf(const Space<T>& space, std::int64_t id);
    template <class T>
    JsonAOT::Json SlotOf(const Space<T>& space, std::int64_t id, bool& exists) const;
    template <class T>
    void SetSlot(Space<T>& space, std::int64_t id, JsonAOT::Json result);

    // Event numbers from 0 up to this bound are kept in the table, others in the map.
    static constexpr std::int32_t kEventTableBound = 1 << 16;
    static constexpr std::int64_t kNoEntry = std::numeric_limits<std::int64_t>::min();

    Space<JsonAOT::Json> m_json{"注册新回调：", {}, {}};
    Space<PbMessage> m_pb{"注册PB新回调：", {}, {}};
    std::map<std::uint64_t, std::int64_t> m_evtIdCallbackIdDict;
    // The protobuf event map: ids by event number (kNoEntry: none), and numbers outside the
    // table's bound (EventCode numbers are open).
    std::vector<std::int64_t> m_pbEventTable;
    std::map<std::int32_t, std::int64_t> m_pbEvtIdCallbackIdDict;
    mutable std::mutex m_slotMutex;
};

}  // namespace NeboZenkoSDK_Common
