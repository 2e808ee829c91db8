#pragma once
// The shared fresh player per test (tests/support/PlayerTest.h), with the singleton registry as at
// start-up (closed), and a log capture; and a trace for the hooks of test objects.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "foundation/Singleton.h"
#include "tests/support/PlayerTest.h"
#include "tests/support/Trace.h"

namespace foundationtest {

// What test objects record of their hooks; each test clears it.
using stg_test::Trace;

// The registry is the foundation's own, outside the player: it is closed before the test's player
// is made and again while the player still runs.
struct ClosedSingletons {
    ClosedSingletons() { LumoFramework::SingletonMgr::ResetForTests(); }
};

class PlayerTest : private ClosedSingletons, public stg_test::PlayerTest {
protected:
    // Disposes what the test left registered while its player still runs.
    void TearDown() override { LumoFramework::SingletonMgr::ResetForTests(); }

    engine::ScopedLogCapture capture;
};

}  // namespace foundationtest
