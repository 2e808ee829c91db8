/*
 * Checks the update server from outside the engine's own client: raw httplib requests, the
 * system's list of listening sockets, and direct calls to start, stop and parse. The tests built
 * on `NetTest` use the server and the `served` folder that the fixture has set up, while the plain
 * ones create what they need. Faults and request logging are switched on the running server, so
 * each takes effect for the requests that follow it.
 */
#include "tools/stg-update-server/UpdateServer.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdio>
#include <sstream>

#include "engine/core/Log.h"
#include "tests/engine/net/NetTestSupport.h"

namespace {

using net_test::NetTest;
using net_test::PumpUntil;
using net_test::WriteFile;
using stg::ServerFault;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Requests go out as written: curl would tidy ".." away before the server ever saw it.
TEST_F(NetTest, ServerServesOnlyItsFolder) {
    // A sibling of the served folder, so that one step up from the root reaches it. Two of the
    // links below lead out to it, one to the folder and one to the file; the third stays inside
    // and must go on working.
    const fs::path outside = served.parent_path() / "outside";
    WriteFile(outside / "secret.txt", "secret");
    WriteFile(served / "inside.txt", "inside");
    WriteFile(served / "sub" / "nested.txt", "nested");
    fs::create_directory_symlink(outside, served / "link-out");
    fs::create_symlink(outside / "secret.txt", served / "escape.txt");
    fs::create_symlink(served / "inside.txt", served / "link-in.txt");

    struct Case {
        std::string path;
        int status;
        std::string body;
    };
    // Single dots and doubled slashes are tidied and served, while a path with ".." is refused
    // even where it would end up inside, as "/sub/../inside.txt" would. The percent-encoded forms,
    // in either case of the letters, must be treated as the dots they stand for. The absolute path
    // gives "//" at the front: joined to the root as it is, it would replace the root. A folder is
    // answered like a missing file, with no listing.
    const Case cases[] = {
        {"/inside.txt", 200, "inside"},
        {"/sub/nested.txt", 200, "nested"},
        {"/./sub//nested.txt", 200, "nested"},
        {"/link-in.txt", 200, "inside"},
        {"/../outside/secret.txt", 404, ""},
        {"/sub/../../outside/secret.txt", 404, ""},
        {"/sub/../inside.txt", 404, ""},
        {"/%2e%2e/outside/secret.txt", 404, ""},
        {"/sub/%2E%2E/%2E%2E/outside/secret.txt", 404, ""},
        {"/link-out/secret.txt", 404, ""},
        {"/escape.txt", 404, ""},
        {"/" + (outside / "secret.txt").string(), 404, ""},
        {"/sub", 404, ""},
        {"/", 404, ""},
        {"/missing.txt", 404, ""},
    };
    httplib::Client raw("127.0.0.1", server->Port());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const httplib::Result r = raw.Get(c.path.c_str());
        ASSERT_TRUE(r) << httplib::to_string(r.error());
        EXPECT_EQ(r->status, c.status);
        if (c.status == 200) {
            EXPECT_EQ(r->body, c.body);
        }
        // Holds for the error pages too, and since several of the refused paths contain
        // "secret.txt", a page that repeated the path would fail here.
        EXPECT_EQ(r->body.find("secret"), std::string::npos);
    }
}

TEST_F(NetTest, ServerLogsOneLinePerRequest) {
    WriteFile(served / "version.txt", "0123456789abcdef");
    engine::ScopedLogCapture log;
    server->SetLogRequests(true);
    server->SetFaults({ServerFault::Truncate("/cut/*", 3)});
    WriteFile(served / "cut" / "file.bin", "0123456789");

    struct Case {
        std::string method;
        std::string path;
        std::string line;
    };
    // Each line gives the method, the path without its query, the status and the number of body
    // bytes sent: 16 for the full file, 0 for HEAD, 10 for the "not found\n" page, and 3 for the
    // ten-byte file that is cut short. The encoded line feed stays encoded, so that one request
    // cannot spread over two lines.
    const Case cases[] = {
        {"GET", "/version.txt?123", "GET /version.txt 200 16"},
        {"HEAD", "/version.txt", "HEAD /version.txt 200 0"},
        {"GET", "/missing.txt", "GET /missing.txt 404 10"},
        {"GET", "/cut/file.bin", "GET /cut/file.bin 200 3"},
        {"GET", "/a%0Ab%25", "GET /a%0Ab%25 404 10"},
    };
    httplib::Client raw("127.0.0.1", server->Port());
    raw.set_keep_alive(true);  // one connection: each answer is complete before the next request
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        if (c.method == "HEAD") {
            raw.Head(c.path.c_str());
        } else {
            raw.Get(c.path.c_str());
        }
        // The line is written once the answer is out, which may be after the client has it.
        EXPECT_TRUE(PumpUntil([&] { return log->Has(engine::LogLevel::Info, c.line); }))
            << "log holds: " << ::testing::PrintToString(log->Texts());
    }

    // The lines of the table are at the same level, and the count below would include them.
    log->Clear();
    server->SetLogRequests(false);
    raw.Get("/version.txt");
    raw.Get("/version.txt");  // the first one's line, had there been one, is out by now
    EXPECT_EQ(log->Count(engine::LogLevel::Info), 0u);
}

// Many clients at once (32 parallel downloads) must not overflow the queue of connections
// waiting to be accepted: a dropped connection waits a second before it tries again.
TEST_F(NetTest, ServerQueuesABurstOfConnections) {
    // Lists listening TCP sockets on this port alone, without a header and with numbers for names.
    // Error output is thrown away, so a system without the tool gives no line at all.
    const std::string command =
        "ss -Hltn 'sport = :" + std::to_string(server->Port()) + "' 2>/dev/null";
    // This starts a shell, so it succeeds even where the tool is missing; only the absence of a
    // line tells, and the test is then skipped.
    std::FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[512] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    ::pclose(pipe);
    if (!read) GTEST_SKIP() << "ss cannot list the listening socket";
    // "LISTEN <queued> <queue length> <address> ..."
    std::istringstream fields(line);
    std::string state;
    long queued = 0;
    long length = 0;
    // For a listening socket the third column is the longest queue allowed, not bytes waiting to
    // be sent. A column that cannot be read leaves a 0, which fails the check.
    fields >> state >> queued >> length;
    EXPECT_EQ(state, "LISTEN");
    // Twice the 32 parallel downloads, which leaves room for a second burst.
    EXPECT_GE(length, 64) << line;
}

// A throttled body keeps flowing and arrives whole.
TEST_F(NetTest, AThrottledBodyArrivesWhole) {
    const std::string content = net_test::RandomBytes(6000, 3);
    WriteFile(served / "slow.bin", content);
    // 6000 bytes at 20000 bytes per second take about 0.3 s: long enough to be sent in parts,
    // short enough for a test.
    server->SetFaults({ServerFault::Throttle("/slow.bin", 20000)});
    httplib::Client raw("127.0.0.1", server->Port());
    std::size_t pieces = 0;
    std::string body;
    // With a receiver given, the body goes to it piece by piece and not into the result, so it is
    // put together here. Returning false would break off the transfer.
    const httplib::Result r = raw.Get("/slow.bin", [&](const char* data, std::size_t length) {
        ++pieces;
        body.append(data, length);
        return true;
    });
    ASSERT_TRUE(r) << httplib::to_string(r.error());
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(body, content);
    // More than one piece shows that the body was passed on as it came, not held back and sent at
    // once.
    EXPECT_GT(pieces, 1u);
}

TEST(UpdateServer, StartRefusesABadRootOrABusyPort) {
    const stg_test::TempFolder temp("stg-net-start");
    const fs::path& base = temp.path();
    fs::create_directories(base / "root");
    WriteFile(base / "file.txt", "x");

    // No port is given here; the one in use is read back from `Port()`.
    stg::UpdateServer first({.root = base / "root"});
    ASSERT_TRUE(first.Start());
    EXPECT_GT(first.Port(), 0);
    EXPECT_EQ(first.BaseUrl(), "http://127.0.0.1:" + std::to_string(first.Port()));

    struct Case {
        const char* name;
        stg::UpdateServerOptions options;
        std::string logPart;
    };
    // The last case has a good root, so only the port can stop it, and `first` has to be still
    // running for that.
    const Case cases[] = {
        {"missing root", {.root = base / "missing"}, "the root is not a folder"},
        {"a file as root", {.root = base / "file.txt"}, "the root is not a folder"},
        {"port in use", {.root = base / "root", .port = first.Port()}, "cannot listen on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case, so a message of the case before cannot satisfy this one.
        engine::ScopedLogCapture log;
        stg::UpdateServer server(c.options);
        EXPECT_FALSE(server.Start());
        EXPECT_TRUE(log->Contains(c.logPart));
        server.Stop();  // harmless after a failed start
    }
    // Called twice on purpose: stopping a server that has already stopped must do no harm.
    first.Stop();
    first.Stop();
}

TEST(ServerFault, PatternsMatchExactPathsOrPrefixes) {
    struct Case {
        std::string pattern;
        std::string path;
        bool matches;
    };
    const Case cases[] = {
        {"/a/b.txt", "/a/b.txt", true}, {"/a/b.txt", "/a/b.txt2", false},
        {"/a/*", "/a/b/c.txt", true},   {"/a/*", "/ab", false},
        {"/a*", "/ab", true},           {"*", "/anything", true},
        {"/a", "/a/b", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ServerFault::Status(c.pattern, 500).Matches(c.path), c.matches)
            << c.pattern << " against " << c.path;
    }
}

TEST(ServerFault, ParsesTheProgramsSwitches) {
    struct Case {
        std::string flag;
        std::string value;
        std::optional<ServerFault> expected;  // none: refused
    };
    // The value follows the last "=", so "/a=b.txt=503" means the path "/a=b.txt" with status 503.
    // Just outside the allowed range, 99 and 600 are refused, as are trailing letters, negative
    // numbers and empty items in a list. A pattern begins with a slash or is a star. Only `flip`
    // may come without a value, which means the default byte; a rate of 0 is refused, since such a
    // body would never arrive.
    const Case cases[] = {
        {"status", "/a.txt=404", ServerFault::Status("/a.txt", 404)},
        {"status", "/dir/*=500", ServerFault::Status("/dir/*", 500)},
        {"status", "/a=b.txt=503", ServerFault::Status("/a=b.txt", 503)},
        {"truncate", "/a.txt=10", ServerFault::Truncate("/a.txt", 10)},
        {"truncate", "*=half", ServerFault::TruncateHalf("*")},
        {"delay", "/a.txt=1500", ServerFault::Delay("/a.txt", 1500ms)},
        {"flip", "/a.txt", ServerFault::FlipBytes("/a.txt")},
        {"flip", "/a.txt=0,7,100", ServerFault::FlipBytes("/a.txt", {0, 7, 100})},
        {"throttle", "/a/*=65536", ServerFault::Throttle("/a/*", 65536)},
        {"throttle", "/a.txt=0", std::nullopt},
        {"throttle", "/a.txt", std::nullopt},
        {"status", "/a.txt", std::nullopt},
        {"status", "/a.txt=99", std::nullopt},
        {"status", "/a.txt=600", std::nullopt},
        {"status", "/a.txt=40x", std::nullopt},
        {"status", "a.txt=404", std::nullopt},
        {"truncate", "/a.txt=-1", std::nullopt},
        {"truncate", "/a.txt=", std::nullopt},
        {"delay", "/a.txt=-5", std::nullopt},
        {"flip", "/a.txt=1,,2", std::nullopt},
        {"flip", "/a.txt=x", std::nullopt},
        {"drop", "/a.txt=1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("--" + c.flag + " " + c.value);
        std::string error;
        const std::optional<ServerFault> f = stg::ParseFaultSwitch(c.flag, c.value, error);
        // An assertion, because the code below reads both values: past this line either both are
        // present or neither is.
        ASSERT_EQ(f.has_value(), c.expected.has_value()) << error;
        if (!f) {
            // A refusal has to come with a text that can be shown to the user.
            EXPECT_FALSE(error.empty());
            continue;
        }
        const ServerFault& e = *c.expected;
        // All fields are compared, also those this kind of fault does not use, so a value put into
        // the wrong field is noticed.
        EXPECT_EQ(f->kind, e.kind);
        EXPECT_EQ(f->pattern, e.pattern);
        EXPECT_EQ(f->status, e.status);
        EXPECT_EQ(f->keepBytes, e.keepBytes);
        EXPECT_EQ(f->delay, e.delay);
        EXPECT_EQ(f->offsets, e.offsets);
        EXPECT_EQ(f->bytesPerSecond, e.bytesPerSecond);
    }
}

}  // namespace
