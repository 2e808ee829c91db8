// The game callback object: its registration at set-up and what each answer calls on it.

#include <memory>
#include <string>
#include <vector>

#include "sdk/bridge/ZenkoSDKAdapterMainland.h"
#include "sdk/bridge/ZenkoSDKCallbackPool.h"
#include "tests/sdk/bridge/AdapterTestSupport.h"

namespace {

using bridge_test::AdapterTest;
using bridge_test::AnswerText;
using bridge_test::CallText;
using bridge_test::RecordingCallback;
using bridge_test::ResultOf;
using NeboZenkoSDK_Common::EArea;
using NeboZenkoSDK_Common::EPlatform;
using NeboZenkoSDK_Common::ZenkoSDKCallbackPool;

// The events of the game callback object, in the order they are registered.
constexpr EventCode kRegistrationOrder[] = {
    X_01_00_01_00001, X_01_00_01_00004, X_01_00_01_00021, X_01_00_01_00022, X_01_00_01_00017,
    X_01_00_01_00018, X_01_00_01_00019, X_01_00_01_00020, X_01_01_01_00001, X_01_01_01_00002,
    X_01_01_01_00003, X_01_00_02_00001, X_01_00_11_00001, X_01_00_05_00001};

// Sets up the adapter with a recording callback before each test, so that answers can be delivered
// through the ids the pool gave to the game's events.
class GameCallbackTest : public AdapterTest {
protected:
    void SetUp() override {
        AdapterTest::SetUp();
        // Registration happens here, so id lookups for the game's events belong after this call.
        // The capture is cleared next to drop the lines that set-up logs.
        Adapter().InitAdapter(EArea::Mainland, EPlatform::Android, callback);
        capture->Clear();
    }

    // Answers `code` through its registered id, as the native side would.
    void Answer(EventCode code, const google::protobuf::Message* payload) {
        // The id is looked up at each call instead of being assumed, since the pool decides it. A
        // null payload makes an answer whose Result holds no data.
        Deliver(AnswerText(code, pool.GetCallbackIdByPBEventId(code), payload));
    }

    // The pool is one instance for the whole process, so the ids it hands out need not start at
    // the same number in each test.
    ZenkoSDKCallbackPool& pool = ZenkoSDKCallbackPool::instance();
    // Member initialisers run before SetUp, so the recorder already exists when InitAdapter
    // receives it.
    std::shared_ptr<RecordingCallback> callback = std::make_shared<RecordingCallback>();
};

TEST_F(GameCallbackTest, FourteenEventsAreRegisteredUnderConsecutiveIdsInTableOrder) {
    // The first id is the base for all the comparisons: if it were 5, the fourteen events would
    // have ids 5 to 18.
    const std::int64_t first = pool.GetCallbackIdByPBEventId(kRegistrationOrder[0]);
    // An ASSERT, because the offsets below mean nothing without a valid base.
    ASSERT_GT(first, 0);
    for (std::size_t i = 0; i < std::size(kRegistrationOrder); ++i) {
        EXPECT_EQ(pool.GetCallbackIdByPBEventId(kRegistrationOrder[i]),
                  first + static_cast<std::int64_t>(i))
            << kRegistrationOrder[i];
    }
    // Every row acts on the whole Result, except the U8 result, which acts on its message.
    EXPECT_EQ(pool.GetPBCallbackParameterTypeById(first)->fullName, "Result");
    // Offset 10 is the eleventh entry of the registration order, X_01_01_01_00003.
    EXPECT_EQ(pool.GetPBCallbackParameterTypeById(first + 10)->fullName, "RestU8ResultData");
}

TEST_F(GameCallbackTest, EachAnswerCallsItsOperationsWithTheResultAndTheUnpackedMessage) {
    RestLoginData login;
    login.mutable_userinfo()->set_username("player one");
    RestU8ResultData u8;
    u8.set_code(7);
    u8.set_msg("done");
    RestPushCallBackData push;
    push.set_remotemessage("hello");

    // Named variables, because the table below takes their addresses; they and the messages must
    // outlive it.
    const Result loginResult = ResultOf(&login);
    const Result u8Result = ResultOf(&u8);
    const Result noData = ResultOf(nullptr);
    // Where an event has two operations, the one taking the Result comes first and the one taking
    // the unpacked message second. A payload of another type, or none, does not cancel the second
    // call: it is made with null and the warning is logged. The account switch hands over the
    // Result without unpacking it, so it makes one call and no warning.
    const struct {
        const char* name;
        EventCode code;
        const google::protobuf::Message* payload;
        std::vector<std::string> calls;
        bool unpackWarning;
    } cases[] = {
        {"login",
         X_01_00_01_00001,
         &login,
         {CallText("OnLoginResult(Result)", &loginResult),
          CallText("OnLoginResult(RestLoginData)", &login)},
         false},
        {"login packing another message",
         X_01_00_01_00001,
         &u8,
         {CallText("OnLoginResult(Result)", &u8Result),
          CallText("OnLoginResult(RestLoginData)", nullptr)},
         true},
        {"login without data",
         X_01_00_01_00001,
         nullptr,
         {CallText("OnLoginResult(Result)", &noData),
          CallText("OnLoginResult(RestLoginData)", nullptr)},
         true},
        {"account switch: one call",
         X_01_00_01_00019,
         &login,
         {CallText("OnSwitchAccountResult(Result)", &loginResult)},
         false},
        {"U8 result: the message only",
         X_01_01_01_00003,
         &u8,
         {CallText("onResult(RestU8ResultData)", &u8)},
         false},
        {"push",
         X_01_00_11_00001,
         &push,
         {CallText("OnPushResult(RestPushCallBackData)", &push)},
         false},
        {"share packing another message",
         X_01_00_05_00001,
         &push,
         {CallText("OnShareResult(RestShareCallBackData)", nullptr)},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One recorder and one capture serve all the rows, so what the previous row left has to go
        // first.
        callback->calls.clear();
        capture->Clear();
        Answer(c.code, c.payload);
        EXPECT_EQ(callback->calls, c.calls);
        // Compared with the flag in both directions: a missing warning fails the row, and so does
        // an unexpected one.
        EXPECT_EQ(capture->Contains("回调数据解析失败！"), c.unpackWarning);
    }
}

TEST_F(GameCallbackTest, AnswersArriveOnlyThroughTheFrameLoop) {
    RestLoginData login;
    // Sends the message without the Deliver helper, so that the moment before the next frame can
    // be observed.
    engine::SendMessageToObject(
        "ZenkoSDK", "ZenkoToNebo",
        AnswerText(X_01_00_01_00001, pool.GetCallbackIdByPBEventId(X_01_00_01_00001), &login));
    // Nothing has been called yet: the message waits until a frame is stepped.
    EXPECT_TRUE(callback->calls.empty());
    player.StepFrames(1);
    // One answer, two calls: a login is reported once as the Result and once as the unpacked
    // RestLoginData.
    EXPECT_EQ(callback->calls.size(), 2u);
}

// A game callback that overrides nothing.
class PlainCallback : public NeboZenkoSDK_Common::ZenkoBaseCallback {};

TEST_F(AdapterTest, OperationsTheGameDoesNotOverrideLogTheirArgumentInItsLogForm) {
    // The test keeps no pointer to the callback, so the log lines below also depend on the
    // registration keeping it alive.
    Adapter().InitAdapter(EArea::Mainland, EPlatform::Android, std::make_shared<PlainCallback>());
    ZenkoSDKCallbackPool& pool = ZenkoSDKCallbackPool::instance();

    RestGetConfigData config;
    capture->Clear();
    Deliver(AnswerText(X_01_00_01_00022, pool.GetCallbackIdByPBEventId(X_01_00_01_00022), &config));
    std::size_t lines = 0;
    for (const std::string& line : Lines()) {
        // rfind with position 0 can match only at the start of the line, so this is a prefix test.
        if (line.rfind("INFO C# 收到回调 [OnGetConfigResult], 当前平台未实现该接口 :", 0) == 0)
            ++lines;
    }
    EXPECT_EQ(lines, 2u) << "once with the Result, once with the RestGetConfigData";

    // The user name has to appear in the lines and the two secrets must not, which rules out a log
    // form that simply prints nothing.
    const RestLoginData login = bridge_test::LoginWithSecrets();
    capture->Clear();
    Deliver(AnswerText(X_01_00_01_00001, pool.GetCallbackIdByPBEventId(X_01_00_01_00001), &login));
    EXPECT_TRUE(capture->Contains("C# 收到回调 [OnLoginResult], 当前平台未实现该接口 :"));
    EXPECT_TRUE(capture->Contains("player one"));
    EXPECT_TRUE(bridge_test::NoLineContains(capture.sink(), "s3ss10n-secret"));
    EXPECT_TRUE(bridge_test::NoLineContains(capture.sink(), "t0ken-secret"));

    capture->Clear();
    // A login answer that packs a configuration message cannot be unpacked, so the default
    // operation receives null and logs a fixed text in place of a message.
    Deliver(AnswerText(X_01_00_01_00001, pool.GetCallbackIdByPBEventId(X_01_00_01_00001), &config));
    EXPECT_TRUE(
        HasLine("INFO C# 收到回调 [OnLoginResult], 当前平台未实现该接口 : logindata is null. "));
}

TEST_F(AdapterTest, TheJsonInitCallbacksHandTheGameARecordOfWhatWasReported) {
    using NeboZenkoSDK_Common::ECallbackType;
    using NeboZenkoSDK_Common::ZenkoSDKAdapterMainland;
    using NeboZenkoSDK_Common::ZenkoSDKApiConstant;
    using Record = ZenkoSDKApiConstant::Structs::C_InitCallback;
    std::vector<Record> received;
    // The lambda writes into `received` by reference, so the callback must not be called once the
    // test has returned.
    const NeboZenkoSDK_Common::JsonCallback game =
        std::make_shared<NeboZenkoSDK_Common::ZenkoCallbackBasic<Record>>(
            [&received](const Record& record) { received.push_back(record); });

    // An event id without additional work gives JSON null, whereas INIT_CALLBACK gives the number
    // 0, so a caller can tell the two apart.
    EXPECT_TRUE(ZenkoSDKAdapterMainland::AdditionalWorks(std::uint64_t{7}, 0, game).is_null());
    EXPECT_EQ(ZenkoSDKAdapterMainland::AdditionalWorks(ZenkoSDKApiConstant::INIT_CALLBACK, 0, game),
              JsonAOT::Json(0));

    ZenkoSDKCallbackPool& pool = ZenkoSDKCallbackPool::instance();
    // The privacy callback is the first of the ten registrations and the U8 result the last, hence
    // the distance of 9.
    const std::int64_t privacy =
        pool.GetCallbackIdByEventId(ZenkoSDKApiConstant::INIT_ON_AGREE_PRI_CALLBACK);
    EXPECT_EQ(pool.GetCallbackIdByEventId(ZenkoSDKApiConstant::INIT_ON_U8_RESULT_CALLBACK),
              privacy + 9)
        << "ten registrations in table order";

    // Each registered callback takes the bare JSON value and wraps it in a record tagged with its
    // own callback type. The value may be an object, as here, or a plain boolean, as in the next
    // call.
    pool.GetCallbackById(pool.GetCallbackIdByEventId(ZenkoSDKApiConstant::INIT_ON_AUTH_CALLBACK))
        ->onCommonResult(JsonAOT::Json({{"idAuth", 1}, {"age", 20}}));
    pool.GetCallbackById(privacy)->onCommonResult(JsonAOT::Json(true));
    // An ASSERT, since the lines below index both records. Their order is that of the calls, not
    // of the registrations: the authentication record comes first.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].callbackType, ECallbackType::onAuthCallback);
    EXPECT_EQ(received[0].parameter, JsonAOT::Json({{"idAuth", 1}, {"age", 20}}));
    EXPECT_EQ(received[1].callbackType, ECallbackType::onAgreePriCallback);
    EXPECT_EQ(received[1].parameter, JsonAOT::Json(true));
}

// The token-update callback reports the token itself; the record that carries it to the game
// reaches the log lines masked.
TEST_F(AdapterTest, TheJsonTokenUpdateReachesNoLine) {
    using NeboZenkoSDK_Common::ZenkoSDKAdapterMainland;
    using NeboZenkoSDK_Common::ZenkoSDKApiConstant;
    std::vector<JsonAOT::Json> received;
    // The callback takes plain JSON instead of the typed record, so the test can look at the
    // record's keys directly.
    const NeboZenkoSDK_Common::JsonCallback game =
        std::make_shared<NeboZenkoSDK_Common::ZenkoCallbackBasic<JsonAOT::Json>>(
            [&received](const JsonAOT::Json& record) { received.push_back(record); });
    ZenkoSDKAdapterMainland::AdditionalWorks(ZenkoSDKApiConstant::INIT_CALLBACK, 0, game);

    ZenkoSDKCallbackPool& pool = ZenkoSDKCallbackPool::instance();
    // Set-up lines are dropped, so the checks below concern only the token update.
    capture->Clear();
    pool.GetCallbackById(
            pool.GetCallbackIdByEventId(ZenkoSDKApiConstant::INIT_ON_UPDATE_TOKEN_CALLBACK))
        ->onCommonResult(JsonAOT::Json("t0ken-SECRET"));
    ASSERT_EQ(received.size(), 1u);
    // The game receives the real token; masking applies to the log and not to the data.
    EXPECT_EQ(received[0]["parameter"], "t0ken-SECRET");
    // Finding the masked form proves that the record was logged, so the absence checked next is
    // not merely the absence of a line.
    EXPECT_TRUE(capture->Contains(R"("parameter":"***")"));
    EXPECT_FALSE(capture->Contains("t0ken-SECRET"));
}

}  // namespace
