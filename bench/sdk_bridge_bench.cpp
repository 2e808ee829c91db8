// File digests of the SDK bridge against OpenSSL's command-line digest of the same file.
//
// Each iteration hashes a 64 MiB file with the helper and then runs `openssl <digest> <file>` as
// a process; the benchmark's time is the helper's, and the counters give the command's time and
// the ratio of the two, so one run shows how far the helper is from the baseline.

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

#include "sdk/bridge/HashHelper.h"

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
    double helperSeconds = 0;
    double cliSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(Helper(path));
        const auto middle = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(OpenSslCli(digest, path));
        const auto end = std::chrono::steady_clock::now();
        const double helper = std::chrono::duration<double>(middle - start).count();
        helperSeconds += helper;
        cliSeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(helper);
    }
    const double n = static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kFileSize));
    state.counters["openssl_cli_ms"] = cliSeconds / n * 1e3;
    state.counters["helper_over_cli"] = helperSeconds / cliSeconds;
}

void BM_FileSHA1_HelperVsOpenSslCli(benchmark::State& state) {
    HelperVsOpenSslCli<&HashHelper::ComputeSHA1>(state, "sha1");
}
void BM_FileMD5_HelperVsOpenSslCli(benchmark::State& state) {
    HelperVsOpenSslCli<&HashHelper::ComputeMD5>(state, "md5");
}

BENCHMARK(BM_FileSHA1_HelperVsOpenSslCli)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileMD5_HelperVsOpenSslCli)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
