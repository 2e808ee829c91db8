/*
 * Builds the bridge's log lines and hands them to the engine. The calls named after a level end in
 * Log, which asks Shows first, then takes the time from Now, has FormatLine build the text and
 * sends on only the masked result. The clock sits behind a mutex in an object made on first use,
 * while the minimum level is a separate atomic that needs no lock.
 */
#include "sdk/bridge/ZenkoLogger.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "engine/core/Log.h"
#include "sdk/bridge/ZenkoLogFormUtil.h"

namespace NeboZenkoSDK_Common {
namespace {

struct LoggerState {
    std::mutex clockMutex;
    ZenkoLogger::LocalClock clock;
};

LoggerState& State() {
    static auto* state = new LoggerState();  // lines may still be logged during static teardown
    return *state;
}

std::chrono::local_seconds MachineLocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    using namespace std::chrono;
    // tm counts years from 1900 and months from 0, so tm_year 100 with tm_mon 0 gives January
    // 2000.
    const local_days day{year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday};
    return day + hours{local.tm_hour} + minutes{local.tm_min} + seconds{local.tm_sec};
}

std::chrono::local_seconds Now() {
    LoggerState& state = State();
    std::lock_guard lock(state.clockMutex);
    // The clock runs while clockMutex is held, so an injected clock must neither log nor call
    // SetClock: the mutex is not recursive.
    return state.clock ? state.clock() : MachineLocalTime();
}

}  // namespace

void ZenkoLogger::SetLogLevel(LogLevel logLevel) {
    s_level.store(static_cast<int>(logLevel), std::memory_order_relaxed);
}

void ZenkoLogger::SetClock(LocalClock clock) {
    LoggerState& state = State();
    std::lock_guard lock(state.clockMutex);
    state.clock = std::move(clock);
}

std::string ZenkoLogger::FormatLine(std::chrono::local_seconds time, std::string_view tag,
                                    std::string_view message, LogLevel level) {
    using namespace std::chrono;
    // floor rounds down even for times before 1970, so the rest, time - day, stays within 0 and 24
    // hours.
    const local_days day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{time - day};
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02u-%02u %02d:%02d:%02d",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));

    std::string line;
    // The fixed parts take 43 characters when there is a sub-tag, which leaves 5 for the level
    // name before the text must grow.
    line.reserve(48 + tag.size() + message.size());
    line += '[';
    line += stamp;
    line += "] [ZenkoSDK_Nebo";
    if (!tag.empty()) {
        line += '_';
        line += tag;
    }
    line += "] [";
    line += EnumText(level);
    line += "]: ";
    line += message;
    return line;
}

void ZenkoLogger::Log(std::string_view tag, std::string_view message, LogLevel level) {
    if (!Shows(level)) return;
    // Masking comes last, over the finished line, so a credential in the tag is covered as well as
    // one in the message.
    engine::Log::Info(ZenkoLogFormUtil::OfJson(FormatLine(Now(), tag, message, level)));
}

void ZenkoLogger::Debug(std::string_view tag, std::string_view message) {
    Log(tag, message, LogLevel::DEBUG);
}
void ZenkoLogger::Debug(std::string_view message) {
    Log({}, message, LogLevel::DEBUG);
}
void ZenkoLogger::Info(std::string_view tag, std::string_view message) {
    Log(tag, message, LogLevel::INFO);
}
void ZenkoLogger::Info(std::string_view message) {
    Log({}, message, LogLevel::INFO);
}
void ZenkoLogger::Warn(std::string_view tag, std::string_view message) {
    Log(tag, message, LogLevel::WARN);
}
void ZenkoLogger::Warn(std::string_view message) {
    Log({}, message, LogLevel::WARN);
}
void ZenkoLogger::Error(std::string_view tag, std::string_view message) {
    Log(tag, message, LogLevel::ERROR);
}
void ZenkoLogger::Error(std::string_view message) {
    Log({}, message, LogLevel::ERROR);
}

}  // namespace NeboZenkoSDK_Common
