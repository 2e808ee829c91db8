// The launcher's report envelope through the bridge's encoding (binary, then Base64) and back,
// against the bare libraries doing the same: protobuf's own serialisation and parsing with
// OpenSSL's Base64 (EVP_EncodeBlock, EVP_DecodeBlock) in place of the schema's.

#include <string>

#include <benchmark/benchmark.h>

#include "bench/support/Compare.h"
#include "bench/support/OpenSslBase64.h"
#include "sdk/schema/Base64.h"
#include "sdk/schema/Event.pb.h"
#include "sdk/schema/MessageParse.h"
#include "sdk/schema/NeboMessageBase.pb.h"
#include "sdk/schema/ReqReportOldData.pb.h"

namespace {

using stg::bench::OpenSslBase64;
using stg::bench::OpenSslUnbase64;

// Goes both to Repeat and to Comparison, and the two must agree: the first sets how many envelopes
// a measured call handles, the second divides by it. A mismatch would skew the per-item times but
// leave the ratio as it is.
constexpr std::int64_t kBatch = 100;

// The request is packed with no field set, so the packed part carries little more than its type
// name.
BaseObj LauncherReport() {
    BaseObj envelope;
    envelope.set_eventid(X_01_00_03_00003);
    envelope.set_callbackid(1);
    envelope.mutable_basedata()->set_message("message");
    envelope.mutable_basedata()->mutable_resultdata()->PackFrom(ReqReportOldData());
    return envelope;
}

// Both sides serialise the same envelope with the same protobuf call, so the ratio differs from 1
// only through the Base64 step.
void BM_EncodeEnvelope(benchmark::State& state) {
    const BaseObj envelope = LauncherReport();
    stg::bench::Comparison compare(state, {"protobuf with OpenSSL's Base64"}, kBatch);
    for (auto _ : state) {
        compare.Measure(stg::bench::Repeat(kBatch,
                                           [&] {
                                               benchmark::DoNotOptimize(sdk::schema::Base64Encode(
                                                   envelope.SerializeAsString()));
                                           }),
                        stg::bench::Repeat(kBatch, [&] {
                            benchmark::DoNotOptimize(OpenSslBase64(envelope.SerializeAsString()));
                        }));
    }
}
// With no fixed iteration count, the library picks one from the manual time, which covers the
// project's side alone.
BENCHMARK(BM_EncodeEnvelope)->Apply(stg::bench::Paired);

// The text is encoded once, before the loop, and both sides decode that same string.
void BM_DecodeEnvelope(benchmark::State& state) {
    const std::string text = sdk::schema::Base64Encode(LauncherReport().SerializeAsString());
    stg::bench::Comparison compare(state, {"protobuf with OpenSSL's Base64"}, kBatch);
    for (auto _ : state) {
        compare.Measure(
            stg::bench::Repeat(kBatch,
                               [&] {
                                   const auto bytes = sdk::schema::Base64Decode(text);
                                   const auto envelope = sdk::schema::Parse<BaseObj>(*bytes);
                                   auto request = sdk::schema::Unpack<ReqReportOldData>(
                                       envelope->basedata().resultdata());
                                   benchmark::DoNotOptimize(request);
                               }),
            stg::bench::Repeat(kBatch, [&] {
                // Declared inside the lambda, so each pass builds and destroys both messages. Kept
                // outside, they would reuse their memory and make the baseline cheaper.
                BaseObj envelope;
                benchmark::DoNotOptimize(envelope.ParseFromString(OpenSslUnbase64(text)));
                ReqReportOldData request;
                benchmark::DoNotOptimize(envelope.basedata().resultdata().UnpackTo(&request));
            }));
    }
}
BENCHMARK(BM_DecodeEnvelope)->Apply(stg::bench::Paired);

}  // namespace

BENCHMARK_MAIN();
