#pragma once
// The fixture of the panel tests: a fresh player, a log capture, and an empty bind registry
// before and after each test (the registry is process-wide, as the game's records are).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/support/PlayerTest.h"
#include "ui/panels/UIBindHelper.h"

namespace panelstest {

using Lines = std::vector<std::string>;

class PanelsTest : public stg_test::PlayerTest {
protected:
    PanelsTest() { ClearRegistry(); }
    ~PanelsTest() override { ClearRegistry(); }

    static void ClearRegistry() {
        LumoFramework::UIBindHelper::Reset();
        LumoFramework::UIBindHelper::SetInternalGameGetUIBindVoFunc({});
    }

    Lines Errors() const {
        Lines lines;
        for (const engine::LogRecord& record : log->Records()) {
            if (record.level == engine::LogLevel::Error) lines.push_back(record.text);
        }
        return lines;
    }

    engine::ScopedLogCapture log;
};

}  // namespace panelstest
