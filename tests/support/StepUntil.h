#pragma once
// Steps a player frame by frame until a condition holds.

#include <functional>

namespace engine {
class Player;
}

namespace stg_test {

// Waits for events (transfers on other threads), not for time: false only when the condition
// still fails after 60 s of real time, which turns a hang into a failure.
bool StepUntil(engine::Player& player, const std::function<bool()>& done);

}  // namespace stg_test
