/*
 * Runs logging calls one at a time against a captured log and compares the line each leaves
 * behind: its level, text and context. The tests build tables of closures, and a shared fixture
 * method clears the capture, runs one closure and reads the records back. Between them the tables
 * cover how single values become text, how placeholders are filled or left alone, and how passing
 * a scene object puts its name in the context.
 */
#include "foundation/Logger.h"

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "tests/foundation/FoundationTestSupport.h"

namespace {

using namespace LumoFramework;
using engine::LogLevel;

enum class ESide { Left = 0, Right = 1 };
enum class EPlain { One = 1 };

}  // namespace

// The specialization has to stand in an enclosing namespace of the primary template, so the
// anonymous namespace is closed around it. It gives ESide its names; EPlain has none and is
// therefore logged as its number, "1".
template <>
struct LumoFramework::EnumNames<ESide> {
    static constexpr EnumEntry<ESide> Items[] = {{ESide::Left, "Left"}, {ESide::Right, "Right"}};
};

namespace {

// The call is held as a closure so that it runs after the capture was cleared, not while the table
// is built.
struct Case {
    const char* what;
    std::function<void()> log;
    LogLevel level;
    std::string text;
};

class LoggerTest : public foundationtest::PlayerTest {
protected:
    // Each case writes exactly one line, with this context.
    void ExpectLines(std::span<const Case> cases, const std::string& context) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            capture->Clear();
            c.log();
            const std::vector<engine::LogRecord> records = capture->Records();
            // Stops here when the count is wrong, since the lines below index records[0].
            ASSERT_EQ(records.size(), 1u);
            EXPECT_EQ(records[0].level, c.level);
            EXPECT_EQ(records[0].text, c.text);
            EXPECT_EQ(records[0].context, context);
        }
    }
};

TEST_F(LoggerTest, EachFormWritesItsLevelAndText) {
    // A typed null pointer: the call still compiles as logging text, and the line reads "Null".
    const char* const nullText = nullptr;
    // Worked rows: in "{{{0}}}" the doubled braces give one brace each and {0} gives 5, so the
    // text is "{5}". Width 4 pads "ab" with two spaces on the left, -4 on the right. A malformed
    // format is written unchanged, with none of its placeholders filled: "a}b {0}" keeps its {0}.
    const Case cases[] = {
        {"message", [] { Logger::Log("plain"); }, LogLevel::Info, "plain"},
        {"number message", [] { Logger::Log(42); }, LogLevel::Info, "42"},
        {"bool message", [] { Logger::LogWarning(true); }, LogLevel::Warning, "True"},
        {"double message", [] { Logger::LogError(0.1); }, LogLevel::Error, "0.1"},
        {"null text", [nullText] { Logger::Log(nullText); }, LogLevel::Info, "Null"},
        {"named enum", [] { Logger::Log(ESide::Right); }, LogLevel::Info, "Right"},
        {"enum without names", [] { Logger::Log(EPlain::One); }, LogLevel::Info, "1"},
        {"value with ToString", [] { Logger::Log(engine::Color(1, 0, 0, 1)); }, LogLevel::Info,
         engine::Color(1, 0, 0, 1).ToString()},
        {"format", [] { Logger::Log("{0} + {1} = {2}", 1, 2.5, "3.5"); }, LogLevel::Info,
         "1 + 2.5 = 3.5"},
        {"warning format", [] { Logger::LogWarning("面板[{0}]", "Main"); }, LogLevel::Warning,
         "面板[Main]"},
        {"error format, argument twice", [] { Logger::LogError("{0}{0}", 'x'); }, LogLevel::Error,
         "xx"},
        {"escaped braces", [] { Logger::LogError("{{{0}}}", 5); }, LogLevel::Error, "{5}"},
        {"alignment", [] { Logger::Log("[{0,4}][{0,-4}]", "ab"); }, LogLevel::Info, "[  ab][ab  ]"},
        {"alignment counts characters", [] { Logger::Log("[{0,3}]", "面板"); }, LogLevel::Info,
         "[ 面板]"},
        {"format string is skipped", [] { Logger::Log("{0:F2}", 1.5); }, LogLevel::Info, "1.5"},
        {"no arguments: braces kept", [] { Logger::LogError("找不到 {name} 的 {0}"); },
         LogLevel::Error, "找不到 {name} 的 {0}"},
        {"malformed: unclosed", [] { Logger::LogError("{0", 1); }, LogLevel::Error, "{0"},
        {"malformed: lone closing brace", [] { Logger::LogWarning("a}b {0}", 1); },
         LogLevel::Warning, "a}b {0}"},
        {"malformed: index past the arguments", [] { Logger::LogError("{1}", 1); }, LogLevel::Error,
         "{1}"},
        {"malformed: not an index", [] { Logger::LogError("{x}", 1); }, LogLevel::Error, "{x}"},
        {"object and message", [] { Logger::LogError(7, "only this"); }, LogLevel::Error,
         "only this"},
    };
    // These forms take no object to link to, so the context is empty.
    ExpectLines(cases, "");
}

TEST_F(LoggerTest, ContextFormsLinkTheLineToTheObject) {
    engine::SceneObject* panel = engine::SceneObject::Create("Panel");
    // An object passed as an argument is written by its name, so "{0}!" becomes "Panel!". With no
    // arguments the same format keeps its braces.
    const Case cases[] = {
        {"error", [panel] { Logger::LogErrorContext(panel, "坏了"); }, LogLevel::Error, "坏了"},
        {"warning", [panel] { Logger::LogWarningContext(panel, 3); }, LogLevel::Warning, "3"},
        {"error format", [panel] { Logger::LogErrorContextFormat(panel, "{0}!", panel); },
         LogLevel::Error, "Panel!"},
        {"error format without arguments",
         [panel] { Logger::LogErrorContextFormat(panel, "{0}!"); }, LogLevel::Error, "{0}!"},
    };
    ExpectLines(cases, "Panel");
}

}  // namespace
