#pragma once
// Checks on captured log lines.

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace stg_test {

// True when `expected` occur in `lines` in this order (other lines may come between).
inline bool InOrder(const std::vector<std::string>& lines,
                    const std::vector<std::string>& expected) {
    auto at = lines.begin();
    for (const std::string& line : expected) {
        at = std::find(at, lines.end(), line);
        if (at == lines.end()) return false;
        ++at;
    }
    return true;
}

inline std::size_t CountOf(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

}  // namespace stg_test
