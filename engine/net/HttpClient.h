#pragma once
// HTTP GET over libcurl, with results delivered on the main thread.
//
// One client owns one worker thread that runs every transfer of the client side by side (curl's
// multi interface), at most `maxParallel` at a time; further requests wait in order. Nothing is
// delivered from the worker: completion and progress callbacks are posted with
// engine::PostToMainThread and run when the main thread drains its posted work (the frame loop
// does; a test without a frame loop drains engine::detail::TakePostedWork() itself).
//
// Create, use and destroy a client on the main thread. Every request gets exactly one completion
// callback, unless the client is destroyed first: the destructor aborts what is still running,
// removes its temporary files and joins the worker, and no callback of the client runs after it.
//
// Failures are values, never exceptions: the completion callback always receives an HttpResult,
// and a failed one says what went wrong in `error` and `errorText`. Nothing thrown inside curl's
// callbacks reaches curl: a body that cannot be held fails its request instead.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {

enum class HttpError {
    None,
    InvalidRequest,  // malformed address or a scheme other than http and https
    ConnectFailed,   // refused, unreachable, or the host name did not resolve
    Timeout,         // the connect or the total time-out ran out, or the transfer stalled
    Status,          // a response arrived, with a status outside 2xx (for a download: not 200)
    ShortBody,       // the connection ended before the announced body was complete
    SizeMismatch,    // download: the body's size differs from the expected size
    TooLarge,        // Get: the body is longer than the request's limit, or does not fit in memory
    File,            // download: the temporary file could not be written or moved into place
    Cancelled,       // Cancel() ended the request
    Transfer,        // any other transfer failure
};

struct HttpResult {
    HttpError error = HttpError::None;
    int statusCode = 0;       // HTTP status of the response; 0 when none arrived
    std::string body;         // Get: the body as received, also for error statuses; else empty
    std::uint64_t bytes = 0;  // body bytes received
    std::string errorText;    // empty on success; otherwise names the address and the cause
    // Download with `HttpRequestOptions::sha256`: the SHA-256 of the body written, lower-case
    // hexadecimal, computed as the bytes arrived; empty otherwise.
    std::string sha256;

    bool Ok() const { return error == HttpError::None; }
};

// Bytes of the body received so far, and the total when the response announced it.
using HttpProgressCallback =
    std::function<void(std::uint64_t received, std::optional<std::uint64_t> total)>;
using HttpCompletionCallback = std::function<void(HttpResult result)>;

struct HttpRequestOptions {
    // Time-outs count from the moment the transfer starts, not while it waits for a free slot.
    // Zero means no limit of our own (curl's connect default still applies).
    std::chrono::milliseconds connectTimeout{15000};
    std::chrono::milliseconds timeout{0};  // the whole transfer
    // A transfer slower than `lowSpeedBytesPerSecond` for `stallTimeout` on end (no progress at
    // all with the default of 1) is aborted as stalled, however long it has run before. Zero: no
    // stall check. Curl counts the time in whole seconds.
    std::chrono::seconds stallTimeout{0};
    std::uint64_t lowSpeedBytesPerSecond = 1;
    // Get only: the most body bytes held in memory; a longer body fails with TooLarge as soon as
    // it passes the limit (or announces a longer length). Zero: no limit.
    std::uint64_t maxBodyBytes = 0;
    // Download only: the body must have exactly this many bytes.
    std::optional<std::uint64_t> expectedSize;
    // Download only: hash the body as it arrives, into HttpResult::sha256, so that the caller
    // need not read the file again to check it.
    bool sha256 = false;
    // Optional; runs on the main thread, never after the completion callback.
    HttpProgressCallback onProgress;
};

// Names one request of one client; the default value names none.
struct HttpHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(HttpHandle, HttpHandle) = default;
};

struct HttpClientSettings {
    std::size_t maxParallel = 8;  // transfers at a time (at least 1)
};

class HttpClient {
public:
    explicit HttpClient(HttpClientSettings settings = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // GET `url` into memory. Success: a 2xx status and the whole body.
    HttpHandle Get(std::string url, HttpRequestOptions options, HttpCompletionCallback onDone);

    // GET `url` into the file `target`. The body goes to a temporary file beside the target,
    // which replaces the target only when the transfer completed with status 200 and, if given,
    // the expected size; otherwise the temporary file is removed and whatever the target held
    // before stays as it was. Missing parent folders of the target are created.
    HttpHandle Download(std::string url, std::filesystem::path target, HttpRequestOptions options,
                        HttpCompletionCallback onDone);

    // Ends a request that has not been delivered yet: its completion callback runs once, with
    // HttpError::Cancelled, or with its real result if the transfer had already finished. Returns
    // false for a request that is unknown or already delivered.
    bool Cancel(HttpHandle handle);

    // Requests not yet delivered to their completion callback.
    std::size_t PendingCount() const;

private:
    struct Deliveries;
    class Worker;

    HttpHandle Submit(std::string url, std::optional<std::filesystem::path> target,
                      HttpRequestOptions options, HttpCompletionCallback onDone);

    std::shared_ptr<Deliveries> m_deliveries;  // shared with callbacks posted to the main thread
    std::unique_ptr<Worker> m_worker;
};

}  // namespace engine
