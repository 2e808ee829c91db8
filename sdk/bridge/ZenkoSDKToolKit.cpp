#include "sdk/bridge/ZenkoSDKToolKit.h"

#include "sdk/bridge/ZenkoLogger.h"

namespace NeboZenkoSDK_Common {

std::string ZenkoSDKToolKit::ZenkoLog(std::string_view msg, ELogLevel level) {
    _NeboLog(msg, level);
    return std::string(msg);
}

void ZenkoSDKToolKit::_NeboLog(std::string_view msg, ELogLevel level) {
    switch (level) {
        case ELogLevel::Debug: ZenkoLogger::Log({}, msg, LogLevel::DEBUG); return;
        case ELogLevel::Info: ZenkoLogger::Log({}, msg, LogLevel::INFO); return;
        case ELogLevel::Warning: ZenkoLogger::Log({}, msg, LogLevel::WARN); return;
        case ELogLevel::Error:
        case ELogLevel::Fatal: ZenkoLogger::Log({}, msg, LogLevel::ERROR); return;
    }
    // A level outside the enumeration: the whole text becomes the tag, and the message is empty.
    std::string text = "ZenkoSDK_Nebo_Common:" + EnumText(level) + ":";
    text += msg;
    ZenkoLogger::Log(text, {}, LogLevel::INFO);
}

}  // namespace NeboZenkoSDK_Common
