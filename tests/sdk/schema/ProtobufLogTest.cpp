/*
 * Parses a message with text that is not UTF-8 and checks, through a captured engine log, that
 * protobuf's complaint arrives there as one prefixed error.
 */
#include "sdk/schema/ProtobufLog.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "sdk/schema/MessageParse.h"
#include "sdk/schema/NeboMessageResult.pb.h"
#include "tests/sdk/schema/TestSupport.h"

namespace sdk::schema {
namespace {

TEST(ProtobufLog, LibraryLinesReachTheEngineLog) {
    // The capture has to be in place before the parse whose complaint it counts.
    engine::ScopedLogCapture capture;
    // Text fields must hold UTF-8; the library complains about the byte FF.
    EXPECT_FALSE(Parse<Result>(test::Bytes("12 01 FF")));
    ASSERT_EQ(capture->Count(engine::LogLevel::Error), 1u);
    const std::string line = capture->Records().front().text;
    EXPECT_EQ(line.rfind("protobuf: ", 0), 0u) << line;
    EXPECT_NE(line.find("Result.message"), std::string::npos) << line;
}

TEST(ProtobufLog, RoutingAgainChangesNothing) {
    RouteProtobufLogToEngine();
    engine::ScopedLogCapture capture;
    // 12 is field 2, length-delimited (2 << 3 | 2), and 01 its length; a line routed twice would
    // count 2 here.
    EXPECT_FALSE(Parse<Result>(test::Bytes("12 01 FF")));
    EXPECT_EQ(capture->Count(engine::LogLevel::Error), 1u);
}

}  // namespace
}  // namespace sdk::schema
