#pragma once
// The protobuf library's own log lines (parse complaints, invalid UTF-8 in a string field) go to
// the engine log rather than to standard error. Linking sdk_schema installs the route before
// main(); calling this again is harmless.

namespace sdk::schema {

void RouteProtobufLogToEngine();

}  // namespace sdk::schema
