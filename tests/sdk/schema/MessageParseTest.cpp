/*
 * Checks how messages are created and parsed when the type is given as a full name, a descriptor
 * or a template argument. An unknown name, a descriptor without a generated class and malformed
 * bytes each give an empty result, which callers must test before use. The round trip relies on
 * Equals to compare the parsed message with its source.
 */
#include "sdk/schema/MessageParse.h"

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <gtest/gtest.h>

#include "sdk/schema/MessageEquality.h"
#include "sdk/schema/NeboMessageBase.pb.h"
#include "sdk/schema/ReqQuestionnaire.pb.h"
#include "tests/sdk/schema/TestSupport.h"

namespace sdk::schema {
namespace {

using google::protobuf::DescriptorPool;
using test::Bytes;

TEST(MessageParse, BuildsByFullName) {
    struct Case {
        const char* name;
        bool found;
    };
    // Names must match exactly, including case, and take no leading dot; a nested type is reached
    // through its parent's name.
    const Case cases[] = {
        {"BaseObj", true},
        {"ReqQuestionnaire", true},
        {"RestAppsetting", true},
        {"ReqReportData.ExtraMapsEntry", true},  // map entries have a class inside the runtime
        {"google.protobuf.Any", true},
        {"RestReportData", false},  // a file name, not a message
        {".BaseObj", false},
        {"baseobj", false},
        {"", false},
    };
    for (const auto& c : cases) {
        const auto message = NewMessage(c.name);
        EXPECT_EQ(message != nullptr, c.found) << c.name;
        if (message) {
            EXPECT_EQ(message->GetDescriptor()->full_name(), c.name);
        }
    }
}

TEST(MessageParse, ParsesByTheCallersDescriptor) {
    ReqQuestionnaire question;
    question.set_linktitle("t");
    question.set_url("u");
    const auto parsed = Parse(*ReqQuestionnaire::descriptor(), question.SerializeAsString());
    ASSERT_NE(parsed, nullptr);
    EXPECT_TRUE(Equals(*parsed, question));
    // The cast shows that the result is the generated class itself and not a dynamic message with
    // the same fields.
    EXPECT_NE(dynamic_cast<ReqQuestionnaire*>(parsed.get()), nullptr);
}

TEST(MessageParse, RefusesADescriptorFromAnotherPool) {
    // The same file loaded into a pool of its own: same names, but no generated class.
    google::protobuf::FileDescriptorProto file;
    ReqQuestionnaire::descriptor()->file()->CopyTo(&file);
    DescriptorPool pool;
    // A pool can build a file only when its imports are already in that pool, so this works as
    // long as the copied file imports nothing.
    ASSERT_NE(pool.BuildFile(file), nullptr);
    const auto* foreign = pool.FindMessageTypeByName("ReqQuestionnaire");
    ASSERT_NE(foreign, nullptr);
    EXPECT_EQ(NewMessage(*foreign), nullptr);
    // Empty input is valid for a generated type, so the null result here comes from the descriptor
    // and not from the bytes.
    EXPECT_EQ(Parse(*foreign, ""), nullptr);
}

TEST(MessageParse, FailedParseYieldsNoMessage) {
    EXPECT_TRUE(Parse<BaseObj>(""));
    // 08 is the tag of field 1 as a varint with the value missing, so the input is cut short.
    EXPECT_FALSE(Parse<BaseObj>(Bytes("08")));
    EXPECT_NE(Parse(*BaseObj::descriptor(), ""), nullptr);
    EXPECT_EQ(Parse(*BaseObj::descriptor(), Bytes("08")), nullptr);
}

TEST(MessageParse, InvalidUtf8InATextFieldFailsTheParse) {
    // Result.message holding the byte FF.
    EXPECT_FALSE(Parse<Result>(Bytes("12 01 FF")));
    // The same field with three bytes that form one valid UTF-8 character, which shows that the
    // encoding and not the field made the other input fail.
    EXPECT_TRUE(Parse<Result>(Bytes("12 03 E4 B8 AD")));
}

}  // namespace
}  // namespace sdk::schema
