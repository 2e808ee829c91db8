// Downloading a package of 50, 200 or 800 bundles of 256 KiB from the update server on
// loopback, 8 or 32 transfers at a time: the package downloader (parallel transfers, each file
// hashed as it arrives, checked against the manifest and moved into the cache) against the
// baseline of `curl --parallel` fetching the same files from the same server followed by the
// same SHA-256 check of every file. The server runs in a process of its own, so that neither
// side shares its process with it; each iteration runs both sides in turns
// (bench/support/Compare.h), ours on a fresh cache and curl into a fresh folder.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/Compare.h"
#include "engine/assets/AssetPackage.h"
#include "engine/assets/AssetSystem.h"
#include "engine/assets/Digest.h"
#include "engine/assets/Files.h"
#include "engine/assets/Signature.h"
#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "tools/stg-pack/Pack.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kBundleBytes = 256 * 1024;
constexpr double kGoal = 1.1;

class Remote final : public engine::IRemoteServices {
public:
    explicit Remote(std::string host) : m_host(std::move(host)) {}
    std::string GetRemoteMainURL(const std::string& file) override { return m_host + "/" + file; }
    std::string GetRemoteFallbackURL(const std::string& file) override {
        return m_host + "/" + file;
    }

private:
    std::string m_host;
};

// One served package of `count` bundles under "{root}/{count}/", with curl's list of its files.
struct ServedPackage {
    std::string host;  // "{server}/{count}/Android/1"
    fs::path curlConfig;
    std::vector<stg::PackedBundle> bundles;
};

// The served packages and the update server process, made once.
class Fixture {
public:
    Fixture() {
        std::string pattern = (fs::temp_directory_path() / "stg-assets-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        base = pattern;
        const auto pair = engine::GenerateSigningKeyPair();
        publicKey = pair->publicHex;
        m_signingKey = pair->privatePem;
        StartServer();
    }
    ~Fixture() {
        if (m_server > 0) {
            ::kill(m_server, SIGTERM);
            ::waitpid(m_server, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }

    const ServedPackage& Package(int count) {
        auto it = m_packages.find(count);
        if (it == m_packages.end()) it = m_packages.emplace(count, Pack(count)).first;
        return it->second;
    }

    fs::path base;
    std::string publicKey;

private:
    ServedPackage Pack(int count) {
        const fs::path source = base / ("source-" + std::to_string(count));
        std::mt19937 random(7);
        std::string bundles;
        for (int i = 0; i < count; ++i) {
            const std::string path = "Assets/Data/blob" + std::to_string(i) + ".bytes";
            fs::create_directories((source / path).parent_path());
            std::string bytes(kBundleBytes, '\0');
            for (char& c : bytes) c = static_cast<char>(random() & 0xff);
            std::ofstream(source / path, std::ios::binary) << bytes;
            bundles += std::string(i == 0 ? "" : ",") + R"({"name": "b)" + std::to_string(i) +
                       R"(", "assets": [")" + path + "\"]}";
        }
        std::ofstream(source / "package.json")
            << R"({"package": "DefaultPackage", "version": "1", "resourceVersion": "1",
                   "bundles": [)" +
                   bundles + "]}";
        stg::PackOptions options;
        options.source = source;
        options.output = base / "served" / std::to_string(count);
        options.signingKeyPem = m_signingKey;
        std::string error;
        const auto packed = stg::BuildPackage(options, error);
        if (!packed) std::abort();
        fs::remove_all(source);

        ServedPackage served;
        served.host = m_baseUrl + "/" + std::to_string(count) + "/Android/1";
        served.bundles = packed->bundles;
        served.curlConfig = base / ("curl-" + std::to_string(count) + ".cfg");
        std::ofstream config(served.curlConfig);
        for (const auto& bundle : packed->bundles) {
            config << "url = \"" << served.host << "/" << bundle.file << "\"\n"
                   << "output = \"" << (base / "curl" / bundle.file).string() << "\"\n";
        }
        return served;
    }

    void StartServer() {
        fs::create_directories(base / "served");
        const std::string root = (base / "served").string();
        const std::string portFile = (base / "port").string();
        // A thread for every transfer at once: a kept-alive connection holds its thread, and a
        // client waiting for one would measure the server.
        std::vector<std::string> args = {
            STG_UPDATE_SERVER_PROGRAM, "--root", root, "--port-file", portFile, "--threads", "64"};
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&m_server, STG_UPDATE_SERVER_PROGRAM, nullptr, nullptr, argv.data(),
                          environ) != 0) {
            std::abort();
        }
        // The server writes its port file once it listens.
        std::optional<std::string> port;
        for (int i = 0; i < 1000 && !(port = engine::ReadFileBytes(portFile)); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!port) std::abort();
        while (!port->empty() && port->back() == '\n') port->pop_back();
        m_baseUrl = "http://127.0.0.1:" + *port;
    }

    std::string m_signingKey;
    std::string m_baseUrl;
    pid_t m_server = -1;
    std::map<int, ServedPackage> m_packages;
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

void StepUntilDone(engine::Player& player, const engine::AsyncOperationBase& operation) {
    while (!operation.IsDone()) {
        player.StepFrames(1);
        std::this_thread::yield();
    }
}

// curl fetching every bundle, `parallel` at a time, into a fresh folder; then the check the
// downloader makes of each file, its SHA-256 against the manifest's.
void CurlFetchAndCheck(const Fixture& fixture, const ServedPackage& package, long parallel) {
    const std::string command =
        "curl --silent --show-error --no-progress-meter --fail --parallel --parallel-max " +
        std::to_string(parallel) + " --config \"" + package.curlConfig.string() + "\"";
    if (std::system(command.c_str()) != 0) std::abort();
    for (const stg::PackedBundle& bundle : package.bundles) {
        const std::optional<engine::FileDigest> digest =
            engine::DigestFile(fixture.base / "curl" / bundle.file);
        if (!digest || digest->size != bundle.size || digest->sha256 != bundle.sha256) {
            std::abort();
        }
    }
}

void BM_DownloadBundlesOf256KiB(benchmark::State& state) {
    Fixture& fixture = TheFixture();
    const int count = static_cast<int>(state.range(0));
    const long parallel = state.range(1);
    const ServedPackage& served = fixture.Package(count);
    engine::Log::SetStderrLevel(engine::LogLevel::Error);
    stg::bench::Comparison compare(state, {"curl --parallel, then SHA-256", kGoal});
    for (auto _ : state) {
        const fs::path cache = fixture.base / "cache";
        fs::remove_all(cache);
        fs::remove_all(fixture.base / "curl");
        fs::create_directories(fixture.base / "curl");
        engine::Player player;
        engine::AssetSystem::Initialize();
        auto package = engine::AssetSystem::CreatePackage("DefaultPackage");
        engine::HostPlayModeParameters parameters;
        parameters.CacheFileSystemParameters =
            engine::FileSystemParameters::CreateDefaultCacheFileSystemParameters(
                std::make_shared<Remote>(served.host), nullptr, cache);
        parameters.ManifestPublicKey = fixture.publicKey;
        auto init = package->InitializeAsync(parameters);
        StepUntilDone(player, *init);
        auto manifest = package->UpdatePackageManifestAsync("1", 60);
        StepUntilDone(player, *manifest);
        auto downloader = package->CreateResourceDownloader(static_cast<int>(parallel), 0);
        if (downloader->TotalDownloadCount() != count) std::abort();

        compare.Measure(
            [&] {
                downloader->BeginDownload();
                StepUntilDone(player, *downloader);
            },
            [&] { CurlFetchAndCheck(fixture, served, parallel); });
        if (downloader->Status() != engine::EOperationStatus::Succeed) std::abort();
    }
    state.SetBytesProcessed(state.iterations() * count * static_cast<std::int64_t>(kBundleBytes));
}
// Six iterations a repetition: three in each order.
BENCHMARK(BM_DownloadBundlesOf256KiB)
    ->ArgNames({"bundles", "parallel"})
    ->ArgsProduct({{50, 200, 800}, {8, 32}})
    ->Apply(stg::bench::Paired)
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
