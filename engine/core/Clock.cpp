/*
 * Steps a virtual clock forward; a NaN, infinite or backward argument leaves its time as it was.
 */
#include "engine/core/Clock.h"

#include <cmath>

namespace engine {

void VirtualClock::Advance(double seconds) {
    if (std::isfinite(seconds) && seconds > 0.0) m_now += seconds;
}

void VirtualClock::AdvanceTo(double seconds) {
    if (std::isfinite(seconds) && seconds > m_now) m_now = seconds;
}

}  // namespace engine
