// CallApi's encode path against the bare libraries, in the same loop (bench/support/Compare.h).
//
// The adapter runs on a transport of this program that keeps the text it is sent, so what is
// timed is the call up to the transport: the callback chosen and registered, the envelope built
// and packed, its wire encoding and Base64. The baseline builds the same envelope with protobuf
// (the request packed into it), serialises it and writes it as Base64 with OpenSSL
// (EVP_EncodeBlock); the program checks that both give the same text before it times them.
//
// - BM_CallApiEncode_LoggingOff: nobody reads the logs (standard error off, no sink), so no line
//   is written and none may be built. Goal: 1.5 times the baseline.
// - BM_CallApiEncode_LinesShown: every line is written (to a sink that drops it), against the
//   baseline plus writing the same lines from their finished messages (the bridge's lines
//   through ZenkoLogger, with its time stamp and masking; the registry's straight to the engine
//   log): the difference is the building of the messages. Reported.
// - BM_CallbackRegistryBytesPerCall: the heap bytes that the registry keeps per call (one
//   registration of the event's callback and the event's entry), counted with mallinfo2 over
//   100,000 registrations into a registry of its own. No baseline: it is a size, reported as the
//   counter bytes_per_call (docs/bridge.md).

#include <malloc.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/Compare.h"
#include "bench/support/OpenSslBase64.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "engine/core/TypeInfo.h"
#include "sdk/bridge/IMessage.h"
#include "sdk/bridge/ZenkoCallbackBasic.h"
#include "sdk/bridge/ZenkoLogger.h"
#include "sdk/bridge/ZenkoSDKAdapterBase.h"
#include "sdk/bridge/ZenkoSDKCallbackPool.h"
#include "sdk/schema/ReqReportOldData.pb.h"

namespace {

using NeboZenkoSDK::ZenkoSDK::Message::Interface::IMessage;
using NeboZenkoSDK_Common::MonoSingleton;
using NeboZenkoSDK_Common::ZenkoSDKAdapterBase;

// Keeps the last text it is sent and answers "" (the launcher's reports get no answer).
class KeepingTransport : public IMessage {
public:
    void InitOnce() override {}
    void DisInit() override {}
    void Update() override {}
    std::string OnSendMessage(std::string_view data) override {
        last.assign(data);
        return {};
    }
    static inline std::string last;
};

// Loaded by the message manager for the iOS platform, which has no transport of its own here.
STG_REGISTER_TYPE(KeepingTransport, IMessage, "NeboZenkoSDK_Common.IOSMessage");

// Calls are timed this many at a time.
constexpr std::int64_t kBatch = 100;
// Every call adds a registration that lives as long as the process: bound the calls.
constexpr benchmark::IterationCount kIterations = 2000;

constexpr EventCode kEvent = X_01_00_03_00003;

ZenkoSDKAdapterBase& Adapter() {
    static engine::Player* player = new engine::Player();  // the adapter lives in its scene
    (void)player;
    ZenkoSDKAdapterBase* adapter = MonoSingleton<ZenkoSDKAdapterBase>::Instance();
    adapter->InitAdapter(NeboZenkoSDK_Common::EArea::Mainland, NeboZenkoSDK_Common::EPlatform::iOS,
                         nullptr);
    return *adapter;
}

// The launcher's report, with the fields it fills.
ReqReportOldData Report() {
    ReqReportOldData report;
    (*report.mutable_extra())["message"] = "Failed";
    (*report.mutable_extra())["stage"] = "update";
    return report;
}

// The bare libraries: the same envelope built, serialised and written as Base64.
std::string BareEncode(const ReqReportOldData& report, std::int64_t callbackId) {
    BaseObj envelope;
    envelope.set_eventid(kEvent);
    envelope.set_callbackid(callbackId);
    Result* result = envelope.mutable_basedata();
    result->set_result(0);
    result->set_message("message");
    result->mutable_resultdata()->PackFrom(report);
    std::string bytes;
    envelope.SerializeToString(&bytes);
    return stg::bench::OpenSslBase64(bytes);
}

// The id of the call just made, read back from the text it sent.
std::int64_t LastCallbackId() {
    BaseObj envelope;
    return envelope.ParseFromString(stg::bench::OpenSslUnbase64(KeepingTransport::last))
               ? envelope.callbackid()
               : -1;
}

// Makes one call and checks that its text is the baseline's; false (the benchmark skipped)
// when they differ.
bool SameWireText(benchmark::State& state, ZenkoSDKAdapterBase& adapter,
                  const ReqReportOldData& report) {
    benchmark::DoNotOptimize(adapter.CallApi(kEvent, &report));
    const std::int64_t id = LastCallbackId();
    if (id <= 0 || KeepingTransport::last != BareEncode(report, id)) {
        state.SkipWithError("the call's text is not the bare libraries' text");
        return false;
    }
    return true;
}

// A line that a call writes, with its message finished: a bridge line (ZenkoLogger's form
// "[time] [ZenkoSDK_Nebo<_tag>] [LEVEL]: message") or a line of the engine log.
struct Line {
    bool bridge = false;
    std::string tag;
    std::string message;
    NeboZenkoSDK_Common::LogLevel level = NeboZenkoSDK_Common::LogLevel::DEBUG;

    void Write() const {
        if (bridge) {
            NeboZenkoSDK_Common::ZenkoLogger::Log(tag, message, level);
        } else {
            engine::Log::Info(message);
        }
    }
};

Line ReadLine(const std::string& text) {
    using NeboZenkoSDK_Common::LogLevel;
    constexpr std::string_view kTag = "] [ZenkoSDK_Nebo";
    const std::size_t tagAt = text.find(kTag);
    const std::size_t levelAt = text.find("] [", tagAt + kTag.size());
    const std::size_t messageAt = text.find("]: ", levelAt);
    if (text.empty() || text[0] != '[' || tagAt == std::string::npos ||
        levelAt == std::string::npos || messageAt == std::string::npos) {
        return {false, {}, text};
    }
    Line line{true, {}, text.substr(messageAt + 3)};
    const std::size_t tagEnd = levelAt;
    const std::size_t tagStart = tagAt + kTag.size();
    if (tagStart < tagEnd && text[tagStart] == '_') {
        line.tag = text.substr(tagStart + 1, tagEnd - tagStart - 1);
    }
    const std::string level = text.substr(levelAt + 3, messageAt - levelAt - 3);
    for (LogLevel candidate : {LogLevel::DEBUG, LogLevel::INFO, LogLevel::WARN, LogLevel::ERROR}) {
        if (NeboZenkoSDK_Common::EnumText(candidate) == level) line.level = candidate;
    }
    return line;
}

// Both sides, `kBatch` calls each per measurement. The baseline's ids count on like the calls'.
void CompareEncode(benchmark::State& state, stg::bench::Comparison& compare,
                   ZenkoSDKAdapterBase& adapter, const ReqReportOldData& report,
                   const std::vector<Line>& lines) {
    std::int64_t baselineId = LastCallbackId();
    for (auto _ : state) {
        compare.Measure(
            stg::bench::Repeat(kBatch,
                               [&] { benchmark::DoNotOptimize(adapter.CallApi(kEvent, &report)); }),
            stg::bench::Repeat(kBatch, [&] {
                benchmark::DoNotOptimize(BareEncode(report, ++baselineId));
                for (const Line& line : lines) line.Write();
            }));
    }
}

void BM_CallApiEncode_LoggingOff(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    ZenkoSDKAdapterBase& adapter = Adapter();
    const ReqReportOldData report = Report();
    if (!SameWireText(state, adapter, report)) return;
    if (engine::Log::Shows(engine::LogLevel::Info)) {
        state.SkipWithError("someone reads the log");
        return;
    }
    stg::bench::Comparison compare(
        state, {"protobuf building and serialising the envelope, OpenSSL's Base64", 1.5}, kBatch);
    CompareEncode(state, compare, adapter, report, {});
}
BENCHMARK(BM_CallApiEncode_LoggingOff)->Apply(stg::bench::Paired)->Iterations(kIterations);

// A sink that drops what it is given: the lines are written, and nothing else is timed.
class DroppingSink : public engine::LogSink {
public:
    void Write(const engine::LogRecord& record) override { benchmark::DoNotOptimize(&record); }
};

void BM_CallApiEncode_LinesShown(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    ZenkoSDKAdapterBase& adapter = Adapter();
    const ReqReportOldData report = Report();
    // The lines of one call, as written.
    std::vector<Line> lines;
    {
        engine::ScopedLogCapture capture;
        benchmark::DoNotOptimize(adapter.CallApi(kEvent, &report));
        for (const std::string& text : capture->Texts()) lines.push_back(ReadLine(text));
    }
    auto sink = std::make_shared<DroppingSink>();
    engine::Log::AddSink(sink);
    if (SameWireText(state, adapter, report)) {
        stg::bench::Comparison compare(
            state,
            {"the same encoding by the bare libraries, and its lines from finished messages"},
            kBatch);
        CompareEncode(state, compare, adapter, report, lines);
    }
    state.counters["lines_per_call"] = static_cast<double>(lines.size());
    engine::Log::RemoveSink(sink);
}
BENCHMARK(BM_CallApiEncode_LinesShown)->Apply(stg::bench::Paired)->Iterations(kIterations / 4);

// The heap in use, large blocks (which malloc maps on their own) included.
std::size_t HeapBytes() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void BM_CallbackRegistryBytesPerCall(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    constexpr int kRegistrations = 100000;
    const NeboZenkoSDK_Common::PBCallback callback =
        std::make_shared<NeboZenkoSDK_Common::ZenkoCallbackBasicProto<BaseObj>>();
    double bytesPerCall = 0;
    for (auto _ : state) {
        auto pool = std::make_unique<NeboZenkoSDK_Common::ZenkoSDKCallbackPool>();
        const std::size_t before = HeapBytes();
        // As a call registers: the event's callback under a new id, and the event's entry.
        for (int i = 0; i < kRegistrations; ++i) {
            pool->AddCallbackIdByPBEventId(
                kEvent, pool->AddCallback<NeboZenkoSDK_Common::PbMessage>(callback));
        }
        const std::size_t after = HeapBytes();
        bytesPerCall = static_cast<double>(after - before) / kRegistrations;
        benchmark::DoNotOptimize(pool);
    }
    state.counters["bytes_per_call"] = bytesPerCall;
    state.SetLabel("none: a size, not a time");
}
BENCHMARK(BM_CallbackRegistryBytesPerCall)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
