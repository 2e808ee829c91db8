#pragma once
// Shared by the client and server tests: a served folder, an in-process update server on a free
// loopback port, and a main-thread pump that waits for real completions.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/MainThread.h"
#include "engine/net/HttpClient.h"
#include "tests/support/RandomBytes.h"
#include "tests/support/TempFolder.h"
#include "tools/stg-update-server/UpdateServer.h"

namespace net_test {

namespace fs = std::filesystem;

using stg_test::WriteFile;

// Runs posted main-thread work until `done` holds. It waits for events, not for time; the
// deadline only turns a hang into a failure.
inline bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        for (auto& work : engine::detail::TakePostedWork()) work();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

// Waits for `done` without running posted work.
inline bool WaitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

inline void DrainPosted() {
    for (auto& work : engine::detail::TakePostedWork()) work();
}

using stg_test::RandomBytes;

inline std::optional<std::string> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return std::move(out).str();
}

// Every file left under `folder` whose name marks an unfinished download.
inline std::vector<fs::path> PartFiles(const fs::path& folder) {
    std::vector<fs::path> out;
    if (!fs::exists(folder)) return out;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.path().extension() == ".part") out.push_back(entry.path());
    }
    return out;
}

class NetTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_temp = std::make_unique<stg_test::TempFolder>("stg-net");
        served = m_temp->path() / "served";
        dest = m_temp->path() / "dest";
        fs::create_directories(served);
        DrainPosted();  // nothing of an earlier test may run inside this one
        StartServer();
    }

    void TearDown() override {
        client.reset();  // before the server, so that no kept-alive connection delays its stop
        server.reset();
        DrainPosted();
        m_temp.reset();
    }

    void StartServer() {
        stg::UpdateServerOptions options;
        options.root = served;
        server = std::make_unique<stg::UpdateServer>(options);
        ASSERT_TRUE(server->Start());
    }

    void MakeClient(std::size_t maxParallel = 8) {
        client = std::make_unique<engine::HttpClient>(engine::HttpClientSettings{maxParallel});
    }

    std::string Url(const std::string& path) const { return server->BaseUrl() + path; }

    engine::HttpResult GetAndWait(const std::string& url, engine::HttpRequestOptions options = {}) {
        if (!client) MakeClient();
        // Shared, so that a completion arriving after a failed wait writes to live memory.
        auto result = std::make_shared<std::optional<engine::HttpResult>>();
        client->Get(url, std::move(options),
                    [result](engine::HttpResult r) { *result = std::move(r); });
        EXPECT_TRUE(PumpUntil([&] { return result->has_value(); })) << "no completion for " << url;
        return result->value_or(engine::HttpResult{});
    }

    engine::HttpResult DownloadAndWait(const std::string& url, const fs::path& target,
                                       engine::HttpRequestOptions options = {}) {
        if (!client) MakeClient();
        auto result = std::make_shared<std::optional<engine::HttpResult>>();
        client->Download(url, target, std::move(options),
                         [result](engine::HttpResult r) { *result = std::move(r); });
        EXPECT_TRUE(PumpUntil([&] { return result->has_value(); })) << "no completion for " << url;
        return result->value_or(engine::HttpResult{});
    }

    fs::path served;  // the server's root
    fs::path dest;    // where downloads go
    std::unique_ptr<stg::UpdateServer> server;
    std::unique_ptr<engine::HttpClient> client;

private:
    std::unique_ptr<stg_test::TempFolder> m_temp;
};

}  // namespace net_test
