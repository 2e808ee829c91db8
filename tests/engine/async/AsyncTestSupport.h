#pragma once
// Shared fixtures of the async tests: a fresh player per test, and a component that writes the
// frame phases it sees into the shared trace (tests/support/Trace.h), so that tests can tell where
// a coroutine resumed.

#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/core/Player.h"
#include "tests/support/PlayerTest.h"
#include "tests/support/Trace.h"

namespace asynctest {

// The shared fresh player per test (tests/support/PlayerTest.h).
using AsyncTest = stg_test::PlayerTest;

// Writes "Update" and "LateUpdate" into the test program's trace each frame.
class PhaseMarker : public engine::Component {
public:
    void Update() override { stg_test::Trace().push_back("Update"); }
    void LateUpdate() override { stg_test::Trace().push_back("LateUpdate"); }
};

}  // namespace asynctest
