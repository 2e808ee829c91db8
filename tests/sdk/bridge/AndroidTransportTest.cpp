// The Android transport over the real JVM, with the plug-in stand-in of java/ answering.
//
// Callback ids and the plug-in object are per process, so the tests that depend on a fresh one
// run their body in a child process of their own (a death test that re-executes this program
// and exits 0 when every expectation held).

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/jni/JavaSide.h"
#include "engine/jni/Jvm.h"
#include "sdk/bridge/AndroidMessage.h"
#include "sdk/bridge/MessageManager.h"
#include "sdk/bridge/ZenkoSDKCallbackPool.h"
#include "sdk/schema/ReqLoginData.pb.h"
#include "sdk/schema/ReqReportOldData.pb.h"
#include "tests/sdk/bridge/AdapterTestSupport.h"

namespace {

using bridge_test::AdapterTest;
using bridge_test::AnswerText;
using bridge_test::CallText;
using bridge_test::RecordingCallback;
using bridge_test::ResultOf;
using bridge_test::SentEnvelope;
using engine::jni::NeboPluginStandIn;
using NeboZenkoSDK_Common::CallApiResult;
using NeboZenkoSDK_Common::EArea;
using NeboZenkoSDK_Common::EPlatform;
using NeboZenkoSDK_Common::ZenkoSDKCallbackPool;

// Adds the Java side to the adapter fixture, so a call made here crosses into the JVM and back.
class AndroidTransportTest : public AdapterTest {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test calls into a JVM
        // that is not up. The Java side is reset before the adapter is placed, because its state
        // lives in the JVM and not in the fixture.
        ASSERT_TRUE(engine::jni::Jvm::Get().Running());
        ASSERT_TRUE(NeboPluginStandIn::Reset());
        AdapterTest::SetUp();
    }
};

// Runs `body` in a fresh process: the test passes when the child's expectations all held.
template <class Body>
void InFreshProcess(Body body) {
    // In this style the child runs the test again from its start, SetUp included, so the fixture
    // that the body captures exists there too. A plain fork would carry over only the calling
    // thread, and a running JVM needs its others.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Expectations that fail in the child are unknown to the parent, so they travel as exit code
    // 1. _Exit skips the usual clean-up, stream flushing included; without the fflush the child's
    // failure messages could be lost. The empty pattern accepts whatever the child prints.
    EXPECT_EXIT(
        {
            body();
            std::fflush(nullptr);
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

// The callback id is part of the encoded bytes, so these texts can be compared literally only
// where the ids start afresh.
TEST_F(AndroidTransportTest, TheLaunchersFirstReportsReachThePlugInAsTheirExactTexts) {
    InFreshProcess([this] {
        Adapter().InitAdapter(EArea::Mainland, EPlatform::Common, nullptr);
        // Set-up chooses the transport but does not create the Java object; the first send does,
        // and the second reuses it.
        EXPECT_EQ(NeboPluginStandIn::ConstructedCount(), 0) << "no plug-in object before a send";

        const ReqReportOldData start;
        ReqReportOldData failed;
        (*failed.mutable_extra())["message"] = "Failed";
        const CallApiResult first = Adapter().CallApi(X_01_00_03_00003, &start);
        const CallApiResult second = Adapter().CallApi(X_01_00_03_00005, &failed);
        EXPECT_TRUE(std::holds_alternative<std::monostate>(first));
        EXPECT_TRUE(std::holds_alternative<std::monostate>(second));

        EXPECT_EQ(
            NeboPluginStandIn::Received(),
            (std::vector<std::string>{
                "COwHEAEaMRIHbWVzc2FnZRomCiR0eXBlLmdvb2dsZWFwaXMuY29tL1JlcVJlcG9ydE9sZERhdGE=",
                "CO4HEAIaRhIHbWVzc2FnZRo7CiR0eXBlLmdvb2dsZWFwaXMuY29tL1JlcVJlcG9ydE9sZERhdGES"
                "ExIRCgdtZXNzYWdlEgZGYWlsZWQ=",
            }));
        EXPECT_EQ(NeboPluginStandIn::ConstructedCount(), 1) << "one plug-in object, made once";
    });
}

TEST_F(AndroidTransportTest, ALoginTravelsTheWholeRoadAndReachesEachLoginCallbackOnce) {
    InFreshProcess([this] {
        const auto callback = std::make_shared<RecordingCallback>();
        Adapter().InitAdapter(EArea::Mainland, EPlatform::Common, callback);
        ZenkoSDKCallbackPool& pool = ZenkoSDKCallbackPool::instance();
        // The order in which set-up registers its callbacks. Ids follow it, so inserting or moving
        // a registration shifts those after it and breaks the loop below.
        const EventCode order[] = {X_01_00_01_00001, X_01_00_01_00004, X_01_00_01_00021,
                                   X_01_00_01_00022, X_01_00_01_00017, X_01_00_01_00018,
                                   X_01_00_01_00019, X_01_00_01_00020, X_01_01_01_00001,
                                   X_01_01_01_00002, X_01_01_01_00003, X_01_00_02_00001,
                                   X_01_00_11_00001, X_01_00_05_00001};
        // Ids start at 1: the first event has 1 and the last 14, which leaves 15 for the next
        // call.
        for (std::int64_t i = 0; i < 14; ++i) {
            EXPECT_EQ(pool.GetCallbackIdByPBEventId(order[i]), i + 1) << order[i];
        }

        // The call gets id 15; the plug-in answers it later with the player's login.
        RestLoginData login;
        login.mutable_userinfo()->set_username("player one");
        login.mutable_userinfo()->set_userid("u-1");
        // The answer carries the id of the call, 15, not the 1 under which the login callback was
        // registered; the callbacks given at set-up must get it all the same.
        const std::vector<std::string> later = {AnswerText(X_01_00_01_00001, 15, &login)};
        // The empty first text is the immediate answer, which makes CallApi return none; the list
        // is held back until FlushAsyncAnswers.
        ASSERT_TRUE(NeboPluginStandIn::ScriptAnswer("", later));
        ReqLoginData request;
        request.set_logintype(GOOGLE);
        const CallApiResult result = Adapter().CallApi(X_01_00_01_00001, &request);
        EXPECT_TRUE(std::holds_alternative<std::monostate>(result));
        // Received gives an optional; falling back to an empty list turns a failed read into a
        // size mismatch below.
        const std::vector<std::string> sent =
            NeboPluginStandIn::Received().value_or(std::vector<std::string>());
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(SentEnvelope(sent[0]).callbackid(), 15);

        EXPECT_EQ(NeboPluginStandIn::FlushAsyncAnswers(), 1);
        EXPECT_TRUE(callback->calls.empty()) << "answers wait for the frame loop";
        player.StepFrames(1);
        const Result whole = ResultOf(&login);
        // One answer makes two calls in this order: first the whole Result, then the login data
        // unpacked from it.
        EXPECT_EQ(callback->calls,
                  (std::vector<std::string>{CallText("OnLoginResult(Result)", &whole),
                                            CallText("OnLoginResult(RestLoginData)", &login)}));
        // A further frame must add nothing, which shows that the answer was taken off the queue
        // when it was handled.
        player.StepFrames(1);
        EXPECT_EQ(callback->calls.size(), 2u);
    });
}

TEST_F(AndroidTransportTest, AJavaExceptionOfThePlugInIsLoggedAndTheCallAnswersNone) {
    Adapter().InitAdapter(EArea::Mainland, EPlatform::Android, nullptr);
    ASSERT_TRUE(NeboPluginStandIn::ScriptThrow("plug-in broke"));
    // Cleared after the set-up, so the lines checked below stem from the failing call.
    capture->Clear();
    const ReqReportOldData report;
    CallApiResult result;
    // The Java exception must not cross into C++ callers. It is logged with its class and text,
    // and the caller sees the same none as for a call without an immediate answer.
    EXPECT_NO_THROW(result = Adapter().CallApi(X_01_00_03_00004, &report));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(result));
    EXPECT_TRUE(capture->Contains("java.lang.IllegalStateException: plug-in broke"));
    EXPECT_TRUE(HasLine("ERROR failed to send X01000300004: the SDK plug-in's sendNative failed"));
}

TEST_F(AndroidTransportTest, TheSynchronousAnswerOfThePlugInIsTheCallsResult) {
    Adapter().InitAdapter(EArea::Mainland, EPlatform::Android, nullptr);
    RestLoginData login;
    login.mutable_userinfo()->set_username("player one");
    ASSERT_TRUE(NeboPluginStandIn::ScriptAnswer(AnswerText(X_01_00_01_00001, 1, &login)));
    // The two scripted replies are used up in order: the first call gets the login, the second the
    // garbage.
    ASSERT_TRUE(NeboPluginStandIn::ScriptGarbage());
    const ReqLoginData request;

    // The descriptor names the type expected in the answer, so the result comes back as an
    // unpacked message.
    const CallApiResult unpacked =
        Adapter().CallApi(X_01_00_01_00001, &request, RestLoginData::descriptor());
    const auto* message = std::get_if<std::shared_ptr<google::protobuf::Message>>(&unpacked);
    ASSERT_NE(message, nullptr);
    // The result holds a pointer to the general Message type; the cast relies on the descriptor
    // passed above being that of RestLoginData.
    EXPECT_EQ(static_cast<const RestLoginData&>(**message).userinfo().username(), "player one");

    const CallApiResult raw =
        Adapter().CallApi(X_01_00_01_00001, &request, RestLoginData::descriptor());
    // An answer that cannot be unpacked is handed back as its text instead of being turned into
    // none, so a caller that passes a descriptor must check which alternative it holds.
    ASSERT_TRUE(std::holds_alternative<std::string>(raw));
    EXPECT_FALSE(std::get<std::string>(raw).empty());
}

}  // namespace
