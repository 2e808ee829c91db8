#pragma once
// Shared fixtures of the async tests: a fresh player per test, and a component that writes the
// frame phases it sees into a shared trace, so that tests can tell where a coroutine resumed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Player.h"

namespace asynctest {

class AsyncTest : public ::testing::Test {
protected:
    engine::Player player;
};

// Writes "Update" and "LateUpdate" into `trace` each frame.
class PhaseMarker : public engine::Component {
public:
    void Update() override {
        if (trace != nullptr) trace->push_back("Update");
    }
    void LateUpdate() override {
        if (trace != nullptr) trace->push_back("LateUpdate");
    }
    std::vector<std::string>* trace = nullptr;
};

}  // namespace asynctest
