/*
 * Checks how a version record is read from JSON and which decisions are drawn from it. Parse gives
 * either a whole record or nothing with one logged error, and fields the body lacks stay without a
 * value. The two decision functions take such a record together with the application's version:
 * one picks the kind of update, the other the resource version. Their tests fill the record by
 * hand, so they do not depend on the parser.
 */
#include "launcher/VersionInfo.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/Log.h"

namespace {

using Text = std::optional<std::string>;

TEST(VersionInfoTest, BodiesThatAreNoRecordFailWithOneErrorLine) {
    // Four kinds of failure: a top level that is not an object, text that is not valid JSON, text
    // left over after the object, and a known key whose value is not a string. One bad field is
    // enough to reject the whole record.
    const char* const bodies[] = {
        "null",
        "",
        "   ",
        "[]",
        "[{\"minAndVer\": \"1.0\"}]",
        "not json",
        "\"1.0\"",
        "42",
        "{",
        "{\"minAndVer\": \"1.0\"",
        "{\"minAndVer\": \"1.0\"} trailing",
        "{\"minAndVer\": 1}",
        "{\"latestAndVer\": 1.5}",
        "{\"andNew\": true}",
        "{\"andResVer\": {}}",
        "{\"extra\": [\"a\"]}",
        "{'minAndVer': '1.0'}",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        // A new capture for each body, so the comparison below sees the lines of this parse alone.
        engine::ScopedLogCapture log;
        EXPECT_EQ(VersionInfo::Parse(body), std::nullopt);
        // Compares the complete log, so a second line of any level would fail too; the next check
        // adds the level.
        EXPECT_EQ(log->Texts(), std::vector<std::string>{"Parse VersionInfo failure."});
        EXPECT_TRUE(log->Has(engine::LogLevel::Error, "Parse VersionInfo failure."));
    }
}

TEST(VersionInfoTest, ReadsEveryFieldByItsKey) {
    const std::string body = R"({
        "minAndVer": "1.0.0", "latestAndVer": "1.2.0", "apkUrl": "https://apk.test/app.apk",
        "miniOSVer": "1.0.1", "latestiOSVer": "1.2.1", "updateUrl": "https://patch.test",
        "andResVer": "57", "iOSResVer": "58", "andNew": "1.2.0_60", "iOSNew": "1.2.1_61",
        "maintainTs": "1700000000", "maintainMins": "30", "openServerTs": "1700003600",
        "extra": "{\"notice\":\"新版本\"}"
    })";
    engine::ScopedLogCapture log;
    const std::optional<VersionInfo> info = VersionInfo::Parse(body);
    // Must be fatal, since the lines below dereference the result.
    ASSERT_TRUE(info);
    EXPECT_EQ(info->minAndVer, "1.0.0");
    EXPECT_EQ(info->latestAndVer, "1.2.0");
    EXPECT_EQ(info->apkUrl, "https://apk.test/app.apk");
    EXPECT_EQ(info->miniOSVer, "1.0.1");
    EXPECT_EQ(info->latestiOSVer, "1.2.1");
    EXPECT_EQ(info->updateUrl, "https://patch.test");
    EXPECT_EQ(info->andResVer, "57");
    EXPECT_EQ(info->iOSResVer, "58");
    EXPECT_EQ(info->andNew, "1.2.0_60");
    EXPECT_EQ(info->iOSNew, "1.2.1_61");
    EXPECT_EQ(info->maintainTs, "1700000000");
    EXPECT_EQ(info->maintainMins, "30");
    EXPECT_EQ(info->openServerTs, "1700003600");
    // The value is itself JSON, but it is kept as plain text: one level of escaping is undone and
    // nothing inside is parsed.
    EXPECT_EQ(info->extra, "{\"notice\":\"新版本\"}");
    EXPECT_TRUE(log->Texts().empty());
}

TEST(VersionInfoTest, MissingAndNullKeysStayEmptyAndOtherKeysAreIgnored) {
    struct Case {
        const char* body;
        Text minAndVer;
        Text andResVer;
    };
    // Type checks apply to known keys alone: the number under "other" and the array under "list"
    // are skipped, while a number under minAndVer makes the parse fail.
    const Case cases[] = {
        {"{}", std::nullopt, std::nullopt},
        {" \n{ }\n ", std::nullopt, std::nullopt},
        {R"({"minAndVer": "1.0"})", "1.0", std::nullopt},
        {R"({"minAndVer": null, "andResVer": "57"})", std::nullopt, "57"},
        {R"({"minAndVer": ""})", "", std::nullopt},  // present, though empty
        {R"({"other": 5, "list": [1, {}], "andResVer": "57"})", std::nullopt, "57"},
        {R"({"MinAndVer": "1.0"})", std::nullopt, std::nullopt},  // keys are case-sensitive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        engine::ScopedLogCapture log;
        const std::optional<VersionInfo> info = VersionInfo::Parse(c.body);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->minAndVer, c.minAndVer);
        EXPECT_EQ(info->andResVer, c.andResVer);
        // None of the bodies has this key, so it must be without a value in each case.
        EXPECT_EQ(info->latestAndVer, std::nullopt);
        EXPECT_TRUE(log->Texts().empty());
    }
}

TEST(VersionInfoTest, CheckAppNeedsUpdateForcesBelowTheMinimumAndOffersBelowTheLatest) {
    // The minimum is checked before the latest version: 1.0.0 lies below both 1.1.0 and 1.2.0 and
    // gets Forced, not Optional.
    struct Case {
        Text app;
        Text minAndVer;
        Text latestAndVer;
        std::int32_t type;
    };
    // A version that is missing or cannot be read counts against the application: as the minimum
    // it leads to Forced, as the latest to Optional. Parts are compared as numbers, so 1.0.10 is
    // newer than 1.0.9, though plain text order would say the opposite.
    const Case cases[] = {
        {"1.0.0", "1.1.0", "1.2.0", AppUpdateTypes::Forced},
        {"1.1.0", "1.1.0", "1.2.0", AppUpdateTypes::Optional},
        {"1.2.0", "1.1.0", "1.2.0", AppUpdateTypes::None},
        {"1.3.0", "1.1.0", "1.2.0", AppUpdateTypes::None},
        {"1.0.0", std::nullopt, "1.0.0", AppUpdateTypes::Forced},  // a missing minimum is smaller
        {"1.0.0", "bad", "1.0.0", AppUpdateTypes::Forced},
        {"1.0", "1.0", "1.0.0", AppUpdateTypes::Optional},  // 1.0 ranks below 1.0.0
        {"1.0.10", "1.0.0", "1.0.9", AppUpdateTypes::None},
        {"1.2.0", "1.1.0", std::nullopt, AppUpdateTypes::Optional},
        {"1.2.0", "1.1.0", "", AppUpdateTypes::Optional},
        {"bad", "1.0", "1.0", AppUpdateTypes::Forced},
        {std::nullopt, "1.0", "1.0", AppUpdateTypes::Forced},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.app.value_or("<none>") + " min " + c.minAndVer.value_or("<none>") +
                     " latest " + c.latestAndVer.value_or("<none>"));
        VersionInfo info;
        info.minAndVer = c.minAndVer;
        info.latestAndVer = c.latestAndVer;
        EXPECT_EQ(CheckAppNeedsUpdate(c.app, info), c.type);
    }
}

TEST(VersionInfoTest, TheResourceVersionComesFromAndNewOnlyForThisVeryApplicationVersion) {
    // andNew joins an application version and a resource version with "_". The part before the
    // first "_" must equal the application's version in full; otherwise andResVer is the answer,
    // even when it has no value itself.
    struct Case {
        Text andNew;
        Text andResVer;
        const char* app;
        Text resourceVersion;
    };
    // For 1.2.0_57 the application 1.2.0 gets 57, while 1.2.1 and 1.2 both fall back to 50. A
    // match with nothing behind the "_" still counts and gives an empty text, not the fallback.
    const Case cases[] = {
        {"1.2.0_57", "50", "1.2.0", "57"},
        {"1.2.0_57", "50", "1.2.1", "50"},
        {"1.2.0", "50", "1.2.0", "1.2.0"},   // no "_": all of it
        {"1.2.10_60", "50", "1.2.1", "50"},  // 1.2.1 is a prefix of 1.2.10, not the version
        {"1.2.1_60", "50", "1.2.10", "50"},
        {"1.2.0_57", "50", "1.2", "50"},
        {"1.2.0_57_2", "50", "1.2.0", "57_2"},  // after the first "_"
        {"1.2.0_", "50", "1.2.0", ""},
        {"", "50", "1.2.0", "50"},
        {std::nullopt, "50", "1.2.0", "50"},
        {"1.2.0_57", std::nullopt, "1.2.1", std::nullopt},
        {std::nullopt, std::nullopt, "1.2.0", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.andNew.value_or("<none>") + " for " + c.app);
        VersionInfo info;
        info.andNew = c.andNew;
        info.andResVer = c.andResVer;
        EXPECT_EQ(SelectResourceVersion(c.app, info), c.resourceVersion);
    }
}

}  // namespace
