#include "engine/net/HttpClient.h"

#include <curl/curl.h>
#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/MainThread.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

void EnsureCurlInitialised() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Temporary download names carry a process-wide counter, so two requests for the same target
// never share one temporary file.
std::atomic<std::uint64_t> g_temporarySuffix{0};

// Latest progress of one transfer, written by the worker and read on the main thread. At most
// one delivery is queued at a time (`posted`); it reads the newest values when it runs, so a fast
// transfer does not flood the main thread.
struct ProgressSlot {
    std::atomic<std::uint64_t> received{0};
    std::atomic<std::uint64_t> total{0};  // 0: not announced
    std::atomic<bool> posted{false};
};

using HashContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

std::string HexOf(const unsigned char* bytes, unsigned int length) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(std::size_t{length} * 2);
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(kDigits[bytes[i] >> 4]);
        out.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return out;
}

struct Transfer {
    std::uint64_t id = 0;
    std::string url;
    std::chrono::milliseconds connectTimeout{0};
    std::chrono::milliseconds timeout{0};
    std::chrono::seconds stallTimeout{0};
    std::uint64_t lowSpeedBytesPerSecond = 1;
    std::uint64_t maxBodyBytes = 0;
    std::optional<std::uint64_t> expectedSize;
    bool sha256 = false;
    std::optional<fs::path> target;
    std::shared_ptr<ProgressSlot> progress;  // null when nobody listens
    std::function<void()> announceProgress;  // queues a progress delivery on the main thread

    // Worker thread only, while the transfer runs.
    CURL* easy = nullptr;
    fs::path temporary;
    std::FILE* file = nullptr;
    std::string body;
    HashContext hash{nullptr, &EVP_MD_CTX_free};  // while the body is hashed
    std::uint64_t received = 0;
    curl_off_t lastReported = 0;  // nothing is reported before the first body byte
    bool tooLong = false;         // aborted: more bytes than expected
    bool overLimit = false;       // aborted: a Get body longer than its limit
    bool outOfMemory = false;     // aborted: the body could not be held
    bool hashFailed = false;      // aborted: the digest could not be computed
    int fileErrno = 0;            // aborted: a write to the temporary file failed
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

HttpResult Failure(const Transfer& t, HttpError error, const std::string& cause) {
    HttpResult r;
    r.error = error;
    r.errorText = t.url + ": " + cause;
    return r;
}

std::string ErrnoText(int error) {
    return std::strerror(error);
}

}  // namespace

struct HttpClient::Deliveries {
    struct Pending {
        HttpCompletionCallback onDone;
        HttpProgressCallback onProgress;
    };
    // Main thread only. A request leaves the map when its completion is delivered; the client's
    // destructor empties it, so deliveries still queued for a destroyed client find nothing.
    std::unordered_map<std::uint64_t, Pending> pending;
    std::uint64_t lastId = 0;

    static void Complete(const std::shared_ptr<Deliveries>& self, std::uint64_t id,
                         HttpResult result) {
        auto it = self->pending.find(id);
        if (it == self->pending.end()) return;
        HttpCompletionCallback onDone = std::move(it->second.onDone);
        self->pending.erase(it);
        if (onDone) onDone(std::move(result));
    }

    static void Progress(const std::shared_ptr<Deliveries>& self, std::uint64_t id,
                         const std::shared_ptr<ProgressSlot>& slot) {
        // Cleared before the values are read: an update after this point queues a new delivery.
        slot->posted.exchange(false, std::memory_order_acq_rel);
        const std::uint64_t received = slot->received.load(std::memory_order_relaxed);
        const std::uint64_t total = slot->total.load(std::memory_order_relaxed);
        auto it = self->pending.find(id);
        if (it == self->pending.end() || !it->second.onProgress) return;
        // A copy: the callback may cancel the request or destroy the client.
        HttpProgressCallback onProgress = it->second.onProgress;
        onProgress(received, total > 0 ? std::optional<std::uint64_t>(total) : std::nullopt);
    }
};

class HttpClient::Worker {
public:
    Worker(std::size_t maxParallel, std::shared_ptr<Deliveries> deliveries)
        : m_maxParallel(maxParallel), m_deliveries(std::move(deliveries)) {
        EnsureCurlInitialised();
        m_multi = curl_multi_init();
        // Idle connections kept for reuse count against the cap as well.
        curl_multi_setopt(m_multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, static_cast<long>(maxParallel));
        curl_multi_setopt(m_multi, CURLMOPT_MAXCONNECTS, static_cast<long>(maxParallel));
        m_thread = std::thread([this] { Run(); });
    }

    ~Worker() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        curl_multi_wakeup(m_multi);
        m_thread.join();
        curl_multi_cleanup(m_multi);
    }

    void Submit(std::unique_ptr<Transfer> transfer) {
        {
            std::lock_guard lock(m_mutex);
            m_incoming.push_back(std::move(transfer));
        }
        curl_multi_wakeup(m_multi);
    }

    void Cancel(std::uint64_t id) {
        {
            std::lock_guard lock(m_mutex);
            m_cancels.push_back(id);
        }
        curl_multi_wakeup(m_multi);
    }

private:
    void Run() {
        while (TakeCommands()) {
            StartWaiting();
            int running = 0;
            curl_multi_perform(m_multi, &running);
            // A slot freed by a finished transfer is filled at once, without waiting in poll.
            if (CollectFinished() && !m_waiting.empty()) continue;
            curl_multi_poll(m_multi, nullptr, 0, 1000, nullptr);
        }
        for (auto& [id, t] : m_active) Discard(*t);
        m_active.clear();
        m_waiting.clear();
    }

    // Moves new requests and cancellations over from the main thread; false once stopping.
    bool TakeCommands() {
        std::vector<std::unique_ptr<Transfer>> incoming;
        std::vector<std::uint64_t> cancels;
        {
            std::lock_guard lock(m_mutex);
            if (m_stop) return false;
            incoming.swap(m_incoming);
            cancels.swap(m_cancels);
        }
        for (auto& t : incoming) m_waiting.push_back(std::move(t));
        for (std::uint64_t id : cancels) CancelOne(id);
        return true;
    }

    void CancelOne(std::uint64_t id) {
        for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
            if ((*it)->id == id) {
                Post(**it, Failure(**it, HttpError::Cancelled, "cancelled"));
                m_waiting.erase(it);
                return;
            }
        }
        auto it = m_active.find(id);
        if (it == m_active.end()) return;  // already finished; its result is on its way
        Discard(*it->second);
        Post(*it->second, Failure(*it->second, HttpError::Cancelled, "cancelled"));
        m_active.erase(it);
    }

    void StartWaiting() {
        while (m_active.size() < m_maxParallel && !m_waiting.empty()) {
            std::unique_ptr<Transfer> t = std::move(m_waiting.front());
            m_waiting.pop_front();
            if (std::optional<HttpResult> failed = Start(*t)) {
                Discard(*t);
                Post(*t, std::move(*failed));
                continue;
            }
            const std::uint64_t id = t->id;
            m_active.emplace(id, std::move(t));
        }
    }

    // Prepares and adds one transfer; a result only if it could not start.
    std::optional<HttpResult> Start(Transfer& t) {
        if (t.target) {
            if (std::optional<HttpResult> failed = OpenTemporary(t)) return failed;
        }
        t.easy = curl_easy_init();
        if (t.easy == nullptr) return Failure(t, HttpError::Transfer, "cannot create a transfer");
        CURL* e = t.easy;
        curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
        // Addresses come from downloaded files; never let one reach the file system or another
        // protocol.
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Worker::OnBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t.connectTimeout.count()));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(t.timeout.count()));
        if (t.stallTimeout.count() > 0) {
            // Curl's low-speed check: aborted once the speed stays below the limit for the whole
            // time, which also catches a server that accepts and never answers.
            curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(t.stallTimeout.count()));
            curl_easy_setopt(
                e, CURLOPT_LOW_SPEED_LIMIT,
                static_cast<long>(std::max<std::uint64_t>(1, t.lowSpeedBytesPerSecond)));
        }
        if (t.target && t.sha256) {
            t.hash.reset(EVP_MD_CTX_new());
            if (!t.hash || EVP_DigestInit_ex(t.hash.get(), EVP_sha256(), nullptr) != 1) {
                return Failure(t, HttpError::Transfer, "cannot start the SHA-256 of the body");
            }
        }
        if (t.progress) {
            curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Worker::OnProgress);
            curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
            t.announceProgress = [this, &t] {
                PostToMainThread([deliveries = m_deliveries, id = t.id, slot = t.progress] {
                    Deliveries::Progress(deliveries, id, slot);
                });
            };
        }
        if (curl_multi_add_handle(m_multi, e) != CURLM_OK) {
            return Failure(t, HttpError::Transfer, "cannot start the transfer");
        }
        return std::nullopt;
    }

    std::optional<HttpResult> OpenTemporary(Transfer& t) {
        std::error_code ec;
        const fs::path folder = t.target->parent_path();
        if (!folder.empty()) fs::create_directories(folder, ec);
        if (ec) {
            return Failure(t, HttpError::File,
                           "cannot create folder " + folder.string() + " (" + ec.message() + ")");
        }
        for (;;) {
            const std::uint64_t n = g_temporarySuffix.fetch_add(1, std::memory_order_relaxed);
            t.temporary = t.target->string() + "." + std::to_string(n) + ".part";
            // "x": never reuse or truncate a file that someone else is writing.
            t.file = std::fopen(t.temporary.c_str(), "wbx");
            if (t.file != nullptr) return std::nullopt;
            if (errno != EEXIST) {
                const int error = errno;
                t.temporary.clear();
                return Failure(
                    t, HttpError::File,
                    "cannot create " + t.target->string() + ".part (" + ErrnoText(error) + ")");
            }
        }
    }

    // Curl's write callback: nothing may be thrown back into curl, so every failure here ends the
    // transfer (by taking fewer bytes than given) and says why in the transfer.
    static size_t OnBody(char* data, size_t size, size_t count, void* user) noexcept {
        auto& t = *static_cast<Transfer*>(user);
        const size_t n = size * count;
        if (t.target) {
            long status = 0;
            curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
            // The body of a refused download (an error page) never reaches the file.
            if (status == 200) {
                if (t.expectedSize && t.received + n > *t.expectedSize) {
                    t.tooLong = true;
                    return 0;
                }
                if (std::fwrite(data, 1, n, t.file) != n) {
                    t.fileErrno = errno;
                    return 0;
                }
                if (t.hash && EVP_DigestUpdate(t.hash.get(), data, n) != 1) {
                    t.hashFailed = true;
                    return 0;
                }
            }
        } else if (!HoldBody(t, data, n)) {
            return 0;
        }
        t.received += n;
        return n;
    }

    // Appends to an in-memory body within its limit; false (with the reason set) otherwise.
    static bool HoldBody(Transfer& t, const char* data, size_t n) noexcept {
        if (t.maxBodyBytes > 0 && t.received + n > t.maxBodyBytes) {
            t.overLimit = true;
            return false;
        }
        try {
            if (t.received == 0) {
                // Room for the announced length at once, so the body is not copied as it grows;
                // a length past the limit fails before anything is held.
                curl_off_t announced = -1;
                curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
                if (announced > 0 && t.maxBodyBytes > 0 &&
                    static_cast<std::uint64_t>(announced) > t.maxBodyBytes) {
                    t.overLimit = true;
                    return false;
                }
                if (announced > 0 && t.maxBodyBytes > 0) {
                    t.body.reserve(static_cast<std::size_t>(announced));
                }
            }
            t.body.append(data, n);
        } catch (...) {
            t.outOfMemory = true;
            return false;
        }
        return true;
    }

    static int OnProgress(void* user, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t,
                          curl_off_t) noexcept {
        auto& t = *static_cast<Transfer*>(user);
        if (downloaded == t.lastReported) return 0;
        t.lastReported = downloaded;
        ProgressSlot& slot = *t.progress;
        slot.received.store(static_cast<std::uint64_t>(downloaded), std::memory_order_relaxed);
        slot.total.store(downloadTotal > 0 ? static_cast<std::uint64_t>(downloadTotal) : 0,
                         std::memory_order_relaxed);
        if (!slot.posted.exchange(true, std::memory_order_acq_rel)) {
            try {
                t.announceProgress();
            } catch (...) {
                // No room to queue the report: the next progress call tries again.
                slot.posted.store(false, std::memory_order_release);
            }
        }
        return 0;
    }

    // Finishes every transfer curl reports done; true if any slot was freed.
    bool CollectFinished() {
        bool freed = false;
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(m_multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* raw = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
            auto it = m_active.find(raw->id);
            if (it == m_active.end()) continue;
            HttpResult result = Finish(*raw, msg->data.result);
            Discard(*raw);
            Post(*raw, std::move(result));
            m_active.erase(it);
            freed = true;
        }
        return freed;
    }

    HttpResult Finish(Transfer& t, CURLcode code) {
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        HttpResult r = Classify(t, code, status);
        if (r.Ok() && t.hash) r.sha256 = FinishHash(t);
        if (r.Ok() && t.target) MoveIntoPlace(t, r);
        if (!t.target && status != 0) r.body = std::move(t.body);
        r.statusCode = static_cast<int>(status);
        r.bytes = t.received;
        return r;
    }

    HttpResult Classify(const Transfer& t, CURLcode code, long status) {
        const bool statusRefused =
            status != 0 && (t.target ? status != 200 : (status < 200 || status > 299));
        // The status is the first thing wrong with a refused response, whatever followed it.
        if (statusRefused) {
            return Failure(t, HttpError::Status, "HTTP status " + std::to_string(status));
        }
        const std::string detail =
            t.errorBuffer[0] != '\0' ? t.errorBuffer : curl_easy_strerror(code);
        switch (code) {
            case CURLE_OK: break;
            case CURLE_UNSUPPORTED_PROTOCOL:
            case CURLE_URL_MALFORMAT:
                return Failure(t, HttpError::InvalidRequest, "invalid request (" + detail + ")");
            case CURLE_COULDNT_RESOLVE_HOST:
            case CURLE_COULDNT_RESOLVE_PROXY:
            case CURLE_COULDNT_CONNECT:
                return Failure(t, HttpError::ConnectFailed, "cannot connect (" + detail + ")");
            case CURLE_OPERATION_TIMEDOUT:
                return Failure(t, HttpError::Timeout, "timed out (" + detail + ")");
            case CURLE_PARTIAL_FILE: return ShortBody(t);
            case CURLE_WRITE_ERROR:
                if (t.tooLong) return SizeMismatch(t, true);
                if (t.overLimit) {
                    return Failure(t, HttpError::TooLarge,
                                   "the body is longer than the limit of " +
                                       std::to_string(t.maxBodyBytes) + " bytes");
                }
                if (t.outOfMemory) {
                    return Failure(t, HttpError::TooLarge,
                                   "the body does not fit in memory after " +
                                       std::to_string(t.received) + " bytes");
                }
                if (t.hashFailed) {
                    return Failure(t, HttpError::Transfer, "the SHA-256 of the body failed");
                }
                if (t.fileErrno != 0) {
                    return Failure(t, HttpError::File,
                                   "cannot write " + t.temporary.string() + " (" +
                                       ErrnoText(t.fileErrno) + ")");
                }
                return Failure(t, HttpError::Transfer, "transfer failed (" + detail + ")");
            default: return Failure(t, HttpError::Transfer, "transfer failed (" + detail + ")");
        }
        if (t.target && t.expectedSize && t.received != *t.expectedSize) {
            return SizeMismatch(t, false);
        }
        return HttpResult{};
    }

    HttpResult ShortBody(const Transfer& t) {
        curl_off_t announced = -1;
        curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        std::string cause = "short body, received " + std::to_string(t.received);
        if (announced >= 0) cause += " of " + std::to_string(announced);
        cause += " bytes";
        return Failure(t, HttpError::ShortBody, cause);
    }

    static std::string FinishHash(Transfer& t) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        const bool done = EVP_DigestFinal_ex(t.hash.get(), digest, &length) == 1;
        t.hash.reset();
        return done ? HexOf(digest, length) : std::string();
    }

    // `aborted`: the transfer was stopped before the first byte beyond the expected size.
    static HttpResult SizeMismatch(const Transfer& t, bool aborted) {
        const std::string received = aborted ? "more" : std::to_string(t.received);
        return Failure(t, HttpError::SizeMismatch,
                       "size mismatch, expected " + std::to_string(*t.expectedSize) +
                           " bytes, received " + received);
    }

    // Closes the temporary file and renames it over the target; `r` turns into a failure if
    // either step fails.
    static void MoveIntoPlace(Transfer& t, HttpResult& r) {
        std::FILE* file = std::exchange(t.file, nullptr);
        if (std::fclose(file) != 0) {
            const int error = errno;
            r = Failure(t, HttpError::File,
                        "cannot write " + t.temporary.string() + " (" + ErrnoText(error) + ")");
            return;
        }
        std::error_code ec;
        fs::rename(t.temporary, *t.target, ec);
        if (ec) {
            r = Failure(
                t, HttpError::File,
                "cannot move the download to " + t.target->string() + " (" + ec.message() + ")");
            return;
        }
        t.temporary.clear();
    }

    // Ends a transfer's resources: the curl handle, and the temporary file unless it became the
    // target.
    void Discard(Transfer& t) {
        if (t.easy != nullptr) {
            curl_multi_remove_handle(m_multi, t.easy);
            curl_easy_cleanup(t.easy);
            t.easy = nullptr;
        }
        if (t.file != nullptr) {
            std::fclose(t.file);
            t.file = nullptr;
        }
        if (!t.temporary.empty()) {
            std::error_code ec;
            fs::remove(t.temporary, ec);
            t.temporary.clear();
        }
    }

    void Post(const Transfer& t, HttpResult result) {
        // Moved along, never copied: a body may be large.
        PostToMainThread(
            [deliveries = m_deliveries, id = t.id, result = std::move(result)]() mutable {
                Deliveries::Complete(deliveries, id, std::move(result));
            });
    }

    const std::size_t m_maxParallel;
    const std::shared_ptr<Deliveries> m_deliveries;
    CURLM* m_multi = nullptr;

    std::mutex m_mutex;  // guards the three below, the only state both threads touch
    std::vector<std::unique_ptr<Transfer>> m_incoming;
    std::vector<std::uint64_t> m_cancels;
    bool m_stop = false;

    // Worker thread only.
    std::deque<std::unique_ptr<Transfer>> m_waiting;
    std::unordered_map<std::uint64_t, std::unique_ptr<Transfer>> m_active;

    std::thread m_thread;  // last: starts once everything above exists
};

HttpClient::HttpClient(HttpClientSettings settings)
    : m_deliveries(std::make_shared<Deliveries>()),
      m_worker(
          std::make_unique<Worker>(std::max<std::size_t>(1, settings.maxParallel), m_deliveries)) {}

HttpClient::~HttpClient() {
    // The callbacks go first, on this thread; then the worker aborts and removes its files.
    m_deliveries->pending.clear();
    m_worker.reset();
}

HttpHandle HttpClient::Get(std::string url, HttpRequestOptions options,
                           HttpCompletionCallback onDone) {
    return Submit(std::move(url), std::nullopt, std::move(options), std::move(onDone));
}

HttpHandle HttpClient::Download(std::string url, std::filesystem::path target,
                                HttpRequestOptions options, HttpCompletionCallback onDone) {
    return Submit(std::move(url), std::move(target), std::move(options), std::move(onDone));
}

HttpHandle HttpClient::Submit(std::string url, std::optional<std::filesystem::path> target,
                              HttpRequestOptions options, HttpCompletionCallback onDone) {
    const std::uint64_t id = ++m_deliveries->lastId;
    auto t = std::make_unique<Transfer>();
    t->id = id;
    t->url = std::move(url);
    t->connectTimeout = options.connectTimeout;
    t->timeout = options.timeout;
    t->stallTimeout = options.stallTimeout;
    t->lowSpeedBytesPerSecond = options.lowSpeedBytesPerSecond;
    t->maxBodyBytes = options.maxBodyBytes;
    t->expectedSize = options.expectedSize;
    t->sha256 = options.sha256;
    t->target = std::move(target);
    if (options.onProgress) t->progress = std::make_shared<ProgressSlot>();
    m_deliveries->pending.emplace(
        id, Deliveries::Pending{std::move(onDone), std::move(options.onProgress)});
    m_worker->Submit(std::move(t));
    return HttpHandle{id};
}

bool HttpClient::Cancel(HttpHandle handle) {
    if (!m_deliveries->pending.contains(handle.id)) return false;
    m_worker->Cancel(handle.id);
    return true;
}

std::size_t HttpClient::PendingCount() const {
    return m_deliveries->pending.size();
}

}  // namespace engine
