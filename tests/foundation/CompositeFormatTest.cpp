/*
 * Runs CompositeFormat over a table of broken format strings and then over one good string, with
 * the same two arguments. A broken string has to give a result that is not ok and whose error
 * names the fault and its zero-based position.
 */
#include "foundation/CompositeFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using LumoFramework::CompositeFormat;

// The filling itself is covered through the logger's format forms; here, what a malformed
// format reports (two arguments are given).
struct MalformedCase {
    const char* format;
    const char* error;
};

TEST(CompositeFormat, AMalformedFormatSaysWhatAndWhere) {
    const MalformedCase cases[] = {
        {"{0}/{2}", "the placeholder at 4 names argument 2 of 2"},
        {"a}b", "a closing brace without an opening one at 1"},
        {"{x}", "a placeholder without a number at 0"},
        {"{}", "a placeholder without a number at 0"},
        {"ab {1", "a placeholder that is not closed at 3"},
        {"{0 1}", "a placeholder that is not closed at 0"},
        {"{0,}", "an alignment without a usable width at 3"},
        {"{0,99999999999}", "an alignment without a usable width at 3"},
        {"{0:F{1}}", "an opening brace in a format string at 4"},
        {"{99999999999}", "a placeholder number too large at 0"},
    };
    // With two arguments, index 2 is the first one out of range, so "{0}/{2}" fails at position 4,
    // where its second brace stands.
    const std::string args[] = {"3", "10"};
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.format);
        const auto result = CompositeFormat(c.format, args);
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.error, c.error);
        // No partial text is handed out: "{0}/{2}" does not leave "3/" behind.
        EXPECT_EQ(result.text, "");
    }
    const auto filled = CompositeFormat("{0}/{1}", args);
    EXPECT_TRUE(filled.ok());
    EXPECT_EQ(filled.text, "3/10");
}

}  // namespace
