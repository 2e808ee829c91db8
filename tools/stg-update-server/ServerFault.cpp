/*
 * Turns a command-line switch and its value into a ServerFault, and tells whether a fault applies
 * to a given path. ParseFaultSwitch splits the value into a path pattern and an argument, checks
 * both, and builds the fault through the factory for its kind. The factories only fill in fields,
 * so the ranges are enforced in the parser and a direct caller must keep to them.
 */
#include "tools/stg-update-server/ServerFault.h"

#include <charconv>

namespace stg {

ServerFault ServerFault::Status(std::string pattern, int status) {
    ServerFault f;
    f.kind = Kind::Status;
    f.pattern = std::move(pattern);
    f.status = status;
    return f;
}

ServerFault ServerFault::Truncate(std::string pattern, std::size_t keepBytes) {
    ServerFault f;
    f.kind = Kind::Truncate;
    f.pattern = std::move(pattern);
    f.keepBytes = keepBytes;
    return f;
}

// Shares its kind with Truncate but leaves keepBytes at its default, since no count is given.
ServerFault ServerFault::TruncateHalf(std::string pattern) {
    ServerFault f;
    f.kind = Kind::Truncate;
    f.pattern = std::move(pattern);
    return f;
}

ServerFault ServerFault::Delay(std::string pattern, std::chrono::milliseconds delay) {
    ServerFault f;
    f.kind = Kind::Delay;
    f.pattern = std::move(pattern);
    f.delay = delay;
    return f;
}

ServerFault ServerFault::FlipBytes(std::string pattern, std::vector<std::size_t> offsets) {
    ServerFault f;
    f.kind = Kind::FlipBytes;
    f.pattern = std::move(pattern);
    f.offsets = std::move(offsets);
    return f;
}

ServerFault ServerFault::Throttle(std::string pattern, std::size_t bytesPerSecond) {
    ServerFault f;
    f.kind = Kind::Throttle;
    f.pattern = std::move(pattern);
    f.bytesPerSecond = bytesPerSecond;
    return f;
}

bool ServerFault::Matches(std::string_view path) const {
    std::string_view p = pattern;
    if (!p.empty() && p.back() == '*') {
        p.remove_suffix(1);
        return path.starts_with(p);
    }
    return path == p;
}

namespace {

// The whole text must be one number in range: "12x" stops before the end, an overflow sets ec, and
// a leading space or "+" is refused.
template <class T>
std::optional<T> ParseNumber(std::string_view text) {
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

bool ValidPattern(std::string_view pattern) {
    return pattern == "*" || (!pattern.empty() && pattern.front() == '/');
}

}  // namespace

std::optional<ServerFault> ParseFaultSwitch(std::string_view flag, std::string_view value,
                                            std::string& error) {
    // Splitting at the last "=" lets the path hold one itself: "/a?x=1=404" gives the pattern
    // "/a?x=1" and the argument "404".
    const std::size_t eq = value.rfind('=');
    const std::string_view pattern = eq == std::string_view::npos ? value : value.substr(0, eq);
    // "/a" has no argument while "/a=" has an empty one, which no switch accepts.
    const std::optional<std::string_view> argument =
        eq == std::string_view::npos ? std::nullopt
                                     : std::optional<std::string_view>(value.substr(eq + 1));
    if (!ValidPattern(pattern)) {
        error = "--" + std::string(flag) +
                ": the path must begin with \"/\" or be \"*\": " + std::string(value);
        return std::nullopt;
    }
    auto bad = [&](std::string_view expected) {
        error = "--" + std::string(flag) + " expects " + std::string(expected) + ": " +
                std::string(value);
        return std::nullopt;
    };

    if (flag == "flip") {
        if (!argument) return ServerFault::FlipBytes(std::string(pattern));
        std::vector<std::size_t> offsets;
        std::string_view rest = *argument;
        // For "3,10" the first pass reads "3" and leaves "10"; the second finds no comma, reads
        // the rest and stops. An empty item, as in "3," or "3,,10", fails to parse and refuses the
        // whole switch.
        for (;;) {
            const std::size_t comma = rest.find(',');
            auto offset = ParseNumber<std::size_t>(rest.substr(0, comma));
            if (!offset) return bad("PATH or PATH=OFFSET[,OFFSET...]");
            offsets.push_back(*offset);
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
        return ServerFault::FlipBytes(std::string(pattern), std::move(offsets));
    }
    if (flag == "status") {
        auto code = argument ? ParseNumber<int>(*argument) : std::nullopt;
        if (!code || *code < 100 || *code > 599)
            return bad("PATH=CODE with a code from 100 to 599");
        return ServerFault::Status(std::string(pattern), *code);
    }
    if (flag == "truncate") {
        // A missing argument compares unequal to "half" and falls through to the error below.
        if (argument == "half") return ServerFault::TruncateHalf(std::string(pattern));
        auto bytes = argument ? ParseNumber<std::size_t>(*argument) : std::nullopt;
        if (!bytes) return bad("PATH=BYTES or PATH=half");
        return ServerFault::Truncate(std::string(pattern), *bytes);
    }
    if (flag == "delay") {
        auto ms = argument ? ParseNumber<long long>(*argument) : std::nullopt;
        if (!ms || *ms < 0) return bad("PATH=MILLISECONDS");
        return ServerFault::Delay(std::string(pattern), std::chrono::milliseconds(*ms));
    }
    if (flag == "throttle") {
        auto rate = argument ? ParseNumber<std::size_t>(*argument) : std::nullopt;
        // Zero is refused here, whereas truncate and delay accept it.
        if (!rate || *rate == 0) return bad("PATH=BYTES_PER_SECOND with a rate above 0");
        return ServerFault::Throttle(std::string(pattern), *rate);
    }
    error = "unknown fault switch --" + std::string(flag);
    return std::nullopt;
}

}  // namespace stg
