// The launcher's report envelope through the bridge's encoding (binary, then Base64) and back,
// beside the bare protobuf calls as the baseline.

#include <string>

#include <benchmark/benchmark.h>

#include "sdk/schema/Base64.h"
#include "sdk/schema/Event.pb.h"
#include "sdk/schema/MessageParse.h"
#include "sdk/schema/NeboMessageBase.pb.h"
#include "sdk/schema/ReqReportOldData.pb.h"

namespace {

BaseObj LauncherReport() {
    BaseObj envelope;
    envelope.set_eventid(X_01_00_03_00003);
    envelope.set_callbackid(1);
    envelope.mutable_basedata()->set_message("message");
    envelope.mutable_basedata()->mutable_resultdata()->PackFrom(ReqReportOldData());
    return envelope;
}

void BM_EncodeEnvelope_Protobuf(benchmark::State& state) {
    const BaseObj envelope = LauncherReport();
    for (auto _ : state) {
        std::string bytes = envelope.SerializeAsString();
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_EncodeEnvelope_Protobuf);

void BM_EncodeEnvelope_Base64(benchmark::State& state) {
    const BaseObj envelope = LauncherReport();
    for (auto _ : state) {
        std::string text = sdk::schema::Base64Encode(envelope.SerializeAsString());
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_EncodeEnvelope_Base64);

void BM_DecodeEnvelope_Protobuf(benchmark::State& state) {
    const std::string bytes = LauncherReport().SerializeAsString();
    for (auto _ : state) {
        BaseObj envelope;
        benchmark::DoNotOptimize(envelope.ParseFromString(bytes));
        ReqReportOldData request;
        benchmark::DoNotOptimize(envelope.basedata().resultdata().UnpackTo(&request));
    }
}
BENCHMARK(BM_DecodeEnvelope_Protobuf);

void BM_DecodeEnvelope_Base64(benchmark::State& state) {
    const std::string text = sdk::schema::Base64Encode(LauncherReport().SerializeAsString());
    for (auto _ : state) {
        const auto bytes = sdk::schema::Base64Decode(text);
        const auto envelope = sdk::schema::Parse<BaseObj>(*bytes);
        auto request = sdk::schema::Unpack<ReqReportOldData>(envelope->basedata().resultdata());
        benchmark::DoNotOptimize(request);
    }
}
BENCHMARK(BM_DecodeEnvelope_Base64);

}  // namespace

BENCHMARK_MAIN();
