// Fuzzes the SDK bridge's receive entry with answer texts.
//
// The first byte chooses the form: even, the rest is the answer text as it stands (Base64 or
// not); odd, the rest is encoded as Base64 first, so that the search reaches the envelope parser
// and the dispatch. A few callbacks stand registered under ids and events, as after the
// adapter's set-up. Besides the sanitizers, two properties are checked on every input:
//   - a callback is delivered to only for a text that decodes to an envelope with baseData;
//   - the session of a delivered login reaches no log line: the same answer dispatched again
//     with another session of the same length writes exactly the same lines.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "sdk/bridge/ReceiveMessage.h"
#include "sdk/bridge/ZenkoCallbackBasic.h"
#include "sdk/bridge/ZenkoLogger.h"
#include "sdk/schema/Base64.h"
#include "sdk/schema/Event.pb.h"
#include "sdk/schema/MessageParse.h"
#include "sdk/schema/NeboMessageResult.pb.h"
#include "sdk/schema/RestLoginData.pb.h"
#include "sdk/schema/RestU8ResultData.pb.h"

namespace {

using namespace NeboZenkoSDK_Common;

// Keeps the lines of one input.
class LineSink : public engine::LogSink {
public:
    void Write(const engine::LogRecord& record) override {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(record.text);
    }
    std::vector<std::string> Take() {
        std::lock_guard lock(m_mutex);
        return std::move(m_lines);
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

struct Harness {
    Harness() {
        engine::Log::SetStderrEnabled(false);
        engine::Log::AddSink(lines);
        // One time stamp for every line, so that two dispatches can be compared line by line.
        ZenkoLogger::SetClock([] { return std::chrono::local_seconds{}; });
        auto count = [this](auto&&...) { ++deliveries; };
        const std::int64_t wholeId =
            pool.AddCallback<Result>(std::make_shared<ZenkoCallbackBasicProto<Result>>(count));
        const std::int64_t loginId = pool.AddCallback<RestLoginData>(
            std::make_shared<ZenkoCallbackBasicProto<RestLoginData>>(
                [this](const RestLoginData* data) {
                    ++deliveries;
                    login = *data;
                }));
        const std::int64_t anyId =
            pool.AddCallback<Result>(std::make_shared<ZenkoCallbackBasicIMessage>(count));
        const std::int64_t u8Id = pool.AddCallback<RestU8ResultData>(
            std::make_shared<ZenkoCallbackBasicProto<RestU8ResultData>>(count));
        pool.AddCallbackIdByPBEventId(X_01_00_01_00004, wholeId);
        pool.AddCallbackIdByPBEventId(X_01_00_01_00001, loginId);
        pool.AddCallbackIdByPBEventId(X_01_01_01_00003, u8Id);
        pool.AddCallbackIdByPBEventId(Error, anyId);
        lines->Take();
    }

    std::shared_ptr<LineSink> lines = std::make_shared<LineSink>();
    ZenkoSDKCallbackPool pool;
    ProtobufReceiveMessage dispatch{pool};
    ProtobufFormatter formatter;
    std::size_t deliveries = 0;
    std::optional<RestLoginData> login;  // the last one delivered
};

Harness& TheHarness() {
    static auto* harness = new Harness();  // lives for the process, like the bridge's statics
    return *harness;
}

// The lines that dispatching `envelope` writes with `login` packed as its result message.
std::vector<std::string> LinesWithLogin(Harness& h, const BaseObj& envelope,
                                        const RestLoginData& login) {
    BaseObj copy = envelope;
    copy.mutable_basedata()->mutable_resultdata()->PackFrom(login);
    h.lines->Take();
    h.dispatch.OnReceived(copy);
    return h.lines->Take();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TheHarness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Harness& h = TheHarness();
    std::string text;
    if (size > 0) {
        const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
        text = (data[0] & 1) != 0 ? sdk::schema::Base64Encode(rest) : std::string(rest);
    }
    const std::size_t before = h.deliveries;
    h.login.reset();
    const PBCallback callback = ReceiveAnswer(text, h.formatter, h.dispatch);
    h.lines->Take();

    if (callback == nullptr && h.deliveries == before) return 0;
    const std::optional<std::string> bytes = sdk::schema::Base64Decode(text);
    const std::optional<BaseObj> envelope =
        bytes ? sdk::schema::Parse<BaseObj>(*bytes) : std::nullopt;
    if (!envelope || !envelope->has_basedata()) __builtin_trap();

    if (h.login && !h.login->userinfo().session().empty()) {
        RestLoginData original = *h.login;
        RestLoginData other = original;
        const std::string& session = original.userinfo().session();
        const char fill = session.find_first_not_of('Q') == std::string::npos ? 'R' : 'Q';
        other.mutable_userinfo()->set_session(std::string(session.size(), fill));
        if (LinesWithLogin(h, *envelope, original) != LinesWithLogin(h, *envelope, other)) {
            __builtin_trap();
        }
    }
    return 0;
}
