#pragma once
// Clocks for the frame loop: where Player reads the time of each frame.
//
// Tests and tools use a VirtualClock and advance it exactly (Player::StepFrames and
// Player::AdvanceSeconds do that for them); the launcher uses a RealClock.

#include <chrono>

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary start; never goes back.
    virtual double Now() const = 0;
};

// Time that moves only when told to.
class VirtualClock final : public Clock {
public:
    double Now() const override { return m_now; }
    // Moves the time forward; a negative or non-finite amount is ignored.
    void Advance(double seconds);
    // Moves the time forward to `seconds`; an earlier or non-finite time is ignored.
    void AdvanceTo(double seconds);

private:
    double m_now = 0.0;
};

// The machine's monotonic clock.
class RealClock final : public Clock {
public:
    RealClock() : m_start(std::chrono::steady_clock::now()) {}
    double Now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }

private:
    std::chrono::steady_clock::time_point m_start;
};

}  // namespace engine
