/*
 * Exercises the HTTP client against a real in-process server on loopback and compares statuses,
 * error kinds, byte counts, files on disk and error texts. Tests write files under `served`, may
 * set faults on the server, then go through `GetAndWait` or `DownloadAndWait`, which create a
 * client if there is none and run posted main-thread work until the completion has stored its
 * result. Tests that need a given parallel cap, or must act between the request and its
 * completion, call `MakeClient` and pump or drain the posted work themselves. A fault stays in
 * force until it is replaced or cleared, so tables that vary faults reset them in each pass.
 */
#include "engine/net/HttpClient.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "engine/assets/Digest.h"
#include "tests/engine/net/NetTestSupport.h"

namespace {

using engine::HttpError;
using engine::HttpHandle;
using engine::HttpRequestOptions;
using engine::HttpResult;
using net_test::DrainPosted;
using net_test::NetTest;
using net_test::PartFiles;
using net_test::PumpUntil;
using net_test::RandomBytes;
using net_test::ReadFile;
using net_test::WaitUntil;
using net_test::WriteFile;
using stg::ServerFault;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A loopback port that nothing listens on: bound once to learn a free number, then released.
int ClosedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port stays 0, which asks the kernel to pick a free one at bind.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    // Reads back the port the kernel picked. This has to come before the close, while the socket
    // still has an address; the number is in network byte order until `ntohs` turns it round.
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

TEST_F(NetTest, GetAnswersStatusBodyAndErrorText) {
    const std::string version = R"({"minAndVer":"1.0.0","andResVer":"57"})";
    // The length is spelled out because the literal starts with a zero byte: built from the
    // pointer alone, the string would be empty. The 9 counts five raw bytes and the four letters
    // of "tail".
    const std::string binary = std::string("\0\1\2\xff\0tail", 9) + RandomBytes(5000, 1);
    WriteFile(served / "version.txt", version);
    WriteFile(served / "bin" / "data.bin", binary);
    WriteFile(served / "empty.txt", "");

    struct Case {
        const char* name;
        std::string path;
        int status;
        HttpError error;
        std::string body;
        std::string errorPart;
    };
    // The first path carries a query that is no part of the file name, so the server has to drop
    // it before it looks the file up. The last case shows that an HTTP error still hands over the
    // body that came with it.
    const Case cases[] = {
        {"text with a time stamp query", "/version.txt?638400000000000000", 200, HttpError::None,
         version, ""},
        {"binary bytes", "/bin/data.bin", 200, HttpError::None, binary, ""},
        {"empty file", "/empty.txt", 200, HttpError::None, "", ""},
        {"missing file keeps the error page", "/missing.txt", 404, HttpError::Status, "not found\n",
         "HTTP status 404"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpResult r = GetAndWait(Url(c.path));
        EXPECT_EQ(r.statusCode, c.status);
        EXPECT_EQ(r.error, c.error) << r.errorText;
        EXPECT_EQ(r.body, c.body);
        // The count covers an error page too: "not found\n" gives 10 bytes next to status 404.
        EXPECT_EQ(r.bytes, c.body.size());
        if (c.errorPart.empty()) {
            EXPECT_TRUE(r.Ok());
            EXPECT_EQ(r.errorText, "");
        } else {
            EXPECT_NE(r.errorText.find(c.errorPart), std::string::npos) << r.errorText;
            // A failure names the address it was for, so that a log line is of use without its
            // context.
            EXPECT_NE(r.errorText.find(Url(c.path)), std::string::npos) << r.errorText;
        }
    }
}

TEST_F(NetTest, DownloadsManyFilesInParallelByteForByte) {
    constexpr std::size_t kCap = 4;
    // The 40 files walk through these eight sizes five times: file 0 and file 8 are both empty,
    // file 5 and file 13 both hold 65537 bytes. The file's index seeds its content, so that two
    // larger files of the same size differ and a mix-up between parallel transfers shows in the
    // comparison.
    const std::size_t sizes[] = {0, 1, 2, 511, 4096, 65537, 300000, 1 << 20};
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < 40; ++i) {
        const std::string path =
            "/Android/57/dir" + std::to_string(i % 5) + "/file" + std::to_string(i) + ".bundle";
        // Eight files share each of the five folders, and nothing has created `dest` yet, so
        // parallel downloads have to make the same parent folders without getting in each other's
        // way.
        WriteFile(served / path.substr(1), RandomBytes(sizes[i % std::size(sizes)], unsigned(i)));
        paths.push_back(path);
    }
    // Each answer held back a little, so that transfers over the cap would overlap at the server.
    server->SetFaults({ServerFault::Delay("*", 10ms)});
    MakeClient(kCap);

    // Sized once and never resized, because each completion writes through a reference into its
    // own slot.
    std::vector<std::optional<HttpResult>> results(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        client->Download(Url(paths[i]), dest / paths[i].substr(1), {},
                         [&results, i](HttpResult r) { results[i] = std::move(r); });
    }
    // Waits on the client's own count rather than on the results. The `has_value` check below then
    // requires that a request stops being pending no earlier than its completion has run.
    ASSERT_TRUE(PumpUntil([&] { return client->PendingCount() == 0; }));

    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        ASSERT_TRUE(results[i].has_value());
        EXPECT_TRUE(results[i]->Ok()) << results[i]->errorText;
        EXPECT_EQ(results[i]->statusCode, 200);
        // A download reports its bytes through the file and the count alone; the body stays empty
        // even for the largest files.
        EXPECT_TRUE(results[i]->body.empty());
        const std::string source = *ReadFile(served / paths[i].substr(1));
        EXPECT_EQ(results[i]->bytes, source.size());
        EXPECT_EQ(ReadFile(dest / paths[i].substr(1)), source);
    }
    EXPECT_TRUE(PartFiles(dest).empty());
    // An upper bound only: a slow machine may reach fewer than four at once, and that is no
    // failure.
    EXPECT_LE(server->MaxRequestsInFlight(), kCap);
}

TEST_F(NetTest, EachFaultEndsInAFailureAndLeavesNoFile) {
    const std::string content = RandomBytes(4096, 7);
    WriteFile(served / "pkg" / "file.bin", content);
    const std::string path = "/pkg/file.bin";

    struct Case {
        const char* name;
        ServerFault fault;
        std::chrono::milliseconds timeout;
        HttpError error;
        std::string errorPart;
    };
    // The file has 4096 bytes, so cutting it in half leaves 2048, and the error text must give
    // both what came and what was announced. A time-out of 0ms must not end a request at once,
    // since those five cases have to fail with their own error. Only the last case sets a limit,
    // 200 ms against an answer held for 60 s.
    const Case cases[] = {
        {"status for the path", ServerFault::Status(path, 404), 0ms, HttpError::Status,
         "HTTP status 404"},
        {"status for a prefix", ServerFault::Status("/pkg/*", 500), 0ms, HttpError::Status,
         "HTTP status 500"},
        {"first bytes only", ServerFault::Truncate(path, 10), 0ms, HttpError::ShortBody,
         "short body, received 10 of 4096 bytes"},
        {"half the body", ServerFault::TruncateHalf(path), 0ms, HttpError::ShortBody,
         "short body, received 2048 of 4096 bytes"},
        {"headers only", ServerFault::Truncate(path, 0), 0ms, HttpError::ShortBody,
         "short body, received 0 of 4096 bytes"},
        {"delay beyond the time-out", ServerFault::Delay("*", 60s), 200ms, HttpError::Timeout,
         "timed out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server->SetFaults({c.fault});
        HttpRequestOptions options;
        options.timeout = c.timeout;

        const HttpResult get = GetAndWait(Url(path), options);
        EXPECT_EQ(get.error, c.error) << get.errorText;
        EXPECT_NE(get.errorText.find(c.errorPart), std::string::npos) << get.errorText;

        // Each case gets a folder of its own, so a file left behind by one case cannot be taken
        // for the result of the next.
        const fs::path target = dest / c.name / "file.bin";
        const HttpResult download = DownloadAndWait(Url(path), target, options);
        EXPECT_EQ(download.error, c.error) << download.errorText;
        EXPECT_NE(download.errorText.find(c.errorPart), std::string::npos) << download.errorText;
        EXPECT_FALSE(fs::exists(target));
        // Searches all of `dest`, not just this case's folder, so a leftover of an earlier case
        // would be caught as well. A folder that was never created counts as empty.
        EXPECT_TRUE(PartFiles(dest).empty());
    }
}

TEST_F(NetTest, FaultsChangeWhileTheServerRuns) {
    WriteFile(served / "version.txt", "v1");
    server->SetFaults({ServerFault::Status("/version.txt", 503)});
    EXPECT_EQ(GetAndWait(Url("/version.txt")).statusCode, 503);

    // Setting faults replaces the list: were the 503 still in force, the request below could not
    // succeed.
    server->SetFaults({ServerFault::Delay("/version.txt", 5ms)});
    HttpResult delayed = GetAndWait(Url("/version.txt"));
    EXPECT_TRUE(delayed.Ok()) << delayed.errorText;
    EXPECT_EQ(delayed.body, "v1");

    // One of the two bytes of "v1" is sent, which is less than the length announced.
    server->AddFault(ServerFault::Truncate("/version.txt", 1));
    EXPECT_EQ(GetAndWait(Url("/version.txt")).error, HttpError::ShortBody);

    server->ClearFaults();
    EXPECT_EQ(GetAndWait(Url("/version.txt")).body, "v1");
}

TEST_F(NetTest, FlippedBytesArriveAsDifferentContent) {
    const std::string content = RandomBytes(1000, 3);
    WriteFile(served / "file.bin", content);

    struct Case {
        const char* name;
        std::vector<std::size_t> offsets;
        std::vector<std::size_t> changed;
    };
    // The content has 1000 bytes. Offset 5000 lies beyond it and must change nothing, so three of
    // the four offsets take effect; with no offsets given, the byte at 1000 / 2 = 500 is flipped.
    const Case cases[] = {
        {"chosen offsets, one beyond the end", {0, 100, 999, 5000}, {0, 100, 999}},
        {"the middle byte by default", {}, {500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server->SetFaults({ServerFault::FlipBytes("/file.bin", c.offsets)});
        std::string expected = content;
        // Inverting all eight bits changes a byte whatever its value: 0x41 becomes 0xBE, and 0x00
        // becomes 0xFF.
        for (std::size_t i : c.changed) expected[i] = static_cast<char>(~expected[i]);

        // The transfer itself is sound; only a check of the content can see the damage.
        const HttpResult get = GetAndWait(Url("/file.bin"));
        EXPECT_TRUE(get.Ok()) << get.errorText;
        EXPECT_EQ(get.body, expected);

        const fs::path target = dest / c.name;
        HttpRequestOptions options;
        // Flipping keeps the length, so even the size check passes on damaged content.
        options.expectedSize = content.size();
        const HttpResult download = DownloadAndWait(Url("/file.bin"), target, options);
        EXPECT_TRUE(download.Ok()) << download.errorText;
        EXPECT_EQ(ReadFile(target), expected);
        // Guards the test itself: had the flip done nothing, equal files would prove nothing.
        EXPECT_NE(ReadFile(target), content);
    }
}

TEST_F(NetTest, DownloadChecksTheExpectedSize) {
    const std::string content = RandomBytes(3000, 5);
    WriteFile(served / "file.bin", content);

    struct Case {
        const char* name;
        std::uint64_t expected;
        HttpError error;
        std::string errorPart;
    };
    // One byte to either side of the real 3000. With 2999 the text says just "received more",
    // without a total; with 3001 the shortfall is known only at the end of the body, and the exact
    // count is given.
    const Case cases[] = {
        {"matching", 3000, HttpError::None, ""},
        {"body longer than expected", 2999, HttpError::SizeMismatch,
         "size mismatch, expected 2999 bytes, received more"},
        {"body shorter than expected", 3001, HttpError::SizeMismatch,
         "size mismatch, expected 3001 bytes, received 3000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = dest / c.name;
        HttpRequestOptions options;
        options.expectedSize = c.expected;
        const HttpResult r = DownloadAndWait(Url("/file.bin"), target, options);
        EXPECT_EQ(r.error, c.error) << r.errorText;
        // An empty `errorPart` is found in any text, so this line checks nothing for the matching
        // case.
        EXPECT_NE(r.errorText.find(c.errorPart), std::string::npos) << r.errorText;
        EXPECT_EQ(fs::exists(target), c.error == HttpError::None);
        EXPECT_TRUE(PartFiles(dest).empty());
    }
}

// A body held in memory is bounded: past its limit (or announced past it) the request fails,
// instead of growing until the process runs out of memory.
TEST_F(NetTest, AGetHoldsItsBodyOnlyWithinItsLimit) {
    const std::string content = RandomBytes(4096, 9);
    WriteFile(served / "file.bin", content);
    struct Case {
        const char* name;
        std::uint64_t limit;
        std::optional<ServerFault> fault;
        HttpError error;
        std::string errorPart;
    };
    // The limit itself is allowed, and 0 turns it off. In the last case 10 bytes arrive, well
    // under the limit of 1000, but 4096 were announced: the request must fail as too large on the
    // announcement, not as a short body.
    const Case cases[] = {
        {"no limit", 0, std::nullopt, HttpError::None, ""},
        {"exactly the limit", 4096, std::nullopt, HttpError::None, ""},
        {"one byte over", 4095, std::nullopt, HttpError::TooLarge,
         "the body is longer than the limit of 4095 bytes"},
        {"announced over, cut short", 1000, ServerFault::Truncate("/file.bin", 10),
         HttpError::TooLarge, "the body is longer than the limit of 1000 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fault of the pass before would otherwise still apply, as `AddFault` leaves earlier
        // ones in place.
        server->ClearFaults();
        if (c.fault) server->AddFault(*c.fault);
        HttpRequestOptions options;
        options.maxBodyBytes = c.limit;
        const HttpResult r = GetAndWait(Url("/file.bin"), options);
        EXPECT_EQ(r.error, c.error) << r.errorText;
        EXPECT_NE(r.errorText.find(c.errorPart), std::string::npos) << r.errorText;
        // What had arrived before the limit was passed is dropped, not handed over as a partial
        // body.
        EXPECT_EQ(r.body, c.error == HttpError::None ? content : "");
    }
}

// The digest of a download comes with its result, taken from the bytes as they were written.
TEST_F(NetTest, ADownloadCarriesTheSha256OfWhatItWrote) {
    const std::string content = RandomBytes(300000, 4);
    WriteFile(served / "file.bin", content);
    std::string flipped = content;
    // Without offsets the server flips the middle byte, here 300000 / 2 = 150000, so this copy is
    // what the client should receive.
    flipped[flipped.size() / 2] = static_cast<char>(~flipped[flipped.size() / 2]);
    struct Case {
        const char* name;
        bool hash;
        std::optional<ServerFault> fault;
        std::string digestOf;  // empty: no digest
    };
    const Case cases[] = {
        {"asked", true, std::nullopt, content},
        {"bytes flipped on the way", true, ServerFault::FlipBytes("/file.bin"), flipped},
        {"not asked", false, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server->ClearFaults();
        if (c.fault) server->AddFault(*c.fault);
        HttpRequestOptions options;
        options.sha256 = c.hash;
        const fs::path target = dest / c.name;
        const HttpResult r = DownloadAndWait(Url("/file.bin"), target, options);
        // Flipped bytes are no error to the client: it reports the digest of what came, and
        // comparing that with a known digest is left to the caller.
        ASSERT_TRUE(r.Ok()) << r.errorText;
        // The expected value is computed from the test's own copy of the bytes, not from the file
        // the client wrote. With no digest asked for, the field must be empty.
        EXPECT_EQ(r.sha256, c.digestOf.empty() ? "" : engine::Sha256Hex(c.digestOf));
        EXPECT_EQ(ReadFile(target), c.fault ? flipped : content);
    }
}

// A target that already exists is replaced by a complete download alone. The new bytes therefore
// cannot go straight into it, or the cut-off transfer would have destroyed the old content.
TEST_F(NetTest, FailedDownloadKeepsWhatTheTargetHeld) {
    WriteFile(served / "file.bin", "new content");
    const fs::path target = dest / "file.bin";
    WriteFile(target, "old content");

    server->SetFaults({ServerFault::TruncateHalf("/file.bin")});
    EXPECT_EQ(DownloadAndWait(Url("/file.bin"), target).error, HttpError::ShortBody);
    EXPECT_EQ(ReadFile(target), "old content");

    server->ClearFaults();
    EXPECT_TRUE(DownloadAndWait(Url("/file.bin"), target).Ok());
    EXPECT_EQ(ReadFile(target), "new content");
}

TEST_F(NetTest, UnreachableServerAndRefusedAddressesFail) {
    WriteFile(served / "file.bin", "content");
    struct Case {
        const char* name;
        std::string url;
        HttpError error;
        std::string errorPart;
    };
    // The local file really exists and can be read, so its refusal has to come from the scheme and
    // not from a missing file. The closed port cannot be the test server's own, which is already
    // running at this point.
    const Case cases[] = {
        {"connection refused", "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/file.bin",
         HttpError::ConnectFailed, "cannot connect"},
        {"a local file", "file://" + (served / "file.bin").string(), HttpError::InvalidRequest,
         "invalid request"},
        {"another protocol", "ftp://127.0.0.1/file.bin", HttpError::InvalidRequest,
         "invalid request"},
        {"no host", "http://", HttpError::InvalidRequest, "invalid request"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpResult get = GetAndWait(c.url);
        EXPECT_EQ(get.error, c.error) << get.errorText;
        // No HTTP answer was received, so there is no status to report.
        EXPECT_EQ(get.statusCode, 0);
        EXPECT_TRUE(get.body.empty());
        EXPECT_NE(get.errorText.find(c.errorPart), std::string::npos) << get.errorText;

        const fs::path target = dest / c.name;
        const HttpResult download = DownloadAndWait(c.url, target);
        EXPECT_EQ(download.error, c.error) << download.errorText;
        EXPECT_FALSE(fs::exists(target));
        EXPECT_TRUE(PartFiles(dest).empty());
    }
}

TEST_F(NetTest, CancelEndsRunningAndWaitingRequests) {
    WriteFile(served / "slow" / "a.bin", RandomBytes(100, 1));
    WriteFile(served / "slow" / "b.bin", RandomBytes(100, 2));
    WriteFile(served / "version.txt", "v");
    server->SetFaults({ServerFault::Delay("/slow/*", 60s)});
    // One slot: the first download takes it and the second has to wait, which gives the test one
    // request in each state.
    MakeClient(1);

    std::vector<HttpResult> results;
    auto keep = [&results](HttpResult r) { results.push_back(std::move(r)); };
    const HttpHandle running = client->Download(Url("/slow/a.bin"), dest / "a.bin", {}, keep);
    const HttpHandle waiting = client->Download(Url("/slow/b.bin"), dest / "b.bin", {}, keep);
    // Until the server has seen the request, the first download might not be running yet, and the
    // cancel would then test two waiting requests.
    ASSERT_TRUE(PumpUntil([&] { return server->RequestsReceived() >= 1; }));

    EXPECT_TRUE(client->Cancel(running));
    EXPECT_TRUE(client->Cancel(waiting));
    // A cancelled request still gets its completion, delivered through the posted work like any
    // other. The answer is held back for 60 s, as long as the pump's own deadline, so a cancel
    // that waited for it would not pass.
    ASSERT_TRUE(PumpUntil([&] { return results.size() == 2; }));
    for (const HttpResult& r : results) {
        EXPECT_EQ(r.error, HttpError::Cancelled);
        EXPECT_NE(r.errorText.find("cancelled"), std::string::npos) << r.errorText;
    }
    // The server is still holding the first answer back: the cancel did not wait for it.
    EXPECT_GE(server->RequestsInFlight(), 1u);
    EXPECT_FALSE(fs::exists(dest / "a.bin"));
    EXPECT_FALSE(fs::exists(dest / "b.bin"));
    EXPECT_TRUE(PartFiles(dest).empty());

    // A handle stops being valid once its completion has been delivered. The empty handle and a
    // number that was never given out are refused in the same way, without touching other
    // requests.
    EXPECT_FALSE(client->Cancel(running)) << "already delivered";
    EXPECT_FALSE(client->Cancel(HttpHandle{}));
    EXPECT_FALSE(client->Cancel(HttpHandle{12345}));
    // The slot is free again.
    EXPECT_EQ(GetAndWait(Url("/version.txt")).body, "v");
    EXPECT_EQ(results.size(), 2u) << "one completion per request";
}

// One download is running and two more requests wait behind it when the client goes away; none of
// them may call back, whether with progress or with a completion.
TEST_F(NetTest, DestroyedClientEndsItsTransfersAndCallsNothing) {
    WriteFile(served / "slow.bin", RandomBytes(100, 1));
    WriteFile(served / "other.bin", RandomBytes(100, 2));
    server->SetFaults({ServerFault::Delay("/slow.bin", 60s)});
    MakeClient(1);

    // Shared by the completions and the progress report, so a single zero covers both kinds of
    // call.
    int calls = 0;
    auto count = [&calls](HttpResult) { ++calls; };
    HttpRequestOptions withProgress;
    withProgress.onProgress = [&calls](std::uint64_t, std::optional<std::uint64_t>) { ++calls; };
    client->Download(Url("/slow.bin"), dest / "slow.bin", withProgress, count);
    client->Download(Url("/other.bin"), dest / "other.bin", {}, count);
    client->Get(Url("/other.bin"), {}, count);
    ASSERT_TRUE(PumpUntil([&] { return server->RequestsReceived() >= 1; }));

    client.reset();
    // A call still in the queue would run here and be counted.
    DrainPosted();
    EXPECT_EQ(calls, 0);
    EXPECT_GE(server->RequestsInFlight(), 1u) << "the destructor waited for the answer";
    EXPECT_FALSE(fs::exists(dest / "slow.bin"));
    EXPECT_FALSE(fs::exists(dest / "other.bin"));
    EXPECT_TRUE(PartFiles(dest).empty());
}

// Waits with `WaitUntil` and not `PumpUntil`, which would deliver the completion and leave nothing
// to drop. The fixture drained the queue before the test began, so the work seen there comes from
// this request.
TEST_F(NetTest, CompletionQueuedForADestroyedClientIsDropped) {
    WriteFile(served / "version.txt", "v");
    MakeClient();
    bool called = false;
    client->Get(Url("/version.txt"), {}, [&called](HttpResult) { called = true; });
    // Finished on the worker and queued for the main thread, but not yet delivered.
    ASSERT_TRUE(WaitUntil([] { return engine::detail::HasQueuedWork(); }));
    // The order matters: the client goes first, and only then does the queued work run, finding
    // its client gone.
    client.reset();
    DrainPosted();
    EXPECT_FALSE(called);
}

TEST_F(NetTest, ProgressArrivesOnTheMainThreadBeforeTheCompletion) {
    // 3 MiB, that is 3145728 bytes, which is too much to arrive in a single piece.
    const std::string content = RandomBytes(3 << 20, 9);
    WriteFile(served / "big.bin", content);
    MakeClient();

    struct Report {
        std::uint64_t received;
        std::optional<std::uint64_t> total;
        std::thread::id thread;
    };
    // Filled from the callback without a lock. That is sound only if reports run on the thread
    // that pumps, which the recorded thread ids check.
    std::vector<Report> reports;
    std::optional<HttpResult> result;
    std::thread::id completionThread;
    std::size_t reportsAtCompletion = 0;
    HttpRequestOptions options;
    options.onProgress = [&](std::uint64_t received, std::optional<std::uint64_t> total) {
        reports.push_back({received, total, std::this_thread::get_id()});
    };
    client->Download(Url("/big.bin"), dest / "big.bin", options, [&](HttpResult r) {
        completionThread = std::this_thread::get_id();
        // Taken inside the completion, so that a report arriving after it makes the final count
        // larger than this one.
        reportsAtCompletion = reports.size();
        result = std::move(r);
    });
    ASSERT_TRUE(PumpUntil([&] { return result.has_value(); }));
    // Gives any report posted behind the completion its chance to run before the counts are
    // compared.
    DrainPosted();

    ASSERT_TRUE(result->Ok()) << result->errorText;
    EXPECT_EQ(completionThread, std::this_thread::get_id());
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.size(), reportsAtCompletion) << "progress after the completion";
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].thread, std::this_thread::get_id());
        // Equal counts in a row are accepted; only a step backwards is an error.
        if (i > 0) {
            EXPECT_GE(reports[i].received, reports[i - 1].received);
        }
        // The total may be absent from a report, but when present it has to be the full size.
        if (reports[i].total) {
            EXPECT_EQ(*reports[i].total, content.size());
        }
        EXPECT_LE(reports[i].received, content.size());
    }
    // The last report has to show the whole file together with its total, so that a progress
    // display ends at 100 percent.
    EXPECT_EQ(reports.back().received, content.size());
    EXPECT_EQ(reports.back().total, std::optional<std::uint64_t>(content.size()));
}

}  // namespace
