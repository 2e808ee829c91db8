#pragma once
// Shared fixtures for the engine core tests: the shared fresh player per test and a component that
// records every hook it receives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Player.h"
#include "engine/core/SceneObject.h"
#include "tests/support/PlayerTest.h"
#include "tests/support/Trace.h"

namespace coretest {

// Hooks received by Tracers.
using stg_test::TakeTrace;
using stg_test::Trace;

class Tracer : public engine::Component {
public:
    void Awake() override { Record("Awake"); }
    void OnEnable() override { Record("OnEnable"); }
    void Start() override { Record("Start"); }
    void Update() override { Record("Update"); }
    void LateUpdate() override { Record("LateUpdate"); }
    void FixedUpdate() override { Record("FixedUpdate"); }
    void OnDisable() override { Record("OnDisable"); }
    void OnDestroy() override { Record("OnDestroy"); }
    void OnApplicationQuit() override { Record("OnApplicationQuit"); }

private:
    void Record(const char* hook) { Trace().push_back(name() + "." + hook); }
};

// Counts its updates; has no other hooks.
class Counter : public engine::Component {
public:
    void Update() override { ++updates; }
    int updates = 0;
};

// A fresh player per test (tests/support/PlayerTest.h).
using PlayerTest = stg_test::PlayerTest;

}  // namespace coretest
