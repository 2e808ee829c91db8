/*
 * Hands protobuf messages and JSON values straight to callback objects, with no pool or transport
 * between, and checks what their actions receive and what reaches the log. A typed protobuf
 * callback unpacks an Any first, an untyped one passes the message on as it is, and a JSON
 * callback converts the value to its type. Each has a common and a stable form with separate
 * actions, and the forms differ in how they treat input that does not fit. Tests that index into
 * the log depend on its holding only their own deliveries, so they clear it before delivering
 * again.
 */
#include "sdk/bridge/ZenkoCallbackBasic.h"

#include <gtest/gtest.h>

#include <google/protobuf/any.pb.h>

#include <optional>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "engine/core/Log.h"
#include "sdk/bridge/ZenkoSDKApiConstant.h"
#include "sdk/schema/NeboMessageResult.pb.h"
#include "sdk/schema/RestLoginData.pb.h"

namespace {

using namespace NeboZenkoSDK_Common;
using google::protobuf::Any;
using JsonAOT::Json;

// Both fields differ from their defaults, so a result that was really unpacked can be told from an
// empty one.
Result SomeResult() {
    Result result;
    result.set_result(3);
    result.set_message("ok");
    return result;
}

using bridge_test::LoginWithSecrets;

template <class M>
Any Packed(const M& message) {
    Any any;
    any.PackFrom(message);
    return any;
}

using CallbackObjectTest = bridge_test::BridgeLogTest;

TEST_F(CallbackObjectTest, TypedProtoCallbackActsOnlyOnAnAnyOfItsType) {
    // The type URL stays that of Result and only the bytes are spoilt, so the type matches and the
    // parse fails. The three bytes all have the continuation bit set and form a varint without an
    // end.
    Any corrupt = Packed(SomeResult());
    corrupt.set_value("\xff\xff\xff");
    struct Case {
        const char* what;
        // A pointer to the base type lets the table hold both Any and bare messages. It does not
        // own them, so the messages are declared before the table and outlive it.
        const PbMessage* delivered;
        std::string resultType;
        bool runs;
        std::string lastLine;
    };
    const Any ofResult = Packed(SomeResult());
    const Any ofLogin = Packed(LoginWithSecrets());
    const Result bare = SomeResult();
    const Case cases[] = {
        {"an Any of Result", &ofResult, "google.protobuf.Any", true,
         R"(DEBUG NeboZenkoSDKCommon real_result:{ "result": "3", "message": "ok" })"},
        {"an Any of another type", &ofLogin, "google.protobuf.Any", false,
         "WARN common result of Callback Basic Proto failed to unpack, return null"},
        {"an Any whose value does not parse", &corrupt, "google.protobuf.Any", false,
         "WARN common result of Callback Basic Proto failed to unpack, return null"},
        {"a message that is not an Any", &bare, "Result", false, "WARN result as any is null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        capture->Clear();
        std::vector<Result> received;
        // The action dereferences its argument without a check. That relies on the common form not
        // calling it at all when unpacking fails, unlike the stable form in the next test.
        ZenkoCallbackBasicProto<Result> callback(
            [&](const Result* result) { received.push_back(*result); });
        callback.onCommonResult(*c.delivered);
        const std::vector<std::string> lines = Lines();
        // The lines are indexed below, so a shorter log has to end the test here.
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[0], "DEBUG common callback for type :Result");
        EXPECT_EQ(lines[1], "DEBUG result type :" + c.resultType);
        EXPECT_EQ(lines.back(), c.lastLine);
        ASSERT_EQ(received.size(), c.runs ? 1u : 0u);
        if (c.runs) {
            EXPECT_EQ(received[0].result(), 3);
            EXPECT_EQ(received[0].message(), "ok");
            EXPECT_EQ(lines[2], "DEBUG unpacked result in ZenkoCallbackBasicProto");
        }
    }
}

// The stable form calls its action for every delivery here and reports failure by a null pointer.
// The three deliveries are a matching Any, an Any of another type and a message that is no Any,
// which gives true, false, false.
TEST_F(CallbackObjectTest, StableProtoFormGetsNoneWhenTheAnyDoesNotUnpack) {
    std::vector<bool> gotMessage;
    ZenkoCallbackBasicProto<Result> callback;
    // Assigned directly because the constructor's first argument is the common action, which this
    // test leaves unset.
    callback.commonFuncStable = [&](const Result* result) {
        gotMessage.push_back(result != nullptr);
    };
    callback.onCommonResultStable(Packed(SomeResult()));
    callback.onCommonResultStable(Packed(LoginWithSecrets()));
    callback.onCommonResultStable(SomeResult());
    EXPECT_EQ(gotMessage, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(Lines()[0], "DEBUG stable common callback for type C: Result");
}

// Callbacks built without actions must accept deliveries in both forms, since an exception from
// any of these calls would fail the test. For the JSON callback this covers the overloads taking a
// Json and those taking a ready bool. The deliveries are still logged.
TEST_F(CallbackObjectTest, ActionsNeverSetAreSkipped) {
    ZenkoCallbackBasicProto<Result> proto;
    proto.onCommonResult(Packed(SomeResult()));
    proto.onCommonResultStable(Packed(SomeResult()));
    ZenkoCallbackBasicIMessage message;
    message.onCommonResult(SomeResult());
    message.onCommonResultStable(SomeResult());
    ZenkoCallbackBasic<bool> basic;
    basic.onCommonResult(Json(true));
    basic.onCommonResultStable(Json(true));
    basic.onCommonResult(true);
    basic.onCommonResultStable(true);
    EXPECT_FALSE(Lines().empty());
}

// Addresses are compared, not contents: the action must see the delivered object itself, still
// packed, and not a copy or the message inside.
TEST_F(CallbackObjectTest, UntypedProtoCallbackGetsTheMessageUnchanged) {
    const Any delivered = Packed(SomeResult());
    std::vector<const PbMessage*> common;
    std::vector<const PbMessage*> stable;
    ZenkoCallbackBasicIMessage callback([&](const PbMessage& m) { common.push_back(&m); },
                                        [&](const PbMessage& m) { stable.push_back(&m); });
    callback.onCommonResult(delivered);
    callback.onCommonResultStable(delivered);
    EXPECT_EQ(common, std::vector<const PbMessage*>{&delivered});
    EXPECT_EQ(stable, std::vector<const PbMessage*>{&delivered});
    // The packed value appears only as its size. Result 3 takes two bytes (tag and number) and
    // "ok" takes four (tag, length, two letters), which makes 6.
    const std::string text = R"({ "@type": "type.googleapis.com/Result", "@value": 6 })";
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "DEBUG common callback for type C:" + text,
                           "DEBUG stable common callback for type C: " + text,
                       }));
}

TEST_F(CallbackObjectTest, CredentialsOfADeliveredMessageReachNoLine) {
    const RestLoginData login = LoginWithSecrets();
    ZenkoCallbackBasicProto<RestLoginData> typed([](const RestLoginData*) {});
    typed.onCommonResult(Packed(login));
    ZenkoCallbackBasicIMessage untyped([](const PbMessage&) {});
    // The login is passed bare on purpose. Inside an Any an untyped callback would log only a byte
    // count, and the hiding of single fields would not be put to the test.
    untyped.onCommonResult(login);
    // This shows that the content was logged at all; without it the two checks below would also
    // pass on an empty log.
    EXPECT_TRUE(capture->Contains("player one"));
    EXPECT_TRUE(bridge_test::NoLineContains(capture.sink(), "s3ss10n-secret"));
    EXPECT_TRUE(bridge_test::NoLineContains(capture.sink(), "t0ken-secret"));
}

// The common form reads the value strictly as JSON of the target type, while the stable form
// converts between kinds: 0 becomes false and the text "True" becomes true despite its capital.
TEST_F(CallbackObjectTest, JsonCallbackConvertsByJsonTextOrByValueConversion) {
    std::vector<bool> common;
    std::vector<bool> stable;
    ZenkoCallbackBasic<bool> callback([&](const bool& v) { common.push_back(v); },
                                      [&](const bool& v) { stable.push_back(v); });
    callback.onCommonResult(Json(true));
    callback.onCommonResultStable(Json(true));
    callback.onCommonResultStable(Json(0));
    callback.onCommonResultStable(Json("True"));
    EXPECT_EQ(common, std::vector<bool>{true});
    EXPECT_EQ(stable, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(Lines()[0], "DEBUG common callback:true");

    // A value that does not fit leaves the operation.
    EXPECT_THROW(callback.onCommonResult(Json("yes")), JsonAOT::JsonReadError);
    EXPECT_THROW(callback.onCommonResultStable(Json::object()), JsonAOT::JsonReadError);
    // The counts are unchanged from before the two throws, so the actions were not run with a
    // half-converted or default value.
    EXPECT_EQ(common.size(), 1u);
    EXPECT_EQ(stable.size(), 3u);
}

// Runs one value through the stable form and gives back what the action received, or nothing if
// the conversion threw JsonReadError. Any other exception passes through and fails the calling
// test.
template <class C>
std::optional<C> Stable(const Json& value) {
    std::optional<C> got;
    ZenkoCallbackBasic<C> callback;
    callback.commonFuncStable = [&](const C& v) { got = v; };
    try {
        callback.onCommonResultStable(value);
    } catch (const JsonAOT::JsonReadError&) {
    }
    return got;
}

TEST_F(CallbackObjectTest, StandardValueConversionBetweenBoolsNumbersAndTexts) {
    EXPECT_EQ(Stable<int>(Json("42")), 42);
    EXPECT_EQ(Stable<int>(Json(true)), 1);
    EXPECT_EQ(Stable<int>(Json(7)), 7);
    EXPECT_EQ(Stable<int>(Json("x")), std::nullopt);
    // A fraction is refused, not rounded or cut to 1.
    EXPECT_EQ(Stable<int>(Json(1.5)), std::nullopt);
    // The range of the target type counts too: 300 lies outside -128 to 127 and is refused instead
    // of wrapping round.
    EXPECT_EQ(Stable<std::int8_t>(Json(300)), std::nullopt);
    EXPECT_EQ(Stable<double>(Json("2.5")), 2.5);
    EXPECT_EQ(Stable<bool>(Json(2)), true);
    EXPECT_EQ(Stable<bool>(Json("false")), false);
    EXPECT_EQ(Stable<std::string>(Json(5)), "5");
    EXPECT_EQ(Stable<std::string>(Json(false)), "false");
    EXPECT_EQ(Stable<std::string>(Json("as is")), "as is");
    EXPECT_EQ(Stable<std::string>(Json()), std::nullopt);
    EXPECT_EQ(Stable<Json>(Json::array({1, 2})), Json::array({1, 2}));
    // Records have no value conversion, so even an empty object is refused here. The common form,
    // tested next, does read them from JSON.
    EXPECT_EQ(Stable<ZenkoSDKApiConstant::Structs::C_AuthCallback>(Json::object()).has_value(),
              false);
}

TEST_F(CallbackObjectTest, JsonCallbackReadsRecordsAndAnyValuesByJson) {
    using Auth = ZenkoSDKApiConstant::Structs::C_AuthCallback;
    std::optional<Auth> auth;
    ZenkoCallbackBasic<Auth> typed([&](const Auth& v) { auth = v; });
    typed.onCommonResult(Json::parse(R"({"idAuth":1,"age":20})"));
    ASSERT_TRUE(auth);
    EXPECT_EQ(auth->idAuth, 1);
    EXPECT_EQ(auth->age, 20);

    capture->Clear();
    // This overload takes a finished record, and its line shows only the type's name, none of the
    // fields.
    typed.onCommonResult(*auth);
    EXPECT_EQ(Lines(), std::vector<std::string>{"DEBUG common callback for type C:C_AuthCallback"});

    std::vector<Json> any;
    ZenkoCallbackBasic<Json> untyped([&](const Json& v) { any.push_back(v); });
    untyped.onCommonResult(Json::parse(R"({"a":[1,"b"]})"));
    // For a callback of any values null is a value like others: the action runs and receives it.
    untyped.onCommonResult(Json());
    EXPECT_EQ(any, (std::vector<Json>{Json::parse(R"({"a":[1,"b"]})"), Json()}));
}

// Both actions write to one list, and the "s:" prefix tells which of them ran. A text is logged
// only by its length, 3 bytes for "abc" and 4 for "defg".
TEST_F(CallbackObjectTest, TypedJsonFormsTakeTheValueAsItIs) {
    std::vector<std::string> seen;
    ZenkoCallbackBasic<std::string> callback(
        [&](const std::string& v) { seen.push_back(v); },
        [&](const std::string& v) { seen.push_back("s:" + v); });
    callback.onCommonResult(std::string("abc"));
    callback.onCommonResultStable(std::string("defg"));
    EXPECT_EQ(seen, (std::vector<std::string>{"abc", "s:defg"}));
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "DEBUG common callback for type C:[text of 3 bytes]",
                           "DEBUG stable common callback for type C: [text of 4 bytes]",
                       }));
}

TEST_F(CallbackObjectTest, JsonCallbackLinesShowNoCredential) {
    // The token-update callback receives the token itself, as a bare text.
    ZenkoCallbackBasic<std::string> token([](const std::string&) {});
    token.onCommonResult(Json("t0ken-secret"));
    token.onCommonResultStable(Json("t0ken-secret"));
    token.onCommonResult(std::string("t0ken-secret"));
    ZenkoCallbackBasic<Json> any([](const Json&) {});
    // Inside an object the value under "token" is hidden while "user" stays readable. A bare text
    // has no key to judge by, so it is replaced by its length: "t0ken-secret" has 12 bytes.
    any.onCommonResult(Json::parse(R"({"user":"one","token":"t0ken-secret"})"));
    any.onCommonResult(Json("t0ken-secret"));
    EXPECT_TRUE(capture->Contains(R"("user":"one")"));
    EXPECT_TRUE(capture->Contains("[text of 12 bytes]"));
    EXPECT_TRUE(bridge_test::NoLineContains(capture.sink(), "t0ken-secret"));
}

}  // namespace
