// Cost of one static call into Java with a text argument and a text result: the SDK transport's
// "sendNative", through engine::jni, with a 100-byte text.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/jni/Call.h"
#include "engine/jni/JavaSide.h"

namespace {

void BM_SendNative100Bytes(benchmark::State& state) {
    using namespace engine::jni;
    const JClass plugin = JClass::Find(names::kNeboManager);
    if (!plugin || !NeboPluginStandIn::Reset()) {
        state.SkipWithError("the plug-in stand-in is not on the class path");
        return;
    }
    const std::string text(100, 'Q');
    std::int64_t sinceReset = 0;
    for (auto _ : state) {
        std::optional<std::string> answer =
            CallStatic<std::string>(plugin, names::kSendNative, names::kSendNativeSignature, text);
        benchmark::DoNotOptimize(answer);
        // The stand-in records every text; keep its record small so that it does not grow
        // into the measurement.
        if (++sinceReset == 4096) {
            state.PauseTiming();
            NeboPluginStandIn::Reset();
            sinceReset = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendNative100Bytes);

}  // namespace

BENCHMARK_MAIN();
