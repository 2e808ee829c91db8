// The SDK bridge against baselines, each measured in the same loop (bench/support/Compare.h).
//
// File digests: each iteration hashes a 64 MiB file with the helper and runs
// `openssl <digest> <file>` as a process, in turns.
//
// Calls: each iteration makes one CallApi through the adapter and the real Android transport
// (JNI into the plug-in stand-in, which answers "") and one static call of "sendNative" with the
// same text through engine::jni, in turns.
//
// Log form: masking a text in which every credential key is followed by a value that never
// ends, against masking a text of the same size whose values end.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/Compare.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "engine/jni/Call.h"
#include "engine/jni/JavaSide.h"
#include "sdk/bridge/HashHelper.h"
#include "sdk/bridge/ZenkoLogFormUtil.h"
#include "sdk/bridge/ZenkoLogger.h"
#include "sdk/bridge/ZenkoSDKAdapterBase.h"
#include "sdk/schema/ReqReportOldData.pb.h"

extern char** environ;

namespace {

using NeboZenkoSDK_Common::HashHelper;

constexpr std::size_t kFileSize = 64u << 20;

// The 64 MiB file, written once per process and removed at exit.
class BenchFile {
public:
    BenchFile()
        : m_path(std::filesystem::temp_directory_path() /
                 ("sdk_bridge_bench_" + std::to_string(::getpid()) + ".bin")) {
        std::vector<char> chunk(1 << 20);
        std::uint32_t x = 2463534242u;
        std::ofstream out(m_path, std::ios::binary);
        for (std::size_t written = 0; written < kFileSize; written += chunk.size()) {
            for (char& c : chunk) {
                x ^= x << 13;
                x ^= x >> 17;
                x ^= x << 5;
                c = static_cast<char>(x);
            }
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        }
    }
    ~BenchFile() { std::filesystem::remove(m_path); }
    std::string path() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
};

const BenchFile& File() {
    static BenchFile file;
    return file;
}

// Runs `openssl <digest> <path>` and returns the hexadecimal digest it prints, or "" on failure.
std::string OpenSslCli(const char* digest, const std::string& path) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::string program = "openssl";
    std::string name = digest;
    std::string file = path;
    char* argv[] = {program.data(), name.data(), file.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "openssl", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    std::string output;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, n);
    ::close(pipeFds[0]);
    if (spawned != 0) return {};
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    // "SHA1(<path>)= <hex>\n"
    const auto space = output.find_last_of(' ');
    if (space == std::string::npos) return {};
    std::string hex = output.substr(space + 1);
    while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r')) hex.pop_back();
    return hex;
}

template <std::string (*Helper)(std::string_view)>
void HelperVsOpenSslCli(benchmark::State& state, const char* digest) {
    const std::string path = File().path();
    if (Helper(path) != OpenSslCli(digest, path)) {
        state.SkipWithError("the helper and the openssl command disagree (is openssl installed?)");
        return;
    }
    {
        stg::bench::Comparison compare(state, {"the openssl command"});
        for (auto _ : state) {
            compare.Measure([&] { benchmark::DoNotOptimize(Helper(path)); },
                            [&] { benchmark::DoNotOptimize(OpenSslCli(digest, path)); });
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kFileSize));
}

void BM_FileSHA1_HelperVsOpenSslCli(benchmark::State& state) {
    HelperVsOpenSslCli<&HashHelper::ComputeSHA1>(state, "sha1");
}
void BM_FileMD5_HelperVsOpenSslCli(benchmark::State& state) {
    HelperVsOpenSslCli<&HashHelper::ComputeMD5>(state, "md5");
}

BENCHMARK(BM_FileSHA1_HelperVsOpenSslCli)->Apply(stg::bench::Paired)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileMD5_HelperVsOpenSslCli)->Apply(stg::bench::Paired)->Unit(benchmark::kMillisecond);

void BM_CallApiRoundTrip_VsBareSendNative(benchmark::State& state) {
    using namespace engine::jni;
    using NeboZenkoSDK_Common::MonoSingleton;
    using NeboZenkoSDK_Common::ZenkoSDKAdapterBase;
    // The bridge logs every step; what is measured is the call, not the terminal.
    engine::Log::SetStderrEnabled(false);
    NeboZenkoSDK_Common::ZenkoLogger::SetLogLevel(NeboZenkoSDK_Common::LogLevel::ERROR);
    const JClass plugin = JClass::Find(names::kNeboManager);
    if (!plugin || !NeboPluginStandIn::Reset()) {
        state.SkipWithError("the plug-in stand-in is not on the class path");
        return;
    }
    static engine::Player* player = new engine::Player();  // the adapter lives in its scene
    (void)player;
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    ZenkoSDKAdapterBase* adapter = MonoSingleton<ZenkoSDKAdapterBase>::Instance();
    adapter->InitAdapter(NeboZenkoSDK_Common::EArea::Mainland,
                         NeboZenkoSDK_Common::EPlatform::Common, nullptr);

    const ReqReportOldData report;
    benchmark::DoNotOptimize(adapter->CallApi(X_01_00_03_00003, &report));
    const std::optional<std::vector<std::string>> sent = NeboPluginStandIn::Received();
    if (!sent || sent->size() != 1) {
        state.SkipWithError("the call did not reach the plug-in");
        return;
    }
    const std::string text = sent->front();

    std::int64_t sinceReset = 0;
    {
        stg::bench::Comparison compare(state, {"engine::jni CallStatic of sendNative"});
        for (auto _ : state) {
            compare.Measure(
                [&] { benchmark::DoNotOptimize(adapter->CallApi(X_01_00_03_00003, &report)); },
                [&] {
                    benchmark::DoNotOptimize(CallStatic<std::string>(
                        plugin, names::kSendNative, names::kSendNativeSignature, text));
                });
            // The stand-in records every text; keep its record small (outside the timed parts).
            if (++sinceReset == 4096) {
                NeboPluginStandIn::Reset();
                sinceReset = 0;
            }
        }
    }
}
BENCHMARK(BM_CallApiRoundTrip_VsBareSendNative)->Apply(stg::bench::Paired);

void BM_MaskValuesThatNeverEnd(benchmark::State& state) {
    const auto repeated = [](std::string_view piece, std::size_t size) {
        std::string text;
        while (text.size() < size) text += piece;
        text.resize(size);
        return text;
    };
    const std::string hostile = repeated(R"("token":{"session":[")", 1u << 20);
    const std::string ordinary = repeated(R"({"token":"abc","n":[1]},)", hostile.size());
    stg::bench::Comparison compare(state, {"masking ordinary JSON of the same size", 2.0});
    for (auto _ : state) {
        compare.Measure(
            [&] {
                benchmark::DoNotOptimize(NeboZenkoSDK_Common::ZenkoLogFormUtil::OfJson(hostile));
            },
            [&] {
                benchmark::DoNotOptimize(NeboZenkoSDK_Common::ZenkoLogFormUtil::OfJson(ordinary));
            });
    }
}
BENCHMARK(BM_MaskValuesThatNeverEnd)->Apply(stg::bench::Paired);

}  // namespace

BENCHMARK_MAIN();
