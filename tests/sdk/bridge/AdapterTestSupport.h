#pragma once
// Shared by the adapter's tests: a frame loop with the adapter in it, answers as the native side
// writes them, and a game callback object that records every call it gets.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/MainThread.h"
#include "engine/core/Player.h"
#include "engine/core/SceneObject.h"
#include "sdk/bridge/ZenkoBaseCallback.h"
#include "sdk/bridge/ZenkoSDKAdapterBase.h"
#include "sdk/schema/Base64.h"
#include "sdk/schema/MessageParse.h"
#include "sdk/schema/MessageText.h"
#include "tests/sdk/bridge/BridgeTestSupport.h"
#include "tests/support/Lines.h"

namespace bridge_test {

using NeboZenkoSDK_Common::ZenkoSDKAdapterBase;

// The adapter with its protected parts in reach; placed in the scene before the first access,
// so that it is the instance.
class TestAdapter : public ZenkoSDKAdapterBase {
public:
    using ZenkoSDKAdapterBase::_CallbackThread;
    using ZenkoSDKAdapterBase::_WaitingForCallback;
    using ZenkoSDKAdapterBase::DisInit;
    using ZenkoSDKAdapterBase::PendingForAsyncResult;
    using ZenkoSDKAdapterBase::PlatformOfRuntime;
    using ZenkoSDKAdapterBase::SetPendingResult;
};

// The Result of an answer: `payload` packed (none: no resultData).
inline Result ResultOf(const google::protobuf::Message* payload) {
    Result result;
    result.set_message("message");
    if (payload != nullptr) {
        EXPECT_TRUE(result.mutable_resultdata()->PackFrom(*payload));
    }
    return result;
}

// An answer of the native side: the Base64 envelope for `callbackId` and `eventId` whose Result
// packs `payload`.
inline std::string AnswerText(EventCode eventId, std::int64_t callbackId,
                              const google::protobuf::Message* payload) {
    BaseObj envelope;
    envelope.set_eventid(eventId);
    envelope.set_callbackid(callbackId);
    *envelope.mutable_basedata() = ResultOf(payload);
    return sdk::schema::Base64Encode(envelope.SerializeAsString());
}

// The envelope of a text the bridge sent.
inline BaseObj SentEnvelope(const std::string& text) {
    const std::optional<std::string> bytes = sdk::schema::Base64Decode(text);
    EXPECT_TRUE(bytes) << "not Base64: " << text;
    std::optional<BaseObj> envelope = sdk::schema::Parse<BaseObj>(bytes.value_or(""));
    EXPECT_TRUE(envelope) << "not an envelope: " << text;
    return envelope.value_or(BaseObj());
}

// How a recorded call shows: "Operation(ArgumentType): <text form, or none>".
inline std::string CallText(const char* operation, const google::protobuf::Message* argument) {
    return std::string(operation) + ": " + (argument ? sdk::schema::ToText(*argument) : "none");
}

#define BRIDGE_TEST_RECORD_CALL_(op, type, arg)            \
    void op(const type* arg) override {                    \
        calls.push_back(CallText(#op "(" #type ")", arg)); \
    }

// A game callback object that records every call.
class RecordingCallback : public NeboZenkoSDK_Common::ZenkoBaseCallback {
public:
    ZENKO_INIT_CALLBACK_OPERATIONS_(BRIDGE_TEST_RECORD_CALL_)
    ZENKO_FULL_CALLBACK_OPERATIONS_(BRIDGE_TEST_RECORD_CALL_)

    std::vector<std::string> calls;
};

#undef BRIDGE_TEST_RECORD_CALL_

using stg_test::CountOf;
using stg_test::InOrder;

// A frame loop on the Android platform with a TestAdapter placed in it; the log captured. The
// platform is the player's own: the next test's player starts from the default.
class AdapterTest : public BridgeLogTest {
protected:
    void SetUp() override {
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
        engine::SceneObject::Create("Adapter")->AddComponent<TestAdapter>();
        m_adapter = static_cast<TestAdapter*>(
            NeboZenkoSDK_Common::MonoSingleton<ZenkoSDKAdapterBase>::Instance());
        ASSERT_NE(m_adapter, nullptr);
    }
    TestAdapter& Adapter() { return *m_adapter; }

    // Hands `text` to "ZenkoSDK"/"ZenkoToNebo" as the native side does, and runs one frame.
    void Deliver(const std::string& text) {
        engine::SendMessageToObject("ZenkoSDK", "ZenkoToNebo", text);
        player.StepFrames(1);
    }

    engine::Player player;

private:
    TestAdapter* m_adapter = nullptr;
};

}  // namespace bridge_test
