/*
 * Answers both lookups with constants, ignoring the argument and never reading the map.
 */
#include "sdk/bridge/ParameterMap.h"

namespace NeboZenkoSDK_Common {

EventCode ParameterMap::GetPBEventCodeByHexEventCode(std::uint64_t) const {
    return Error;
}

std::uint64_t ParameterMap::GetHexEventCodeByPBEventCode(EventCode) const {
    return 1;
}

}  // namespace NeboZenkoSDK_Common
