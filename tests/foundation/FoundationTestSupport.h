#pragma once
// A fresh engine player per test, with the application settings and the singleton registry as
// at start-up (closed), and a log capture; and a trace for the hooks of test objects.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "foundation/Singleton.h"
#include "tests/support/Trace.h"

namespace foundationtest {

// What test objects record of their hooks; each test clears it.
using stg_test::Trace;

struct FreshProcessState {
    FreshProcessState() {
        engine::Application::ResetForTests();
        LumoFramework::SingletonMgr::ResetForTests();
    }
};

class PlayerTest : public ::testing::Test {
protected:
    // Disposes what the test left registered while its player still runs.
    void TearDown() override { LumoFramework::SingletonMgr::ResetForTests(); }

private:
    FreshProcessState m_fresh;

protected:
    engine::Player player;
    engine::ScopedLogCapture capture;
};

}  // namespace foundationtest
