#pragma once
// A static HTTP server for one folder, on 127.0.0.1 only: the update server of tests and of the
// demo. GET (and HEAD) of "/a/b" answers the file "a/b" under the root; anything that is not a
// regular file inside the root answers 404, which includes ".." segments, and symbolic links
// that lead out of the root. The query string is ignored (the version file is fetched with a
// time stamp appended).
//
// Faults (ServerFault.h) can be given at start and changed at any time while it runs. Requests
// are served on the server's own threads; every public operation is safe from any thread.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tools/stg-update-server/ServerFault.h"

namespace stg {

struct UpdateServerOptions {
    std::filesystem::path root;
    int port = 0;  // 0: a free port, chosen at start
    std::vector<ServerFault> faults;
    bool logRequests = false;  // one log line per request: method, path, status, body bytes
    std::size_t threads = 16;  // requests answered at a time (a kept-alive connection holds one)
};

class UpdateServer {
public:
    explicit UpdateServer(UpdateServerOptions options);
    ~UpdateServer();  // stops
    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;

    // Binds 127.0.0.1 and starts answering; false (and an error log line) if the root is not a
    // folder or the port cannot be bound.
    bool Start();
    // Stops listening, wakes delayed answers and waits for the server's threads. Idempotent.
    void Stop();

    int Port() const;             // the bound port; 0 before Start
    std::string BaseUrl() const;  // "http://127.0.0.1:PORT"

    void SetFaults(std::vector<ServerFault> faults);
    void AddFault(ServerFault fault);
    void ClearFaults();
    void SetLogRequests(bool on);

    // Requests that reached the file handler so far, and how many of them are being answered
    // now (a delayed answer counts until its delay ends), and the most at once since start.
    std::uint64_t RequestsReceived() const;
    std::size_t RequestsInFlight() const;
    std::size_t MaxRequestsInFlight() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace stg
