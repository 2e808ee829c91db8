#pragma once
// What test objects record of their hooks, as "<object name>.<hook>", oldest first: one trace per
// test program, cleared by each test.

#include <string>
#include <vector>

namespace stg_test {

inline std::vector<std::string>& Trace() {
    static std::vector<std::string> trace;
    return trace;
}

// Returns the trace so far and starts a new one.
inline std::vector<std::string> TakeTrace() {
    std::vector<std::string> taken;
    taken.swap(Trace());
    return taken;
}

}  // namespace stg_test
