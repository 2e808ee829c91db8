/*
 * Checks the two formatters that turn bridge records into text and back: ProtobufFormatter carries
 * a BaseObj as Base64 of its wire bytes, and JsonFormatter carries a TransEntity as JSON.
 * Deserialize throws MalformedAnswerError for text it cannot read, whereas the JSON Serialize
 * answers an unacceptable record with empty text and an error line. The log is part of the
 * expected outcome, so the table tests clear the shared capture before each case whose lines they
 * inspect.
 */
#include "sdk/bridge/DataFormatter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "engine/core/Log.h"
#include "sdk/bridge/ZenkoSDKApiConstant.h"
#include "sdk/schema/Base64.h"
#include "sdk/schema/Event.pb.h"
#include "sdk/schema/ReqReportOldData.pb.h"

namespace {

using namespace NeboZenkoSDK_Common;
using JsonAOT::Json;

// The launcher's first hot-update report, as the native side receives it.
constexpr std::string_view kFirstReport =
    "COwHEAEaMRIHbWVzc2FnZRomCiR0eXBlLmdvb2dsZWFwaXMuY29tL1JlcVJlcG9ydE9sZERhdGE=";

// Builds in code the envelope that kFirstReport spells as text. The packed message is empty, so
// the result data carries its type URL and no value bytes.
BaseObj FirstReport() {
    BaseObj envelope;
    envelope.set_eventid(X_01_00_03_00003);
    envelope.set_callbackid(1);
    envelope.mutable_basedata()->set_message("message");
    envelope.mutable_basedata()->mutable_resultdata()->PackFrom(ReqReportOldData());
    return envelope;
}

class FormatterTest : public bridge_test::BridgeLogTest {
protected:
    ProtobufFormatter protobuf;
    JsonFormatter json;
};

TEST_F(FormatterTest, ProtobufSerializeWritesStandardBase64OfTheWireEncoding) {
    BaseObj withEmptyResult;
    // Calling mutable_basedata marks the field as present even though nothing is set in it. It is
    // therefore written as tag 1A (field 3, length-delimited) and length 00; without this call the
    // text would be empty.
    withEmptyResult.mutable_basedata();
    BaseObj eventOne;
    eventOne.set_eventid(1);
    struct Case {
        const char* what;
        BaseObj envelope;
        std::string_view text;
    };
    const Case cases[] = {
        {"an empty envelope is zero bytes", BaseObj(), ""},
        {"an empty Result is the two bytes 1A 00", withEmptyResult, "GgA="},
        {"event id 1 is the two bytes 08 01", eventOne, "CAE="},
        {"the first hot-update report", FirstReport(), kFirstReport},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(protobuf.Serialize(c.envelope), c.text) << c.what;
    }
}

TEST_F(FormatterTest, ProtobufDeserializeReadsTheEnvelopeAndLogsWhatItRead) {
    const BaseObj envelope = protobuf.Deserialize("CAE=");
    EXPECT_EQ(envelope.eventid(), 1);
    EXPECT_EQ(envelope.callbackid(), 0);
    EXPECT_FALSE(envelope.has_basedata());
    // The logged size is that of the decoded bytes, 2, not of the four Base64 characters.
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "INFO load base obj from base64 string ",
                           "INFO byte array from PB:2",
                           "INFO loaded callback id :0",
                           "INFO loaded event id :1",
                       }));

    BaseObj negative = FirstReport();
    negative.set_eventid(-5);
    // 2^32 + 1 would come back as 1 if the callback id passed through 32 bits anywhere, and -5
    // would lose its sign in an unsigned conversion.
    negative.set_callbackid((std::int64_t{1} << 32) + 1);
    const BaseObj back = protobuf.Deserialize(protobuf.Serialize(negative));
    EXPECT_EQ(back.eventid(), -5);
    EXPECT_EQ(back.callbackid(), (std::int64_t{1} << 32) + 1);
    EXPECT_EQ(back.basedata().resultdata().type_url(), "type.googleapis.com/ReqReportOldData");
}

TEST_F(FormatterTest, ProtobufDeserializeRefusesAnythingButABaseObjInCanonicalBase64) {
    const std::string bytes = *sdk::schema::Base64Decode(kFirstReport);
    // Cutting the bytes before encoding keeps the Base64 well formed, so the refusal must come
    // from the envelope parser: the inner lengths now run past the end.
    const std::string truncated = sdk::schema::Base64Encode(bytes.substr(0, bytes.size() - 5));
    struct Case {
        const char* what;
        std::string text;
        std::size_t linesLogged;  // 1: refused as Base64, 2: refused as an envelope
    };
    // The last two rows are one byte each. FF announces a further tag byte that never comes, and
    // 19 is the tag of field 3 as fixed64, which needs eight more bytes.
    const Case cases[] = {
        {"not Base64 at all", "<html>502 Bad Gateway</html>", 1},
        {"a group cut short", "CAE", 1},
        {"a line break",
         std::string(kFirstReport.substr(0, 20)) + "\n" + std::string(kFirstReport.substr(20)), 1},
        {"a truncated envelope", truncated, 2},
        {"a tag without its field", "/w==", 2},
        {"a fixed64 field without its bytes", "GQ==", 2},
    };
    for (const Case& c : cases) {
        capture->Clear();
        EXPECT_THROW(protobuf.Deserialize(c.text), MalformedAnswerError) << c.what;
        const std::vector<std::string> lines = Lines();
        EXPECT_EQ(lines.size(), c.linesLogged) << c.what;
        // The ids are logged only after a successful parse, so no "loaded" line may appear for
        // refused text.
        EXPECT_TRUE(bridge_test::NoLineContains(capture.sink(), "loaded")) << c.what;
    }
}

// Makes ValidateParams public here so that it can be called with a null pointer; Serialize is
// given an entity below and does not reach that case.
class ExposedJsonFormatter : public JsonFormatter {
public:
    using JsonFormatter::ValidateParams;
};

TEST_F(FormatterTest, JsonSerializeNeedsAnEventIdOfTenHexadecimalDigits) {
    struct Case {
        std::uint64_t eventId;
        bool accepted;
        std::string error;
    };
    // The limit counts hexadecimal digits: 0x1000000000 is the smallest number with ten of them
    // and 0xFFFFFFFFF the largest with nine. The error shows the id in hexadecimal together with
    // its digit count.
    const Case cases[] = {
        {ZenkoSDKApiConstant::LOGIN, true, ""},
        {0x1000000000, true, ""},
        {0xFFFFFFFFFFFFFFFF, true, ""},
        {3, false, "eventId格式错误！至少需要10位。当前EventId：3长度为：1"},
        {1, false, "eventId格式错误！至少需要10位。当前EventId：1长度为：1"},
        {0xFFFFFFFFF, false, "eventId格式错误！至少需要10位。当前EventId：FFFFFFFFF长度为：9"},
    };
    for (const Case& c : cases) {
        capture->Clear();
        TransEntity entity;
        entity.event_id = c.eventId;
        entity.callback_id = 4;
        entity.result = Json::object({{"k", "v"}});
        const std::string text = json.Serialize(entity);
        if (c.accepted) {
            // The id is written in decimal, although the check counts its hexadecimal digits.
            EXPECT_EQ(text, R"({"event_id":)" + std::to_string(c.eventId) +
                                R"(,"callback_id":4,"result":{"k":"v"}})");
        } else {
            EXPECT_EQ(text, "");
            EXPECT_EQ(Lines(), std::vector<std::string>{"ERROR " + c.error});
        }
    }
    capture->Clear();
    EXPECT_FALSE(ExposedJsonFormatter().ValidateParams(nullptr));
    EXPECT_EQ(Lines(), std::vector<std::string>{"ERROR 通信参数为空，认证失败"});
}

TEST_F(FormatterTest, JsonDeserializeReadsTheRecordOrRefusesTheText) {
    const TransEntity entity =
        json.Deserialize(R"({"event_id":68720525313,"callback_id":2,"result":true})");
    EXPECT_EQ(entity.event_id, ZenkoSDKApiConstant::LOGIN);
    EXPECT_EQ(entity.callback_id, 2);
    EXPECT_EQ(entity.result, Json(true));
    // The last two texts are valid JSON but not objects, so parsing alone is not enough to accept
    // an answer.
    for (const char* text : {"", "not json", "null", "[1,2]"}) {
        EXPECT_THROW(json.Deserialize(text), MalformedAnswerError) << text;
    }
}

}  // namespace
