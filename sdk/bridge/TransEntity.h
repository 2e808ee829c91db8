#pragma once
// The transfer records of the bridge's JSON path, and the classes named for translating between
// EventCode numbers and JSON event ids. There is no such translation: each path uses its own
// ids, so these tables stay empty and their lookups give fixed answers.

#include <cstdint>
#include <map>
#include <string>

#include "sdk/bridge/JsonUtils.h"
#include "sdk/bridge/Singleton.h"
#include "sdk/bridge/ZenkoEnums.h"

namespace NeboZenkoSDK_Common {

// One call or answer on the JSON path; its JSON form is {"event_id":…,"callback_id":…,"result":…}.
struct TransEntity {
    std::uint64_t event_id = 0;
    std::int64_t callback_id = 0;
    // The parameter of the call, or the answer.
    JsonAOT::Json result;
    ZENKO_JSON_RECORD(TransEntity, ZENKO_JSON_FIELD(event_id), ZENKO_JSON_FIELD(callback_id),
                      ZENKO_JSON_FIELD(result))
};

// The parts of a JSON event id as separate fields, with the call's parameter.
struct TransDetailEntity {
    EArea area_code = EArea::Global;
    EPlatform platform_code = EPlatform::Common;
    EModule module_code = EModule::Common;
    std::uint64_t function_code = 0;
    std::int64_t callback_code = 0;
    JsonAOT::Json result;
    ZENKO_JSON_RECORD(TransDetailEntity, ZENKO_JSON_FIELD(area_code),
                      ZENKO_JSON_FIELD(platform_code), ZENKO_JSON_FIELD(module_code),
                      ZENKO_JSON_FIELD(function_code), ZENKO_JSON_FIELD(callback_code),
                      ZENKO_JSON_FIELD(result))
};

class PBToolkit : public Singleton<PBToolkit> {
public:
    PBToolkit();

    // The JSON id of an EventCode number; logs "pb eventid not found!:" and gives 1 when unknown.
    std::uint64_t PBEventId2JsonEventId(std::int32_t eid) const;
    // The EventCode number of a JSON id; logs the same line and gives 0 when unknown.
    std::int32_t JsonEventId2PBEventId(std::uint64_t eid) const;
    static void GeneratePB() {}

    std::map<std::uint64_t, std::int32_t> eventIdMap;
    std::map<std::int32_t, std::uint64_t> pbEventIdMap;
};

class ParameterHelper {
public:
    // Always "": there is no return key for the protobuf path.
    static std::string GetReturnKeyByEventId(std::uint64_t eventid);
    static std::string GetParameterKey(std::uint64_t eventid, const JsonAOT::JsonTypeDesc* type,
                                       std::string_view key);
};

}  // namespace NeboZenkoSDK_Common
