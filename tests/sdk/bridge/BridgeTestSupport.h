#pragma once
// Shared by the bridge's tests: reading the log, where the logger's lines read "LEVEL message"
// (time stamp and tag dropped) and plain engine lines "engine.Info text", so that a test compares
// whole sequences in a table; a fixture that captures it; and a login answer with credentials.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "sdk/bridge/ZenkoLogger.h"
#include "sdk/schema/RestLoginData.pb.h"

namespace bridge_test {

inline std::string ShortLine(const engine::LogRecord& record) {
    // A logger line: "[yyyy-MM-dd HH:mm:ss] [ZenkoSDK_Nebo...] [LEVEL]: message".
    constexpr std::string_view kTag = " [ZenkoSDK_Nebo";
    const std::string& t = record.text;
    if (t.size() > 21 + kTag.size() && t[0] == '[' && t.compare(21, kTag.size(), kTag) == 0) {
        const std::size_t levelOpen = t.find("] [", 22);
        const std::size_t levelClose = t.find("]: ", levelOpen + 3);
        if (levelOpen != std::string::npos && levelClose != std::string::npos) {
            return t.substr(levelOpen + 3, levelClose - levelOpen - 3) + " " +
                   t.substr(levelClose + 3);
        }
    }
    return "engine." + std::string(engine::LogLevelName(record.level)) + " " + t;
}

inline std::vector<std::string> ShortLines(const engine::CaptureSink& sink) {
    std::vector<std::string> lines;
    for (const engine::LogRecord& record : sink.Records()) lines.push_back(ShortLine(record));
    return lines;
}

// True when `part` occurs in no line.
inline bool NoLineContains(const engine::CaptureSink& sink, std::string_view part) {
    for (const std::string& text : sink.Texts()) {
        if (text.find(part) != std::string::npos) return false;
    }
    return true;
}

// Every logger line is kept, whatever an earlier test left as the minimum level.
class ScopedDebugLevel {
public:
    ScopedDebugLevel() {
        NeboZenkoSDK_Common::ZenkoLogger::SetLogLevel(NeboZenkoSDK_Common::LogLevel::DEBUG);
    }
    ~ScopedDebugLevel() {
        NeboZenkoSDK_Common::ZenkoLogger::SetLogLevel(NeboZenkoSDK_Common::LogLevel::DEBUG);
    }
    ScopedDebugLevel(const ScopedDebugLevel&) = delete;
    ScopedDebugLevel& operator=(const ScopedDebugLevel&) = delete;
};

// Captures the log with every logger line kept.
class BridgeLogTest : public ::testing::Test {
protected:
    std::vector<std::string> Lines() { return ShortLines(capture.sink()); }
    bool HasLine(const std::string& line) {
        const std::vector<std::string> lines = Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    ScopedDebugLevel level;
    engine::ScopedLogCapture capture;
};

// A login whose user has a name to show and two credentials that no line may show.
inline RestLoginData LoginWithSecrets() {
    RestLoginData login;
    login.mutable_userinfo()->set_username("player one");
    login.mutable_userinfo()->set_session("s3ss10n-secret");
    login.mutable_userinfo()->mutable_u8token()->set_extension("t0ken-secret");
    return login;
}

}  // namespace bridge_test
