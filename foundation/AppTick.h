#pragma once
// A millisecond counter that keeps counting across the wrap of the system's 32-bit millisecond
// tick. Main thread only.
//
// Each Get() adds the milliseconds since the previous reading to the count. The step over the
// wrap of the tick (from its largest value to its smallest) is counted one millisecond short.
//
//     const int32_t start = LumoFramework::AppTick::Count();
//     ...
//     const int32_t elapsedMs = LumoFramework::AppTick::Count() - start;

#include <cstdint>
#include <functional>

namespace LumoFramework {

class AppTick {
public:
    using TickSource = std::function<std::int32_t()>;

    // Counts from 0, starting at the source's current reading; an empty source is the system's.
    explicit AppTick(TickSource source = SystemTick);

    // Milliseconds counted since AppTick::Count() was first called.
    static std::int32_t Count();
    // Reads the tick, adds the step since the last reading (wrapping) and yields the count.
    std::int32_t Get();

    // The system's millisecond tick: the monotonic clock in milliseconds, cut to 32 bits.
    static std::int32_t SystemTick();

private:
    TickSource m_source;
    std::int32_t m_lastTick;
    std::int32_t m_count = 0;
};

}  // namespace LumoFramework
