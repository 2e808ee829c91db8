// One static call into Java with a text argument and a text result, through engine::jni, against
// the bare JNI call: the method id looked up once, the text passed with NewStringUTF and read back
// with GetStringUTFRegion, and only the one check that any correct call makes (a pending
// exception after the call). The Java side answers with the text it was given
// (com.stg.bench.Echo), so both conversions are measured, for 100-byte and 10 KB texts of
// ASCII and of Chinese characters; a text with a character outside the basic plane, which
// engine::jni converts exactly while the bare call's modified UTF-8 would not, is reported
// against the same bare call without a goal. The SDK transport's own "sendNative" with a
// 100-byte text is the last pair.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/Compare.h"
#include "engine/core/Log.h"
#include "engine/jni/Call.h"
#include "engine/jni/JavaSide.h"

namespace {

using namespace engine::jni;

constexpr std::string_view kEchoClass = "com.stg.bench.Echo";
constexpr std::string_view kEchoSignature = "(Ljava/lang/String;)Ljava/lang/String;";
constexpr std::int64_t kCallsPerMeasure = 100;

const JClass& EchoClass() {
    static const JClass* echo = [] {
        Jvm::SetClassPath(Jvm::ClassPath() + ":" + STG_BENCH_JAR);
        return new JClass(JClass::Find(kEchoClass));
    }();
    return *echo;
}

// The bare call: what engine::jni adds to must be at least this.
class BareCall {
public:
    BareCall(jclass cls, std::string_view name, std::string_view signature)
        : m_env(Env()),
          m_cls(cls),
          m_id(m_env->GetStaticMethodID(cls, std::string(name).c_str(),
                                        std::string(signature).c_str())) {}
    explicit operator bool() const { return m_id != nullptr; }

    std::string operator()(const std::string& text) const {
        jstring argument = m_env->NewStringUTF(text.c_str());
        auto answer = static_cast<jstring>(m_env->CallStaticObjectMethod(m_cls, m_id, argument));
        std::string out;
        if (answer != nullptr) {
            const jsize bytes = m_env->GetStringUTFLength(answer);
            out.resize(static_cast<std::size_t>(bytes) + 1);  // room for the terminating NUL
            m_env->GetStringUTFRegion(answer, 0, m_env->GetStringLength(answer), out.data());
            out.resize(static_cast<std::size_t>(bytes));
            m_env->DeleteLocalRef(answer);
        }
        m_env->DeleteLocalRef(argument);
        return out;
    }

private:
    JNIEnv* m_env;
    jclass m_cls;
    jmethodID m_id;
};

// `count` bytes of `unit` repeated (cut at a character boundary).
std::string TextOf(std::string_view unit, std::size_t count) {
    std::string text;
    while (text.size() + unit.size() <= count) text += unit;
    return text;
}

void EchoAgainstBareCall(benchmark::State& state, const std::string& text, double goal) {
    const JClass& echo = EchoClass();
    if (!echo) {
        state.SkipWithError("com.stg.bench.Echo is not on the class path");
        return;
    }
    const BareCall bare(echo.get(), "echo", kEchoSignature);
    if (!bare || CallStatic<std::string>(echo, "echo", kEchoSignature, text) != text) {
        state.SkipWithError("the echo call does not answer its text");
        return;
    }
    stg::bench::Comparison compare(state, {"a bare JNI call", goal}, kCallsPerMeasure);
    for (auto _ : state) {
        compare.Measure(
            stg::bench::Repeat(kCallsPerMeasure,
                               [&] {
                                   benchmark::DoNotOptimize(
                                       CallStatic<std::string>(echo, "echo", kEchoSignature, text));
                               }),
            stg::bench::Repeat(kCallsPerMeasure, [&] { benchmark::DoNotOptimize(bare(text)); }));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kCallsPerMeasure *
                            static_cast<std::int64_t>(text.size()));
}

void BM_EchoAscii(benchmark::State& state) {
    EchoAgainstBareCall(state, TextOf("Q", static_cast<std::size_t>(state.range(0))), 1.3);
}
BENCHMARK(BM_EchoAscii)->Apply(stg::bench::Paired)->Arg(100)->Arg(10 << 10);

void BM_EchoChinese(benchmark::State& state) {
    EchoAgainstBareCall(state, TextOf("启动", static_cast<std::size_t>(state.range(0))), 1.3);
}
BENCHMARK(BM_EchoChinese)->Apply(stg::bench::Paired)->Arg(100)->Arg(10 << 10);

void BM_EchoOutsideTheBasicPlane(benchmark::State& state) {
    std::string text = TextOf("Q", static_cast<std::size_t>(state.range(0)) - 4);
    text += "\xF0\x9F\x98\x80";
    EchoAgainstBareCall(state, text, 0.0);
}
BENCHMARK(BM_EchoOutsideTheBasicPlane)->Apply(stg::bench::Paired)->Arg(100)->Arg(10 << 10);

void BM_SendNative100Bytes(benchmark::State& state) {
    const JClass plugin = JClass::Find(names::kNeboManager);
    if (!plugin || !NeboPluginStandIn::Reset()) {
        state.SkipWithError("the plug-in stand-in is not on the class path");
        return;
    }
    const BareCall bare(plugin.get(), names::kSendNative, names::kSendNativeSignature);
    const std::string text(100, 'Q');
    std::int64_t sinceReset = 0;
    stg::bench::Comparison compare(state, {"a bare JNI call"}, kCallsPerMeasure);
    for (auto _ : state) {
        compare.Measure(
            stg::bench::Repeat(kCallsPerMeasure,
                               [&] {
                                   benchmark::DoNotOptimize(
                                       CallStatic<std::string>(plugin, names::kSendNative,
                                                               names::kSendNativeSignature, text));
                               }),
            stg::bench::Repeat(kCallsPerMeasure, [&] { benchmark::DoNotOptimize(bare(text)); }));
        // The stand-in records every text; keep its record small (outside the timed parts), so
        // that it does not grow into the measurement.
        if ((sinceReset += 2 * kCallsPerMeasure) >= 4096) {
            NeboPluginStandIn::Reset();
            sinceReset = 0;
        }
    }
}
BENCHMARK(BM_SendNative100Bytes)->Apply(stg::bench::Paired);

}  // namespace

BENCHMARK_MAIN();
