#pragma once
// The bridge's log: one line per message, in the form
//   [yyyy-MM-dd HH:mm:ss] [tag] [LEVEL]: message
// with the local time, the tag "ZenkoSDK_Nebo" (or "ZenkoSDK_Nebo_" and the caller's sub-tag) and
// the level name. Lines below the minimum level (DEBUG at start) are dropped; every other line
// goes to the engine's information log, whatever its level. Every line is shown in its log form
// (ZenkoLogFormUtil::OfJson), so no credential inside it is readable.
//
// Safe from any thread: the level is atomic and the clock is swapped under a lock.

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "sdk/bridge/ZenkoEnums.h"

namespace NeboZenkoSDK_Common {

class ZenkoLogger {
public:
    // Gives the current local date and time; tests inject a fixed one.
    using LocalClock = std::function<std::chrono::local_seconds()>;

    static void SetLogLevel(LogLevel logLevel);
    // An empty clock restores the machine's local time.
    static void SetClock(LocalClock clock);

    // Whether a line at `level` is written: at or above the minimum level, with someone reading
    // the engine's information log. Check it before building a costly message.
    static bool Shows(LogLevel level) {
        return static_cast<int>(level) >= s_level.load(std::memory_order_relaxed) &&
               engine::Log::Shows(engine::LogLevel::Info);
    }

    // An empty tag gives the plain tag "ZenkoSDK_Nebo".
    static void Log(std::string_view tag, std::string_view message, LogLevel level);

    static void Debug(std::string_view tag, std::string_view message);
    static void Debug(std::string_view message);
    static void Info(std::string_view tag, std::string_view message);
    static void Info(std::string_view message);
    static void Warn(std::string_view tag, std::string_view message);
    static void Warn(std::string_view message);
    static void Error(std::string_view tag, std::string_view message);
    static void Error(std::string_view message);

    // The line that Log writes, without the level filter; exposed for the tests of the format.
    static std::string FormatLine(std::chrono::local_seconds time, std::string_view tag,
                                  std::string_view message, LogLevel level);

private:
    // The minimum level, DEBUG at start.
    static constinit inline std::atomic<int> s_level{static_cast<int>(LogLevel::DEBUG)};
};

}  // namespace NeboZenkoSDK_Common
