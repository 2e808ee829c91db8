// CallApi: the envelope sent, the callback chosen and registered, and what a call returns.
//
// The transport is a scripted one, registered under the Windows transport's name so that the
// message manager loads it for the Windows platform.

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/TypeInfo.h"
#include "sdk/bridge/IMessage.h"
#include "sdk/bridge/MessageManager.h"
#include "sdk/bridge/TransEntity.h"
#include "sdk/bridge/ZenkoCallbackBasic.h"
#include "sdk/bridge/ZenkoSDKApiConstant.h"
#include "sdk/bridge/ZenkoSDKCallbackPool.h"
#include "sdk/schema/ReqLoginData.pb.h"
#include "sdk/schema/ReqReportOldData.pb.h"
#include "tests/sdk/bridge/AdapterTestSupport.h"

namespace {

using bridge_test::AdapterTest;
using bridge_test::AnswerText;
using bridge_test::InOrder;
using bridge_test::SentEnvelope;
using NeboZenkoSDK::ZenkoSDK::Message::Interface::IMessage;
using NeboZenkoSDK::ZenkoSDK::Message::Interface::TransportError;
using NeboZenkoSDK_Common::CallApiResult;
using NeboZenkoSDK_Common::EArea;
using NeboZenkoSDK_Common::EPlatform;
using NeboZenkoSDK_Common::PBCallback;
using NeboZenkoSDK_Common::ZenkoSDKCallbackPool;

// Records what it is sent; each send plays the next scripted answer ("" once they run out).
class ScriptedTransport : public IMessage {
public:
    using Answer = std::function<std::string(const std::string& sent)>;

    void InitOnce() override {}
    void DisInit() override {}
    void Update() override {}
    // The text is recorded before the answer runs, so a scripted answer can decode the very
    // envelope it is answering, callback id included. The answer is taken off the queue first, so
    // one that throws is used up as well and does not come back on the next send.
    std::string OnSendMessage(std::string_view data) override {
        sent.emplace_back(data);
        if (script.empty()) return {};
        Answer answer = std::move(script.front());
        script.pop_front();
        return answer(sent.back());
    }

    // Both lists are static because the manager creates the transport from its registered name and
    // the tests hold no instance of it. They outlive each test for the same reason, so SetUp has
    // to empty them.
    static inline std::vector<std::string> sent;
    static inline std::deque<Answer> script;
};

STG_REGISTER_TYPE(ScriptedTransport, IMessage, "NeboZenkoSDK_Common.WindowsMessage");

class CallApiTest : public AdapterTest {
protected:
    // The lists are emptied before InitAdapter, so anything it sent would still be in `sent`; the
    // formatter test below relies on there being nothing. The log is cleared last, which keeps
    // start-up lines out of what the tests look for.
    void SetUp() override {
        AdapterTest::SetUp();
        ScriptedTransport::sent.clear();
        ScriptedTransport::script.clear();
        Adapter().InitAdapter(EArea::Overseas, EPlatform::Windows, nullptr);
        capture->Clear();
    }

    // The text is captured by value, since the answer is played later, when the caller's string
    // may be gone.
    static void Script(std::string text) {
        ScriptedTransport::script.push_back([text](const std::string&) { return text; });
    }
    // EXPECT_FALSE only records a failure and goes on, and an ASSERT cannot be used in a function
    // that returns a value. The second check therefore keeps back() from being called on an empty
    // list.
    static BaseObj LastSent() {
        EXPECT_FALSE(ScriptedTransport::sent.empty());
        return SentEnvelope(ScriptedTransport::sent.empty() ? "" : ScriptedTransport::sent.back());
    }

    // The pool is the shared instance, so ids and registrations carry over from earlier tests.
    // Tests here read the id from the envelope or the pool and do not expect a fixed number.
    ZenkoSDKCallbackPool& pool = ZenkoSDKCallbackPool::instance();
};

TEST_F(CallApiTest, TheRequestTravelsPackedInTheEnvelopeUnderANewCallbackId) {
    ReqReportOldData report;
    (*report.mutable_extra())["message"] = "Failed";
    const CallApiResult result = Adapter().CallApi(X_01_00_03_00005, &report);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(result));

    const BaseObj sent = LastSent();
    EXPECT_EQ(sent.eventid(), X_01_00_03_00005);
    // CallApi picks the id itself, so the envelope is compared with what the pool last stored for
    // this event. The two must agree, or an answer carrying that id would not find the callback
    // registered for the call.
    EXPECT_EQ(sent.callbackid(), pool.GetCallbackIdByPBEventId(X_01_00_03_00005));
    EXPECT_EQ(sent.basedata().result(), 0);
    EXPECT_EQ(sent.basedata().message(), "message");
    // An Any names its content by a prefix and the message's full name; this message has no
    // package, so the bare name follows the slash.
    EXPECT_EQ(sent.basedata().resultdata().type_url(), "type.googleapis.com/ReqReportOldData");
    EXPECT_EQ(
        sdk::schema::Unpack<ReqReportOldData>(sent.basedata().resultdata())->extra().at("message"),
        "Failed");
    EXPECT_TRUE(
        InOrder(Lines(), {"DEBUG 执行PB传入参数的接口", "DEBUG Call SDK Func in PB: X01000300005",
                          "DEBUG parameter data type:ReqReportOldData"}));
}

// If the first call registers the debug callback under id n, the second finds that object through
// the event and registers it again under n + 1. Each call thus has an id of its own although no
// callback was given.
TEST_F(CallApiTest, WithoutACallbackTheEventsLastOneIsReusedUnderTheNextId) {
    // An event no other test calls: the first call finds no callback of its own.
    const EventCode code = X_01_00_01_00040;
    const BaseObj empty;
    (void)Adapter().CallApi(code, &empty);
    EXPECT_TRUE(HasLine("DEBUG 不存在历史回调，使用调试回调"));
    const std::int64_t first = LastSent().callbackid();

    capture->Clear();
    (void)Adapter().CallApi(code, &empty);
    EXPECT_TRUE(HasLine("DEBUG 存在历史回调，使用历史回调"));
    const std::int64_t second = LastSent().callbackid();

    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(pool.GetCallbackIdByPBEventId(code), second);
    // The lookups return shared pointers, so equality here means the same object and not merely an
    // equal one.
    EXPECT_EQ(pool.GetPBCallbackById(first), pool.GetPBCallbackById(second))
        << "one object, two ids";

    // The debug callback acts only on a delivery that unpacks to BaseObj; an ordinary answer
    // only warns.
    capture->Clear();
    Deliver(AnswerText(code, second, &empty));
    EXPECT_TRUE(
        HasLine("WARN common result of Callback Basic Proto failed to unpack, return null"));
    EXPECT_TRUE(HasLine("DEBUG default callback base obj result:"));
}

// The id is known only once the call has gone out, so the test sends first, reads the id from the
// envelope and only then builds the answer that is delivered to it.
TEST_F(CallApiTest, AGivenCallbackIsRegisteredAndReceivesTheAnswerOfItsCall) {
    int deliveries = 0;
    const PBCallback callback = std::make_shared<NeboZenkoSDK_Common::ZenkoCallbackBasicIMessage>(
        [&deliveries](const google::protobuf::Message&) { ++deliveries; });
    ReqLoginData request;
    (void)Adapter().CallApi(X_01_00_01_00001, &request, callback, true);
    const std::int64_t id = LastSent().callbackid();
    EXPECT_EQ(pool.GetPBCallbackById(id), callback);
    EXPECT_EQ(pool.GetCallbackIdByPBEventId(X_01_00_01_00001), id);

    RestLoginData login;
    Deliver(AnswerText(X_01_00_01_00001, id, &login));
    EXPECT_EQ(deliveries, 2) << "the whole Result, then the login data";
}

// The overloads without a request end in the same path as the one with a request, which the two
// log lines show in order. What they pack is a default BaseObj: the Any still names its type,
// while its value is empty because a message with no field set serialises to zero bytes.
TEST_F(CallApiTest, WithoutARequestAnEmptyEnvelopeIsPacked) {
    (void)Adapter().CallApi(X_01_00_03_00004);
    EXPECT_TRUE(InOrder(Lines(), {"DEBUG 直接调用接口", "DEBUG 执行PB传入参数的接口"}));
    const BaseObj sent = LastSent();
    EXPECT_TRUE(sent.basedata().resultdata().Is<BaseObj>());
    EXPECT_TRUE(sent.basedata().resultdata().value().empty());

    const PBCallback callback = std::make_shared<NeboZenkoSDK_Common::ZenkoCallbackBasicIMessage>();
    (void)Adapter().CallApi(X_01_00_03_00004, callback, false);
    EXPECT_TRUE(HasLine("DEBUG 执行PB传入回调的接口"));
    EXPECT_TRUE(LastSent().basedata().resultdata().Is<BaseObj>());

    // A request that is none: a default one of its type, with a warning.
    capture->Clear();
    (void)Adapter().CallApi<ReqReportOldData>(X_01_00_03_00004, nullptr);
    // A null pointer still carries its type through the template argument, so the envelope holds
    // an empty ReqReportOldData and not the BaseObj of a call without a request.
    EXPECT_TRUE(HasLine("WARN parameter data is null"));
    EXPECT_TRUE(LastSent().basedata().resultdata().Is<ReqReportOldData>());
}

// The descriptor decides what becomes of the answer. Without one the text is ignored, even if it
// holds a valid login. With one, a matching type comes back as a message, and a text that cannot
// be decoded, parsed or matched comes back exactly as received, so that the caller can still look
// at it.
TEST_F(CallApiTest, TheAnswerIsUnpackedWithTheDescriptorGivenElseTheRawTextComesBack) {
    RestLoginData login;
    login.mutable_userinfo()->set_username("player one");
    RestU8ResultData other;
    other.set_code(3);
    const std::string loginAnswer = AnswerText(X_01_00_01_00001, 1, &login);
    const std::string otherAnswer = AnswerText(X_01_00_01_00001, 1, &other);
    // This passes the Base64 step and fails the next one. Each byte 0xff has its continuation bit
    // set, so the three of them form a varint that does not end, and no protobuf message can start
    // that way.
    const std::string notAnEnvelope = sdk::schema::Base64Encode("\xff\xff\xff");
    const google::protobuf::Descriptor* loginType = RestLoginData::descriptor();

    enum class Expect { None, Message, RawText };
    const struct {
        const char* name;
        std::string answer;
        const google::protobuf::Descriptor* desc;
        Expect expect;
        // Null means that the case makes no demand on the log.
        const char* errorLine;
    } cases[] = {
        {"no descriptor", loginAnswer, nullptr, Expect::None, nullptr},
        {"empty answer", "", loginType, Expect::None, nullptr},
        {"the type asked for", loginAnswer, loginType, Expect::Message, nullptr},
        {"another type", otherAnswer, loginType, Expect::RawText, nullptr},
        {"not Base64", "%%% not an envelope %%%", loginType, Expect::RawText,
         "ERROR failed to get sync_res:the answer is not Base64 text"},
        {"not an envelope", notAnEnvelope, loginType, Expect::RawText,
         "ERROR failed to parse sync_ret_base:the answer is not a BaseObj"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        capture->Clear();
        Script(c.answer);
        const ReqLoginData request;
        const CallApiResult result = Adapter().CallApi(X_01_00_01_00001, &request, c.desc);
        switch (c.expect) {
            case Expect::None: EXPECT_TRUE(std::holds_alternative<std::monostate>(result)); break;
            case Expect::Message: {
                const auto* message =
                    std::get_if<std::shared_ptr<google::protobuf::Message>>(&result);
                ASSERT_NE(message, nullptr);
                // This must come before the cast below, because static_cast does not check the
                // type itself. A failed ASSERT leaves the whole test, not just this case.
                ASSERT_EQ((*message)->GetDescriptor(), loginType);
                EXPECT_EQ(static_cast<const RestLoginData&>(**message).userinfo().username(),
                          "player one");
                break;
            }
            case Expect::RawText:
                // Checking the alternative first gives a readable mismatch; std::get on another
                // alternative would throw and end the test before the remaining cases ran.
                EXPECT_EQ(std::get_if<std::string>(&result) != nullptr
                              ? std::get<std::string>(result)
                              : "(not a text)",
                          c.answer);
                break;
        }
        if (c.errorLine != nullptr) {
            EXPECT_TRUE(HasLine(c.errorLine));
        }
    }
}

TEST_F(CallApiTest, AFilledSynchronousSlotIsTheResultAndIsClearedAfterwards) {
    // The slot of the call's id is filled while the call is under way, as game code may.
    ScriptedTransport::script.push_back([this](const std::string& sent) {
        // CallApi chooses the id while it runs, so the envelope is the only place where this
        // answer can learn which slot to fill. The transport's own answer is empty, hence the 42
        // found below can only have come from the slot.
        pool.SetPBSynchronousCallback(SentEnvelope(sent).callbackid(), JsonAOT::Json(42));
        return std::string();
    });
    const ReqLoginData request;
    const CallApiResult result = Adapter().CallApi(X_01_00_01_00001, &request);
    ASSERT_TRUE(std::holds_alternative<JsonAOT::Json>(result));
    EXPECT_EQ(std::get<JsonAOT::Json>(result), JsonAOT::Json(42));
    EXPECT_TRUE(HasLine("DEBUG fetched callback resu:42"));

    // Starting from false makes the check below meaningful: only the pool can have turned it to
    // true. Clearing puts a null value in the slot and does not remove it.
    bool exists = false;
    EXPECT_TRUE(pool.GetPBSynchronousCallbackId(LastSent().callbackid(), exists).is_null());
    EXPECT_TRUE(exists) << "the slot stays, holding none";
}

// Neither kind of exception may leave CallApi. Both end in one error line naming the event and the
// exception's text, and the caller gets the same empty result as for a call with no answer.
TEST_F(CallApiTest, AFailedSendIsLoggedAndTheCallAnswersNone) {
    const struct {
        const char* name;
        // The lambdas in the table state their return type because a body that only throws would
        // otherwise deduce void, which does not fit this signature.
        std::function<std::string(const std::string&)> answer;
        const char* line;
    } cases[] = {
        {"transport error",
         [](const std::string&) -> std::string { throw TransportError("the plug-in is gone"); },
         "ERROR failed to send X01000300003: the plug-in is gone"},
        {"any other exception",
         [](const std::string&) -> std::string { throw std::runtime_error("out of luck"); },
         "ERROR failed to send X01000300003: out of luck"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        capture->Clear();
        ScriptedTransport::script.push_back(c.answer);
        const ReqReportOldData report;
        // Declared ahead of the macro, since EXPECT_NO_THROW runs its statement in a block of its
        // own and the result is checked afterwards.
        CallApiResult result;
        EXPECT_NO_THROW(result = Adapter().CallApi(X_01_00_03_00003, &report));
        EXPECT_TRUE(std::holds_alternative<std::monostate>(result));
        EXPECT_TRUE(HasLine(c.line));
    }
}

// A JSON record the formatter refuses is not handed to the transport at all.
TEST_F(CallApiTest, AJsonRecordTheFormatterRefusesIsNotSent) {
    using NeboZenkoSDK::ZenkoSDK::Message::MessageManager;
    using NeboZenkoSDK_Common::TransEntity;
    MessageManager* manager = NeboZenkoSDK_Common::MonoSingleton<MessageManager>::Instance();
    ASSERT_NE(manager, nullptr);
    // One scripted answer serves both sends below. The refused record must not use it up, so the
    // second send still receives "answer".
    Script("answer");
    // Event id 3 has one digit where the formatter wants at least ten. The refusal shows as an
    // empty string and an error line, not as an exception.
    EXPECT_EQ(manager->OnSendMessage(TransEntity{3, 7, JsonAOT::Json()}), "");
    EXPECT_TRUE(ScriptedTransport::sent.empty());
    EXPECT_TRUE(capture->Contains("eventId格式错误！至少需要10位。"));

    EXPECT_EQ(manager->OnSendMessage(
                  TransEntity{NeboZenkoSDK_Common::ZenkoSDKApiConstant::LOGIN, 7, JsonAOT::Json()}),
              "answer");
    ASSERT_EQ(ScriptedTransport::sent.size(), 1u);
    // The transport sees the event id with its digits read as hexadecimal: LOGIN is 1000100001,
    // and 16^9 + 16^5 + 1 = 68720525313.
    EXPECT_NE(ScriptedTransport::sent[0].find("68720525313"), std::string::npos);
}

}  // namespace
