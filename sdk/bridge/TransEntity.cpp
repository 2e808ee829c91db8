/*
 * Looks event ids up in one map per direction, with a logged error and a fixed fallback on a miss,
 * and answers parameter key requests with an empty string.
 */
#include "sdk/bridge/TransEntity.h"

#include "engine/core/Log.h"
#include "sdk/bridge/ZenkoSDKApiConstant.h"

namespace NeboZenkoSDK_Common {

PBToolkit::PBToolkit() {
    engine::Log::Info("Protobuffer toolkit inited");
}

std::uint64_t PBToolkit::PBEventId2JsonEventId(std::int32_t eid) const {
    // The two maps are independent: a pair added to one is unknown in the other direction until it
    // is added there too. Using find keeps a miss from inserting an entry.
    if (auto it = pbEventIdMap.find(eid); it != pbEventIdMap.end()) return it->second;
    engine::Log::Error("pb eventid not found!:" + std::to_string(eid));
    return 1;
}

std::int32_t PBToolkit::JsonEventId2PBEventId(std::uint64_t eid) const {
    if (auto it = eventIdMap.find(eid); it != eventIdMap.end()) return it->second;
    engine::Log::Error("pb eventid not found!:" + std::to_string(eid));
    return 0;
}

std::string ParameterHelper::GetReturnKeyByEventId(std::uint64_t eventid) {
    // The entry is read, but the protobuf path has no key to give for it.
    (void)ZenkoSDKApiConstant::Structs::instance().GetReturnValueTypeByEventId(eventid);
    return {};
}

std::string ParameterHelper::GetParameterKey(std::uint64_t, const JsonAOT::JsonTypeDesc*,
                                             std::string_view) {
    return {};
}

}  // namespace NeboZenkoSDK_Common
