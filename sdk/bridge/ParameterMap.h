#pragma once
// Named for translating between JSON event ids and EventCode numbers; there is no such
// translation (each path uses its own ids), so the answers are fixed.

#include <cstdint>
#include <map>

#include "sdk/bridge/Singleton.h"
#include "sdk/schema/Event.pb.h"

namespace NeboZenkoSDK_Common {

class ParameterMap : public Singleton<ParameterMap> {
public:
    ParameterMap() { _codeMap.clear(); }

    // Always Error (0).
    EventCode GetPBEventCodeByHexEventCode(std::uint64_t code) const;
    // Always 1.
    std::uint64_t GetHexEventCodeByPBEventCode(EventCode code) const;

private:
    static inline std::map<std::uint64_t, EventCode> _codeMap;
};

}  // namespace NeboZenkoSDK_Common
