#include "foundation/AppTick.h"

#include <chrono>
#include <utility>

namespace LumoFramework {

// Without a source it counts the system tick.
AppTick::AppTick(TickSource source)
    : m_source(source ? std::move(source) : TickSource(SystemTick)), m_lastTick(m_source()) {}

std::int32_t AppTick::Count() {
    static AppTick g_inst;
    return g_inst.Get();
}

std::int32_t AppTick::Get() {
    const std::int32_t tick = m_source();
    // Unsigned arithmetic wraps where signed would overflow.
    std::uint32_t step = static_cast<std::uint32_t>(tick) - static_cast<std::uint32_t>(m_lastTick);
    if (tick < m_lastTick) step -= 1u;  // the tick wrapped past its largest value
    m_count = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_count) + step);
    m_lastTick = tick;
    return m_count;
}

std::int32_t AppTick::SystemTick() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms.count()));
}

}  // namespace LumoFramework
