#pragma once
// Faults the update server can put into its answers, so that tests see the failures a real
// network and a real server produce: refused paths, cut-off bodies, slow answers, damaged bytes.
//
// A fault applies to the request paths its pattern names: an exact path ("/a/b.txt"), or every
// path under a prefix when the pattern ends in "*" ("/a/*"; "*" alone names every path). The
// query string is not part of the path. Several faults may apply to one request: the first
// matching delay, then the first matching status; with no status fault, the file is served with
// the first matching byte flip and the first matching truncation, at the pace of the first
// matching throttle.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stg {

struct ServerFault {
    enum class Kind { Status, Truncate, Delay, FlipBytes, Throttle };

    Kind kind = Kind::Status;
    std::string pattern;
    int status = 0;                        // Status: the code answered instead of the file
    std::optional<std::size_t> keepBytes;  // Truncate: bytes sent before the connection is
                                           // closed; none sends half. The full length is
                                           // announced either way.
    std::chrono::milliseconds delay{0};    // Delay: wait before answering
    std::vector<std::size_t> offsets;      // FlipBytes: body offsets whose bits are inverted;
                                           // none inverts the middle byte
    std::size_t bytesPerSecond = 0;        // Throttle: the body is sent at this pace, in small
                                           // pieces, so the bytes keep flowing

    static ServerFault Status(std::string pattern, int status);
    static ServerFault Truncate(std::string pattern, std::size_t keepBytes);
    static ServerFault TruncateHalf(std::string pattern);
    static ServerFault Delay(std::string pattern, std::chrono::milliseconds delay);
    static ServerFault FlipBytes(std::string pattern, std::vector<std::size_t> offsets = {});
    static ServerFault Throttle(std::string pattern, std::size_t bytesPerSecond);

    bool Matches(std::string_view path) const;
};

// Reads one fault switch of the program: `flag` is "status", "truncate", "delay", "flip" or
// "throttle", `value` is "PATTERN=CODE", "PATTERN=BYTES" or "PATTERN=half",
// "PATTERN=MILLISECONDS", "PATTERN" or "PATTERN=OFFSET,OFFSET...", "PATTERN=BYTES_PER_SECOND".
// On bad input: none, and `error` says why.
std::optional<ServerFault> ParseFaultSwitch(std::string_view flag, std::string_view value,
                                            std::string& error);

}  // namespace stg
