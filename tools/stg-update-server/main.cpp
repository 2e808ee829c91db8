// stg-update-server: serves a package folder on 127.0.0.1 until SIGINT or SIGTERM.

#include <charconv>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include <pthread.h>

#include "engine/core/Log.h"
#include "tools/stg-update-server/UpdateServer.h"

namespace {

constexpr const char* kUsage =
    "usage: stg-update-server --root DIR [--port N] [--port-file FILE] [--threads N] [--log]\n"
    "                         [--status PATH=CODE] [--truncate PATH=BYTES|PATH=half]\n"
    "                         [--delay PATH=MILLISECONDS] [--flip PATH[=OFFSET,...]]\n"
    "                         [--throttle PATH=BYTES_PER_SECOND]\n"
    "  --port 0 (the default) picks a free port; --port-file writes the port chosen.\n"
    "  --threads: requests answered at a time (default 16; a kept-alive connection holds one).\n"
    "  A fault PATH is a request path, or a prefix when it ends in '*'; switches repeat.\n";

// Gives back 2 so that main can return the call directly: exit status 2 means the arguments were
// refused, 1 means they were accepted but the server or the port file failed.
int Fail(const std::string& message) {
    std::cerr << "stg-update-server: " << message << "\n" << kUsage;
    return 2;
}

// Written beside the target and renamed, so that a script polling for the file never reads a
// half-written number.
bool WritePortFile(const std::filesystem::path& file, int port) {
    // The suffix goes after the whole name ("port.txt" becomes "port.txt.tmp"), so both names lie
    // in one folder and the rename replaces the target in one step.
    const std::filesystem::path temporary = file.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << port << "\n";
        // Flushed by hand because the destructor would drop a write error; the inner scope then
        // closes the file before it is renamed.
        if (!out.flush()) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, file, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    stg::UpdateServerOptions options;
    std::optional<std::filesystem::path> portFile;
    bool haveRoot = false;

    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (arg == "--log") {
            options.logRequests = true;
            continue;
        }
        // The switches without a value are dealt with above, so a bare word and a last switch that
        // lacks its value both end here.
        if (!arg.starts_with("--") || i + 1 >= argc)
            return Fail("bad argument: " + std::string(arg));
        const std::string_view name = arg.substr(2);
        // The next argument is taken as it stands, even if it begins with "--"; the increment
        // keeps the loop from reading it again as a switch.
        const std::string value = argv[++i];
        if (name == "root") {
            options.root = value;
            haveRoot = true;
        } else if (name == "port") {
            const char* end = value.data() + value.size();
            // from_chars stops at the first character that does not fit: "80x" yields 80 with ptr
            // at the "x", so ptr must reach the end. "-1" parses and is caught by the range check.
            auto [ptr, ec] = std::from_chars(value.data(), end, options.port);
            if (value.empty() || ec != std::errc() || ptr != end || options.port < 0 ||
                options.port > 65535) {
                return Fail("--port expects a number from 0 to 65535: " + value);
            }
        } else if (name == "port-file") {
            portFile = value;
        } else if (name == "threads") {
            const char* end = value.data() + value.size();
            // The target is unsigned, so "-1" already fails to parse instead of wrapping to a huge
            // count.
            auto [ptr, ec] = std::from_chars(value.data(), end, options.threads);
            if (value.empty() || ec != std::errc() || ptr != end || options.threads < 1 ||
                options.threads > 1024) {
                return Fail("--threads expects a number from 1 to 1024: " + value);
            }
        } else {
            std::string error;
            std::optional<stg::ServerFault> fault = stg::ParseFaultSwitch(name, value, error);
            if (!fault) return Fail(error);
            // Command-line order is kept, and it matters: of several matching faults of one kind,
            // the first wins.
            options.faults.push_back(std::move(*fault));
        }
    }
    if (!haveRoot) return Fail("--root is required");

    // Blocked before the server starts its threads, so that only sigwait below receives them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    stg::UpdateServer server(std::move(options));
    if (!server.Start()) return 1;
    // Only after Start is the real port known when 0 was asked for, and by then the server
    // answers, so a script that finds the file can connect at once.
    if (portFile && !WritePortFile(*portFile, server.Port())) {
        engine::Log::Error("stg-update-server: cannot write the port file " + portFile->string());
        return 1;
    }
    engine::Log::Info("stg-update-server: serving on " + server.BaseUrl());

    int received = 0;
    // A signal that arrived during startup stayed pending because it is blocked, and is taken here
    // at once.
    sigwait(&signals, &received);
    server.Stop();
    if (portFile) {
        std::error_code ec;
        // The error code is ignored on purpose: a file already gone neither throws nor changes the
        // exit status.
        std::filesystem::remove(*portFile, ec);
    }
    return 0;
}
