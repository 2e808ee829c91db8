#pragma once
// Maps the caller-facing ELogLevel onto ZenkoLogger's levels; the adapter and the callback
// objects log through it.

#include <string>
#include <string_view>

#include "sdk/bridge/Singleton.h"
#include "sdk/bridge/ZenkoEnums.h"
#include "sdk/bridge/ZenkoLogger.h"

namespace NeboZenkoSDK_Common {

class ZenkoSDKToolKit : public Singleton<ZenkoSDKToolKit> {
public:
    // Logs `msg` at `level` and returns it unchanged, whatever the level filter does with it.
    static std::string ZenkoLog(std::string_view msg, ELogLevel level);
    // Whether ZenkoLog writes a line at `level`; callers check it before building the text.
    static bool Shows(ELogLevel level) {
        switch (level) {
            case ELogLevel::Debug: return ZenkoLogger::Shows(LogLevel::DEBUG);
            case ELogLevel::Info: return ZenkoLogger::Shows(LogLevel::INFO);
            case ELogLevel::Warning: return ZenkoLogger::Shows(LogLevel::WARN);
            case ELogLevel::Error:
            case ELogLevel::Fatal: return ZenkoLogger::Shows(LogLevel::ERROR);
        }
        return ZenkoLogger::Shows(LogLevel::INFO);  // a level outside the enumeration
    }
    // Logs the text that `makeText()` builds, only when a line at `level` is written.
    template <class MakeText>
    static void LogIfShown(ELogLevel level, MakeText&& makeText) {
        if (Shows(level)) _NeboLog(makeText(), level);
    }

private:
    static void _NeboLog(std::string_view msg, ELogLevel level);
};

}  // namespace NeboZenkoSDK_Common
