#include "sdk/schema/ProtobufLog.h"

#include <string>

#include <google/protobuf/stubs/logging.h>

#include "engine/core/Log.h"

namespace sdk::schema {
namespace {

void WriteToEngineLog(google::protobuf::LogLevel level, const char* /*filename*/, int /*line*/,
                      const std::string& message) {
    engine::LogLevel engineLevel = engine::LogLevel::Error;
    switch (level) {
        case google::protobuf::LOGLEVEL_INFO: engineLevel = engine::LogLevel::Info; break;
        case google::protobuf::LOGLEVEL_WARNING: engineLevel = engine::LogLevel::Warning; break;
        default: break;  // errors and fatal errors
    }
    engine::Log::Write(engineLevel, "protobuf: " + message);
}

// Installed at load time, so that lines from the very first parse are routed too.
[[maybe_unused]] const bool g_routed = (RouteProtobufLogToEngine(), true);

}  // namespace

void RouteProtobufLogToEngine() {
    google::protobuf::SetLogHandler(&WriteToEngineLog);
}

}  // namespace sdk::schema
