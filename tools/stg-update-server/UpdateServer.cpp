#include "tools/stg-update-server/UpdateServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"

namespace stg {

namespace fs = std::filesystem;

namespace {

constexpr const char* kHost = "127.0.0.1";

// What the faults make of one request, taken in one go so that a change while it is answered
// does not mix two sets.
struct Plan {
    std::chrono::milliseconds delay{0};
    std::optional<int> status;
    const ServerFault* flip = nullptr;
    const ServerFault* truncate = nullptr;
    std::size_t bytesPerSecond = 0;  // 0: as fast as the connection takes it
};

// Pieces of a throttled body: small enough that the bytes keep flowing at any pace.
constexpr auto kThrottleTick = std::chrono::milliseconds(50);

std::optional<std::string> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(out).str();
}

// A request path may hold any byte once decoded; the log line must stay one line.
std::string Printable(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f || c == '%') {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

struct UpdateServer::State {
    UpdateServerOptions options;
    fs::path root;  // canonical, once started
    httplib::Server server;
    std::thread listener;
    std::atomic<bool> listenerEnded{false};
    std::atomic<int> port{0};
    int listenSocket = -1;  // the socket httplib binds, seen through its socket options

    mutable std::mutex mutex;      // guards the fault list, the log switch and `stopping`
    std::condition_variable wake;  // ends delays early when the server stops
    std::vector<ServerFault> faults;
    bool logRequests = false;
    bool stopping = false;

    std::atomic<std::uint64_t> received{0};
    std::atomic<std::size_t> inFlight{0};
    std::atomic<std::size_t> maxInFlight{0};

    Plan PlanFor(std::string_view path, std::vector<ServerFault>& snapshot) const {
        {
            std::lock_guard lock(mutex);
            snapshot = faults;
        }
        Plan plan;
        bool delayed = false;
        for (const ServerFault& f : snapshot) {
            if (!f.Matches(path)) continue;
            switch (f.kind) {
                case ServerFault::Kind::Delay:
                    if (!delayed) plan.delay = f.delay;
                    delayed = true;
                    break;
                case ServerFault::Kind::Status:
                    if (!plan.status) plan.status = f.status;
                    break;
                case ServerFault::Kind::FlipBytes:
                    if (plan.flip == nullptr) plan.flip = &f;
                    break;
                case ServerFault::Kind::Truncate:
                    if (plan.truncate == nullptr) plan.truncate = &f;
                    break;
                case ServerFault::Kind::Throttle:
                    if (plan.bytesPerSecond == 0) plan.bytesPerSecond = f.bytesPerSecond;
                    break;
            }
        }
        return plan;
    }

    // The file a request path names, if it is a regular file inside the root. Any ".." segment
    // is refused outright; the canonical form then catches symbolic links that lead out.
    std::optional<fs::path> Resolve(std::string_view requestPath) const {
        if (requestPath.empty() || requestPath.front() != '/') return std::nullopt;
        if (requestPath.find('\0') != std::string_view::npos) return std::nullopt;
        fs::path relative;
        std::size_t start = 0;
        while (start <= requestPath.size()) {
            std::size_t end = requestPath.find('/', start);
            if (end == std::string_view::npos) end = requestPath.size();
            const std::string_view segment = requestPath.substr(start, end - start);
            if (segment == "..") return std::nullopt;
            if (!segment.empty() && segment != ".") relative /= std::string(segment);
            start = end + 1;
        }
        if (relative.empty()) return std::nullopt;
        std::error_code ec;
        const fs::path real = fs::canonical(root / relative, ec);
        if (ec) return std::nullopt;
        auto [inRoot, inReal] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
        if (inRoot != root.end()) return std::nullopt;
        if (!fs::is_regular_file(real, ec)) return std::nullopt;
        return real;
    }

    // False when the server stopped meanwhile.
    bool Wait(std::chrono::steady_clock::duration delay) {
        std::unique_lock lock(mutex);
        return !wake.wait_for(lock, delay, [this] { return stopping; });
    }

    void Enter() {
        received.fetch_add(1);
        const std::size_t now = inFlight.fetch_add(1) + 1;
        std::size_t seen = maxInFlight.load();
        while (now > seen && !maxInFlight.compare_exchange_weak(seen, now)) {
        }
    }

    void Handle(const httplib::Request& req, httplib::Response& res) {
        Enter();
        std::vector<ServerFault> snapshot;
        const Plan plan = PlanFor(req.path, snapshot);
        if (plan.delay.count() > 0) Wait(plan.delay);

        int status = 200;
        auto body = std::make_shared<std::string>();
        std::optional<fs::path> file;
        std::optional<std::string> content;
        if (plan.status) {
            status = *plan.status;
            *body = "fault: status " + std::to_string(status) + "\n";
        } else if ((file = Resolve(req.path)) && (content = ReadFile(*file))) {
            *body = std::move(*content);
            if (plan.flip != nullptr) Flip(*body, *plan.flip);
        } else {
            status = 404;
            *body = "not found\n";
        }

        std::size_t keep = body->size();
        if (status == 200 && plan.truncate != nullptr) {
            keep = plan.truncate->keepBytes ? std::min(*plan.truncate->keepBytes, body->size())
                                            : body->size() / 2;
        }
        res.status = status;
        auto sent = std::make_shared<std::size_t>(0);
        const std::size_t rate = status == 200 ? plan.bytesPerSecond : 0;
        const auto start = std::chrono::steady_clock::now();
        // Sent through a provider so that a truncated body still announces its full length,
        // and so that the log line and the in-flight count see the bytes really written.
        res.set_content_provider(
            body->size(), "application/octet-stream",
            [this, body, keep, sent, rate, start](std::size_t offset, std::size_t length,
                                                  httplib::DataSink& sink) {
                if (offset >= keep) return false;  // closes the connection mid-body
                std::size_t n = std::min(length, keep - offset);
                if (rate > 0) {
                    // Each piece leaves when the pace allows it: offset + n bytes after
                    // (offset + n) / rate seconds.
                    const std::size_t piece = std::max<std::size_t>(
                        1, rate * static_cast<std::size_t>(kThrottleTick.count()) / 1000);
                    n = std::min(n, piece);
                    const auto due =
                        start + std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::chrono::duration<double>(static_cast<double>(offset + n) /
                                                                  static_cast<double>(rate)));
                    if (!Wait(due - std::chrono::steady_clock::now())) return false;
                }
                if (!sink.write(body->data() + offset, n)) return false;
                *sent += n;
                return true;
            },
            [this, method = req.method, path = req.path, status, sent](bool) {
                if (LogRequests()) {
                    engine::Log::Info(method + " " + Printable(path) + " " +
                                      std::to_string(status) + " " + std::to_string(*sent));
                }
                inFlight.fetch_sub(1);
            });
    }

    static void Flip(std::string& body, const ServerFault& fault) {
        if (body.empty()) return;
        if (fault.offsets.empty()) {
            body[body.size() / 2] = static_cast<char>(~body[body.size() / 2]);
            return;
        }
        for (std::size_t offset : fault.offsets) {
            if (offset < body.size()) body[offset] = static_cast<char>(~body[offset]);
        }
    }

    bool LogRequests() const {
        std::lock_guard lock(mutex);
        return logRequests;
    }
};

UpdateServer::UpdateServer(UpdateServerOptions options) : m_state(std::make_unique<State>()) {
    m_state->faults = options.faults;
    m_state->logRequests = options.logRequests;
    m_state->options = std::move(options);
}

UpdateServer::~UpdateServer() {
    Stop();
}

bool UpdateServer::Start() {
    State& s = *m_state;
    if (s.listener.joinable()) return s.server.is_running();
    std::error_code ec;
    s.root = fs::canonical(s.options.root, ec);
    if (ec || !fs::is_directory(s.root, ec)) {
        engine::Log::Error("stg-update-server: the root is not a folder: " +
                           s.options.root.string());
        return false;
    }
    const std::size_t threads = std::max<std::size_t>(1, s.options.threads);
    s.server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // An idle kept-alive connection holds a thread until this runs out, and so delays Stop.
    s.server.set_keep_alive_timeout(2);
    // httplib's default sets SO_REUSEPORT, which lets a second server share a busy port
    // unnoticed; address reuse alone still allows a quick restart on the same port.
    s.server.set_socket_options([&s](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        s.listenSocket = sock;
    });
    // Every path, including ones that decode to control characters ('.' would miss a newline).
    s.server.Get(R"([\s\S]*)",
                 [&s](const httplib::Request& req, httplib::Response& res) { s.Handle(req, res); });

    int port = s.options.port;
    if (port == 0) {
        port = s.server.bind_to_any_port(kHost);
    } else if (!s.server.bind_to_port(kHost, port)) {
        port = -1;
    }
    if (port <= 0) {
        engine::Log::Error("stg-update-server: cannot listen on " + std::string(kHost) + ":" +
                           std::to_string(s.options.port));
        return false;
    }
    s.port = port;
    // httplib listens with a queue of 5 connections: a burst of clients (32 parallel downloads)
    // would overflow it, and each dropped connection waits a second before it tries again.
    // Listening again on the bound socket only makes its queue longer.
    if (s.listenSocket >= 0 && ::listen(s.listenSocket, SOMAXCONN) != 0) {
        engine::Log::Warning("stg-update-server: cannot lengthen the connection queue: " +
                             std::string(std::strerror(errno)));
    }
    s.listener = std::thread([&s] {
        s.server.listen_after_bind();
        s.listenerEnded = true;
    });
    // Stop() only reaches a server that runs; wait until it does.
    while (!s.server.is_running() && !s.listenerEnded) std::this_thread::yield();
    if (!s.server.is_running()) {
        engine::Log::Error("stg-update-server: the server stopped at start on port " +
                           std::to_string(port));
        return false;
    }
    return true;
}

void UpdateServer::Stop() {
    State& s = *m_state;
    {
        std::lock_guard lock(s.mutex);
        s.stopping = true;
    }
    s.wake.notify_all();
    if (s.listener.joinable()) {
        s.server.stop();
        s.listener.join();
    }
}

int UpdateServer::Port() const {
    return m_state->port;
}

std::string UpdateServer::BaseUrl() const {
    return "http://" + std::string(kHost) + ":" + std::to_string(Port());
}

void UpdateServer::SetFaults(std::vector<ServerFault> faults) {
    std::lock_guard lock(m_state->mutex);
    m_state->faults = std::move(faults);
}

void UpdateServer::AddFault(ServerFault fault) {
    std::lock_guard lock(m_state->mutex);
    m_state->faults.push_back(std::move(fault));
}

void UpdateServer::ClearFaults() {
    SetFaults({});
}

void UpdateServer::SetLogRequests(bool on) {
    std::lock_guard lock(m_state->mutex);
    m_state->logRequests = on;
}

std::uint64_t UpdateServer::RequestsReceived() const {
    return m_state->received.load();
}
std::size_t UpdateServer::RequestsInFlight() const {
    return m_state->inFlight.load();
}
std::size_t UpdateServer::MaxRequestsInFlight() const {
    return m_state->maxInFlight.load();
}

}  // namespace stg
