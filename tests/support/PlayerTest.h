#pragma once
// The shared fixture of the test programs: a fresh Player per test, and an empty trace.
//
// A fresh Player is a fresh world: its scenes and time, and the application values, the screen
// and the preference store it owns (engine/core/detail/Environment.h), so a test starts from the
// defaults without resetting anything. Fixtures of a library that need more derive from it.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Player.h"
#include "tests/support/Trace.h"

namespace stg_test {

class PlayerTest : public ::testing::Test {
protected:
    PlayerTest() { TakeTrace(); }

    // Ends the player and starts a new one, as a new run of the program would: nothing of the old
    // one is kept, and what its preference store did not save is lost.
    void RestartPlayer() {
        std::destroy_at(&player);
        std::construct_at(&player);
    }

    engine::Player player;
};

}  // namespace stg_test
