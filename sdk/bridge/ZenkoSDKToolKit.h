#pragma once
// Maps the caller-facing ELogLevel onto ZenkoLogger's levels; the adapter and the callback
// objects log through it.

#include <string>
#include <string_view>

#include "sdk/bridge/Singleton.h"
#include "sdk/bridge/ZenkoEnums.h"

namespace NeboZenkoSDK_Common {

class ZenkoSDKToolKit : public Singleton<ZenkoSDKToolKit> {
public:
    // Logs `msg` at `level` and returns it unchanged, whatever the level filter does with it.
    static std::string ZenkoLog(std::string_view msg, ELogLevel level);

private:
    static void _NeboLog(std::string_view msg, ELogLevel level);
};

}  // namespace NeboZenkoSDK_Common
