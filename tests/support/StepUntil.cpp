/*
 * Steps frames until a condition holds or a steady-clock deadline passes; the condition is tested
 * first, so one already true costs no frame.
 */
#include "tests/support/StepUntil.h"

#include <chrono>
#include <thread>

#include "engine/core/Player.h"

namespace stg_test {

bool StepUntil(engine::Player& player, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        player.StepFrames(1);
        // Gives other threads a chance to run between frames.
        std::this_thread::yield();
    }
    return true;
}

}  // namespace stg_test
