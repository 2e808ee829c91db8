#pragma once
// Internal: the clocks that waits count in.

#include <cstdint>

namespace engine::detail {

enum class TimeBase : std::uint8_t { Scaled, Unscaled, Realtime };

// Now in `base`: scaled or unscaled time at the start of this frame, or real time now.
double Now(TimeBase base);

// A time that sums of frame durations reach within this much counts as reached.
constexpr double kTimeEpsilon = 1e-9;

inline bool Reached(double now, double deadline) {
    return now + kTimeEpsilon >= deadline;
}

}  // namespace engine::detail
