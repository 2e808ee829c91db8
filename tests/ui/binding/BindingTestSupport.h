#pragma once
// The shared fresh-player fixture with a log capture, and what the binding tests read from it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/support/PlayerTest.h"

namespace bindingtest {

class BindingTest : public stg_test::PlayerTest {
protected:
    // The texts logged at `level`, oldest first.
    std::vector<std::string> LinesAt(engine::LogLevel level) const {
        std::vector<std::string> lines;
        for (const engine::LogRecord& record : log->Records()) {
            if (record.level == level) lines.push_back(record.text);
        }
        return lines;
    }
    std::vector<std::string> Errors() const { return LinesAt(engine::LogLevel::Error); }
    std::vector<std::string> Warnings() const { return LinesAt(engine::LogLevel::Warning); }

    engine::ScopedLogCapture log;
};

using Lines = std::vector<std::string>;

}  // namespace bindingtest
