/*
 * Follows an answer from its text form to the callback waiting for it. ReceiveAnswer decodes the
 * text with a formatter and hands the result to a receive handler, which finds the callback in the
 * pool by id and, for protobuf, falls back to the last one registered for the event. The protobuf
 * handler then delivers twice through its action table: first the whole Result, then the message
 * packed inside it, each as an Any. The JSON handler only returns the callback. Many tests compare
 * exact log lines, so they clear the capture after registering and before dispatching.
 */
#include "sdk/bridge/ReceiveMessage.h"

#include <gtest/gtest.h>

#include <google/protobuf/any.pb.h>

#include <functional>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "engine/core/Log.h"
#include "sdk/bridge/ZenkoCallbackBasic.h"
#include "sdk/schema/Base64.h"
#include "sdk/schema/NeboMessageResult.pb.h"
#include "sdk/schema/RestLoginData.pb.h"

namespace {

using namespace NeboZenkoSDK_Common;
using google::protobuf::Any;
using JsonAOT::Json;

using bridge_test::LoginWithSecrets;

// An answer as the native side sends it: the Result packs the result message.
BaseObj Answer(std::int32_t eventId, std::int64_t callbackId, const PbMessage* payload = nullptr) {
    // Setting the message makes baseData present in each answer built here, even without a
    // payload. Cases that need it missing build their BaseObj by hand.
    BaseObj answer;
    answer.set_eventid(eventId);
    answer.set_callbackid(callbackId);
    answer.mutable_basedata()->set_message("ok");
    if (payload != nullptr) answer.mutable_basedata()->mutable_resultdata()->PackFrom(*payload);
    return answer;
}

// What a callback saw: the type named by each delivered Any, or the unpacked message's type.
using Seen = std::vector<std::string>;

std::string AnyType(const PbMessage& message) {
    // A type URL such as type.googleapis.com/Result is cut after its last slash and gives
    // Any(Result). An Any is told apart by its class, so an unpacked message shows up under its
    // bare name.
    const auto* any = dynamic_cast<const Any*>(&message);
    return any ? "Any(" + any->type_url().substr(any->type_url().rfind('/') + 1) + ")"
               : message.GetDescriptor()->full_name();
}

// The callback keeps a reference to the vector, so the vector must live as long as the callback
// can still be called.
PBCallback Recording(Seen& seen) {
    return std::make_shared<ZenkoCallbackBasicIMessage>(
        [&seen](const PbMessage& m) { seen.push_back(AnyType(m)); });
}

// A fresh registry per test, with its own dispatch.
class ReceiveDispatchTest : public bridge_test::BridgeLogTest {
protected:
    std::string Text(const BaseObj& answer) const { return formatter.Serialize(answer); }

    // Declared before the dispatch, which is constructed from it: members are built in this order.
    // A fresh pool gives out ids from 1, which the expected lines rely on.
    ZenkoSDKCallbackPool pool;
    ProtobufReceiveMessage dispatch{pool};
    ProtobufFormatter formatter;
};

TEST_F(ReceiveDispatchTest, ConstructionLogsAndHoldsTheCommonAction) {
    ProtobufReceiveMessage another(pool);
    EXPECT_TRUE(HasLine("DEBUG ProtobufReceiveMessage()"));
    // The constructor fills a single entry under key 1. Other events have no entry and take the
    // common action.
    ASSERT_EQ(another.callbackPBActions.size(), 1u);
    EXPECT_TRUE(another.callbackPBActions.at(1));
}

TEST_F(ReceiveDispatchTest, EachCallbackKindActsOnItsDelivery) {
    struct Case {
        const char* what;
        // A factory and not a ready callback, because the vector it records into is made inside
        // the loop.
        std::function<PBCallback(Seen&)> make;
        Seen seen;
        std::size_t unpackWarnings;
    };
    const Case cases[] = {
        {"typed for Result: the first delivery",
         [](Seen& seen) {
             // Reads its pointer without a null check: when the delivery cannot be unpacked as the
             // wanted type, the handler is not called and only the warning is written.
             return std::make_shared<ZenkoCallbackBasicProto<Result>>([&seen](const Result* r) {
                 seen.push_back("Result " + r->message() + " " + AnyType(r->resultdata()));
             });
         },
         {"Result ok Any(RestLoginData)"},
         1},
        {"typed for the result message: the second delivery",
         [](Seen& seen) {
             return std::make_shared<ZenkoCallbackBasicProto<RestLoginData>>(
                 [&seen](const RestLoginData* l) {
                     seen.push_back("RestLoginData " + l->userinfo().username());
                 });
         },
         {"RestLoginData player one"},
         1},
        {"untyped: both deliveries, whole first",
         &Recording,
         {"Any(Result)", "Any(RestLoginData)"},
         0},
    };
    const RestLoginData login = LoginWithSecrets();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        capture->Clear();
        Seen seen;
        const PBCallback callback = c.make(seen);
        // All kinds are registered under Result, even the one that wants RestLoginData. What a
        // callback receives is decided by its own type, not by the type given here.
        const std::int64_t id = pool.AddCallback<Result>(callback);
        BaseObj answer = Answer(X_01_00_01_00001, id, &login);
        // The dispatch returns the callback it found, so the same pointer is expected whether or
        // not both deliveries could be unpacked.
        EXPECT_EQ(dispatch.OnReceived(answer), callback);
        EXPECT_EQ(seen, c.seen);
        // A typed callback matches one of the two deliveries and warns about the other, so it
        // gives 1. The untyped one unpacks nothing and gives 0.
        std::size_t warnings = 0;
        for (const std::string& line : Lines()) {
            warnings +=
                line == "WARN common result of Callback Basic Proto failed to unpack, return null";
        }
        EXPECT_EQ(warnings, c.unpackWarnings);
    }
}

TEST_F(ReceiveDispatchTest, AnAnswerForARegisteredIdWritesTheQuotedLines) {
    // Four fillers take ids 1 to 4, so the callback under test gets 5, the id written in the
    // answer and in the expected lines.
    for (int i = 0; i < 4; ++i)
        pool.AddCallback<Result>(std::make_shared<ZenkoCallbackBasicIMessage>());
    pool.AddCallback<Result>(std::make_shared<ZenkoCallbackBasicProto<Result>>());
    const RestLoginData login = LoginWithSecrets();
    BaseObj answer = Answer(X_01_00_01_00001, 5, &login);
    capture->Clear();
    dispatch.OnReceived(answer);

    // The first delivery packs the whole baseData, so its @value is the size of that message. The
    // second passes on the Any already inside it, whose size is that of the login alone.
    const std::string resultBytes = std::to_string(answer.basedata().ByteSizeLong());
    const std::string loginBytes = std::to_string(login.ByteSizeLong());
    const std::string wholeAny =
        R"({ "@type": "type.googleapis.com/Result", "@value": )" + resultBytes + " }";
    const std::string loginAny =
        R"({ "@type": "type.googleapis.com/RestLoginData", "@value": )" + loginBytes + " }";
    // The order is part of the check: lookup, type and event lines, then one block per delivery.
    // The callback is typed for Result, so the first block ends with the unpacked message and the
    // second, which holds a login, with the warning.
    const std::vector<std::string> expected = {
        "DEBUG load negative in pb",
        "engine.Info 获取PB回调：5",
        "DEBUG get callback from result : 5",
        "DEBUG get eventid from result : 201",
        "DEBUG 获取的PB回调参数类型为：Result",
        "WARN 通用回调事件Id：201",
        "DEBUG 执行Common回调 PB：" + wholeAny,
        "DEBUG common callback for type :Result",
        "DEBUG result type :google.protobuf.Any",
        "DEBUG unpacked result in ZenkoCallbackBasicProto",
        R"(DEBUG NeboZenkoSDKCommon real_result:{ "message": "ok", "resultData": )" + loginAny +
            " }",
        "DEBUG 执行Common回调 PB：" + loginAny,
        "DEBUG common callback for type :Result",
        "DEBUG result type :google.protobuf.Any",
        "WARN common result of Callback Basic Proto failed to unpack, return null",
    };
    EXPECT_EQ(Lines(), expected);
}

TEST_F(ReceiveDispatchTest, TheCallbackIdIsLookedUpByItsLow32Bits) {
    Seen seen[3];
    for (Seen& s : seen) pool.AddCallback<Result>(Recording(s));
    struct Case {
        std::int64_t callbackId;
        int receiver;  // index into seen
    };
    // The high half is ignored: 2^32 + 1 has the low bits 1, and 7 * 2^40 + 2 has 2. The last
    // value is negative as a signed 64-bit number, yet its low bits still give 3. Ids start at 1
    // and the vectors at 0, hence receivers 0, 0, 1 and 2.
    const Case cases[] = {
        {1, 0},
        {(std::int64_t{1} << 32) + 1, 0},
        {(std::int64_t{7} << 40) + 2, 1},
        {static_cast<std::int64_t>(0xFFFFFFFF00000003ull), 2},
    };
    for (const Case& c : cases) {
        // The three callbacks stay registered for all cases, so their records are emptied to count
        // the deliveries of one case alone.
        for (Seen& s : seen) s.clear();
        capture->Clear();
        BaseObj answer = Answer(X_01_00_03_00003, c.callbackId);
        ASSERT_NE(dispatch.OnReceived(answer), nullptr) << c.callbackId;
        EXPECT_EQ(seen[c.receiver].size(), 1u) << c.callbackId;  // no result message packed
        // This line shows the full 64-bit id as it was sent, while the pool's line below shows the
        // shortened id it searched for.
        EXPECT_TRUE(HasLine("DEBUG get callback from result : " + std::to_string(c.callbackId)));
        EXPECT_TRUE(HasLine("engine.Info 获取PB回调：" + std::to_string(c.receiver + 1)));
        EXPECT_EQ(answer.callbackid(), c.callbackId);  // found by id: left as it came
    }
}

TEST_F(ReceiveDispatchTest, AnUnknownIdFallsBackToTheEventsLastCallback) {
    Seen older;
    Seen latest;
    // Registers ids 1 and 2 for one event. The later registration wins the lookup by event, so
    // only the second vector may fill.
    pool.AddCallbackIdByPBEventId(X_01_00_01_00001, pool.AddCallback<Result>(Recording(older)));
    const PBCallback callback = Recording(latest);
    pool.AddCallbackIdByPBEventId(X_01_00_01_00001, pool.AddCallback<Result>(callback));
    capture->Clear();

    const RestLoginData login = LoginWithSecrets();
    // Id 9 was never given out, which forces the lookup by event.
    BaseObj answer = Answer(X_01_00_01_00001, 9, &login);
    EXPECT_EQ(dispatch.OnReceived(answer), callback);
    // The fallback writes the id it found into the answer, so a caller that reads the answer
    // afterwards sees 2 instead of 9.
    EXPECT_EQ(answer.callbackid(), 2);
    EXPECT_TRUE(older.empty());
    EXPECT_EQ(latest, (Seen{"Any(Result)", "Any(RestLoginData)"}));
    const std::vector<std::string> lines = Lines();
    // Only the first ten lines are compared, up to the start of the first delivery. They show the
    // failed search for 9 followed by the one for 2.
    const std::vector<std::string> head(lines.begin(), lines.begin() + 10);
    EXPECT_EQ(head, (std::vector<std::string>{
                        "DEBUG load negative in pb",
                        "engine.Info 获取PB回调：9",
                        "engine.Warning 未找到对应的Callback！9",
                        "DEBUG get callback from result : 9",
                        "DEBUG get eventid from result : 201",
                        "WARN 未注册回调ID：9, 通过事件Id查询回调Id...",
                        "engine.Info 通过EventCode获取回调Id：X01000100001",
                        "engine.Info 获取PB回调：2",
                        "DEBUG 获取的PB回调参数类型为：Result",
                        "WARN 通用回调事件Id：201",
                    }));
}

TEST_F(ReceiveDispatchTest, NoCallbackForTheIdNorTheEventDeliversNothing) {
    Seen seen;
    // The pool is not empty, but its callback belongs to another event. It must not receive this
    // answer just because it is the only one there.
    pool.AddCallbackIdByPBEventId(X_01_00_02_00001, pool.AddCallback<Result>(Recording(seen)));
    capture->Clear();
    const RestLoginData login = LoginWithSecrets();
    BaseObj answer = Answer(X_01_00_01_00001, 9, &login);
    EXPECT_EQ(dispatch.OnReceived(answer), nullptr);
    EXPECT_TRUE(seen.empty());
    // A failed lookup by event leaves 0 in the answer, and the two closing log lines name that 0
    // instead of the 9 that was sent.
    EXPECT_EQ(answer.callbackid(), 0);
    const std::vector<std::string> lines = Lines();
    // Needed before the indexing below: with fewer than two lines, size() - 2 would wrap around to
    // a huge index.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "engine.Warning 未找到对应的Callback！0");
    EXPECT_EQ(lines.back(), "WARN 回调失败！未注册的回调Id:0");
}

TEST_F(ReceiveDispatchTest, TheActionTableDecidesTheEventLine) {
    struct Case {
        const char* what;
        std::int32_t eventId;
        bool emptyEntry;   // the table holds the event with no action
        bool ownAction;    // the table holds the event with an action of its own
        std::string line;  // the line before the first delivery
        Seen seen;
    };
    // An entry that is present but empty is told apart from a missing one only by its log line;
    // both then run the common action. A real entry changes the line, and what it does with the
    // delivery is up to its action.
    const Case cases[] = {
        {"code 1 has the entry of key 1",
         X_01_00_01_00004,
         false,
         false,
         "DEBUG 开始执行事件:1 的回调",
         {"Any(Result)", "Any(RestLoginData)"}},
        {"an event without an entry",
         X_01_00_02_00001,
         false,
         false,
         "WARN 通用回调事件Id：401",
         {"Any(Result)", "Any(RestLoginData)"}},
        {"an entry without an action",
         X_01_00_02_00001,
         true,
         false,
         "WARN 警告！！注册的回调事件401为空，将执行通用回调",
         {"Any(Result)", "Any(RestLoginData)"}},
        {"an entry with its own action",
         X_01_00_02_00001,
         false,
         true,
         "DEBUG 开始执行事件:401 的回调",
         {"own Any(Result)", "own Any(RestLoginData)"}},
    };
    const RestLoginData login = LoginWithSecrets();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new table per case, so that an entry added for event 401 does not carry over to the
        // next case. The pool is shared, and each case registers its own callback.
        ProtobufReceiveMessage table(pool);
        Seen seen;
        if (c.emptyEntry) table.callbackPBActions[c.eventId] = nullptr;
        if (c.ownAction) {
            // The action is given the callback and decides whether to call it. This one ignores
            // it, so the record holds only its own marks, one for each of the two deliveries.
            table.callbackPBActions[c.eventId] = [&seen](IZenkoSDKCallback<PbMessage>&,
                                                         const PbMessage* param) {
                seen.push_back("own " + AnyType(*param));
            };
        }
        const std::int64_t id = pool.AddCallback<Result>(Recording(seen));
        capture->Clear();
        BaseObj answer = Answer(c.eventId, id, &login);
        ASSERT_NE(table.OnReceived(answer), nullptr);
        EXPECT_TRUE(HasLine(c.line));
        EXPECT_EQ(seen, c.seen);
    }
}

TEST_F(ReceiveDispatchTest, AnAnswerWithoutResultDataIsDeliveredOnce) {
    Seen seen;
    const std::int64_t id = pool.AddCallback<Result>(Recording(seen));
    BaseObj answer = Answer(X_01_00_03_00003, id);
    capture->Clear();
    EXPECT_NE(dispatch.OnReceived(answer), nullptr);
    EXPECT_EQ(seen, Seen{"Any(Result)"});
    // The second step still writes its line, with nothing after the colon because there is no
    // result message, and ends there without calling the callback.
    EXPECT_EQ(Lines().back(), "DEBUG 执行Common回调 PB：");
}

TEST_F(ReceiveDispatchTest, MalformedAnswersAreLoggedAndDropped) {
    Seen seen;
    const std::int64_t id = pool.AddCallback<Result>(Recording(seen));
    // An empty answer decodes to an empty envelope of event 0: make that event find the
    // callback, so that only the missing baseData keeps it from being delivered.
    pool.AddCallbackIdByPBEventId(Error, id);
    const RestLoginData login = LoginWithSecrets();
    const std::string good = Text(Answer(X_01_00_01_00001, id, &login));
    // The decoded bytes let the truncated case cut the message itself and encode it again. Its
    // text is then valid Base64, and only the parsing of the BaseObj can fail.
    const std::string bytes = *sdk::schema::Base64Decode(good);
    // Carries a known event and a registered id, so the missing baseData is the only thing wrong
    // with it.
    BaseObj withoutBaseData;
    withoutBaseData.set_eventid(X_01_00_01_00001);
    withoutBaseData.set_callbackid(id);
    struct Case {
        const char* what;
        std::string text;
        std::string line;  // the line that tells why it was dropped
    };
    // The lengths are those of the text as received: the garbage has 1 + 1 + 1 + 14 + 1 + 1 = 19
    // characters, and the line break adds one to the wrapped text. Empty text is valid Base64 for
    // zero bytes, and zero bytes are a valid empty message, so it gets as far as the lookup. There
    // the event leads to id 1, which is why its line names 1.
    const Case cases[] = {
        {"garbage", "\x01\x02 s3ss10n-secret \xff",
         "ERROR dropped an answer of 19 characters that does not decode: the answer is not "
         "Base64 text"},
        {"wrapped Base64", good.substr(0, 8) + "\n" + good.substr(8),
         "ERROR dropped an answer of " + std::to_string(good.size() + 1) +
             " characters that does not decode: the answer is not Base64 text"},
        {"truncated", sdk::schema::Base64Encode(bytes.substr(0, bytes.size() / 2)),
         "ERROR dropped an answer of " +
             std::to_string(sdk::schema::Base64Encode(bytes.substr(0, bytes.size() / 2)).size()) +
             " characters that does not decode: the answer is not a BaseObj"},
        {"empty", "", "WARN dropped an answer without baseData for callback id 1"},
        {"no baseData", Text(withoutBaseData),
         "WARN dropped an answer without baseData for callback id 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        capture->Clear();
        EXPECT_EQ(ReceiveAnswer(c.text, formatter, dispatch), nullptr);
        EXPECT_TRUE(seen.empty());
        // The last line must give a length or an id and the reason, never the content; the check
        // below makes sure that the garbage is not echoed.
        EXPECT_EQ(Lines().back(), c.line);
        EXPECT_TRUE(bridge_test::NoLineContains(capture.sink(), "s3ss10n-secret"));
    }
    // The same registration still takes a good answer.
    EXPECT_NE(ReceiveAnswer(good, formatter, dispatch), nullptr);
    // Both deliveries arrive, so the dropped answers neither removed the registration nor left
    // anything recorded.
    EXPECT_EQ(seen, (Seen{"Any(Result)", "Any(RestLoginData)"}));
}

TEST_F(ReceiveDispatchTest, CredentialsInAnAnswerReachNoLine) {
    Seen seen;
    // The typed callback has no handler, yet it still unpacks its delivery and logs the message,
    // and this is the path on which the login's fields are written out.
    const std::int64_t typed =
        pool.AddCallback<RestLoginData>(std::make_shared<ZenkoCallbackBasicProto<RestLoginData>>());
    const std::int64_t untyped = pool.AddCallback<Result>(Recording(seen));
    const RestLoginData login = LoginWithSecrets();
    for (std::int64_t id : {typed, untyped}) {
        ASSERT_NE(ReceiveAnswer(Text(Answer(X_01_00_01_00001, id, &login)), formatter, dispatch),
                  nullptr);
    }
    // Shows that the login really was printed. Without it the two checks below would also pass if
    // nothing had been logged.
    EXPECT_TRUE(capture->Contains("player one"));  // the unpacked login is shown, masked
    EXPECT_TRUE(bridge_test::NoLineContains(capture.sink(), "s3ss10n-secret"));
    EXPECT_TRUE(bridge_test::NoLineContains(capture.sink(), "t0ken-secret"));
}

TEST_F(ReceiveDispatchTest, FreeingAJsonIdKeepsTheProtobufCallbackOfTheSameNumber) {
    Seen seen;
    // Protobuf and JSON callbacks are numbered separately, so both registrations get 1. Freeing 1
    // must remove the JSON one only.
    ASSERT_EQ(pool.AddCallback<Result>(Recording(seen)), 1);
    ASSERT_EQ(pool.AddCallback<bool>(std::make_shared<ZenkoCallbackBasic<bool>>()), 1);
    ASSERT_TRUE(pool.FreeCallbackById(1));
    capture->Clear();
    // No callback was registered for this event, so the answer can reach its receiver only through
    // the id.
    BaseObj answer = Answer(X_01_00_03_00003, 1);
    EXPECT_NE(dispatch.OnReceived(answer), nullptr);
    EXPECT_EQ(seen, Seen{"Any(Result)"});
    EXPECT_TRUE(HasLine("DEBUG 获取的PB回调参数类型为：Result"));
}

TEST_F(ReceiveDispatchTest, JsonHandlerOnlyLooksItsCallbackUp) {
    int calls = 0;
    // Counts its calls to show that OnReceived of the JSON handler returns the callback without
    // running it.
    const JsonCallback callback =
        std::make_shared<ZenkoCallbackBasic<Json>>([&calls](const Json&) { ++calls; });
    const std::int64_t id = pool.AddCallback<Json>(callback);
    JsonReceiveMessage json(pool);
    JsonFormatter jsonFormatter;
    capture->Clear();
    EXPECT_EQ(ReceiveAnswer(R"({"event_id":68720525313,"callback_id":)" + std::to_string(id) +
                                R"(,"result":1})",
                            jsonFormatter, json),
              callback);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(HasLine("engine.Info 获取回调：" + std::to_string(id)));

    capture->Clear();
    EXPECT_EQ(ReceiveAnswer("not json", jsonFormatter, json), nullptr);
    // Text that does not decode must be dropped before the pool is asked, so there is no lookup
    // line at all.
    EXPECT_TRUE(bridge_test::NoLineContains(capture.sink(), "获取回调："));
    EXPECT_EQ(Lines().back(),
              "ERROR dropped an answer of 8 characters that does not decode: the answer is not a "
              "transfer record");
}

TEST_F(ReceiveDispatchTest, AJsonAnswerNestedTooDeeplyIsDropped) {
    JsonReceiveMessage json(pool);
    JsonFormatter jsonFormatter;
    std::string text = R"({"event_id":68720525313,"callback_id":1,"result":)";
    // The brackets are balanced, so the text is well-formed JSON and only its depth, far beyond
    // the 256 levels allowed, can have it refused. Its length is 49 + 200'000 + 1 = 200'050
    // characters, and the log gives that number instead of the text.
    text += std::string(100'000, '[') + std::string(100'000, ']') + "}";
    capture->Clear();
    EXPECT_EQ(ReceiveAnswer(text, jsonFormatter, json), nullptr);
    EXPECT_TRUE(capture->Contains("nested deeper than 256 levels"));
    EXPECT_EQ(Lines().back(), "ERROR dropped an answer of " + std::to_string(text.size()) +
                                  " characters that does not decode: the answer is not a "
                                  "transfer record");
}

}  // namespace
