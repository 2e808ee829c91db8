/*
 * Checks how launcher settings are read from JSON text: which values stand when a key is left out,
 * which are taken over, and which texts are refused. Parse and Load give back an optional and put
 * the reason into an error string, so the refusal cases compare both the empty result and the
 * wording. A second test ties the default manifest public key to the sample's private key file,
 * which the launcher tests sign with.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/assets/Files.h"
#include "engine/assets/Signature.h"
#include "launcher/LauncherDefaults.h"
#include "launcher/LauncherSettings.h"

namespace {

namespace fs = std::filesystem;

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

TEST(LauncherSettingsFile, DefaultsAreSoundAndEveryRuleIsChecked) {
    // Validate returns nullopt when it finds nothing to object to.
    EXPECT_EQ(LauncherSettings().Validate(), std::nullopt);
    std::string error;
    const auto empty = LauncherSettings::Parse("{}", error);
    ASSERT_TRUE(empty.has_value()) << error;
    EXPECT_EQ(empty->keySeed, LauncherDefaults::KeySeed);
    EXPECT_EQ(empty->designWidth, 1920);

    // Only some keys are given. manifestKey and maxVersionFileBytes are left out on purpose, to
    // show that they keep their defaults beside the values that were read.
    const auto given = LauncherSettings::Parse(
        R"({"releaseVersionUrl": "http://127.0.0.1:8080/version.txt", "sdkArea": "Overseas",
            "designWidth": 1280, "designHeight": 720, "maxManifestBytes": 1048576,
            "downloadStallSeconds": 5, "downloadLowSpeedBytesPerSecond": 100})",
        error);
    ASSERT_TRUE(given.has_value()) << error;
    EXPECT_EQ(given->releaseVersionUrl, "http://127.0.0.1:8080/version.txt");
    EXPECT_EQ(given->sdkArea, "Overseas");
    EXPECT_EQ(given->designHeight, 720);
    EXPECT_EQ(given->manifestKey, LauncherDefaults::ManifestKey);
    EXPECT_EQ(given->maxManifestBytes, 1048576);
    EXPECT_EQ(given->maxVersionFileBytes, LauncherDefaults::MaxVersionFileBytes);
    EXPECT_EQ(given->downloadStallSeconds, 5);
    EXPECT_EQ(given->downloadLowSpeedBytesPerSecond, 100);

    struct Case {
        const char* text;
        std::string errorPart;
    };
    const Case cases[] = {
        {"[]", "one JSON object"},
        {"{", "one JSON object"},
        {R"({"keyseed": "x"})", "unknown key \"keyseed\""},
        {R"({"keySeed": 5})", "must be a string"},
        {R"({"keySeed": "secret-seed-too-short"})", "24 printable ASCII"},
        {R"({"ivSeed": "secret-iv-9"})", "8 printable ASCII"},
        {R"({"manifestKey": "mf\u0001"})", "3 printable ASCII"},
        {R"({"manifestPublicKey": "abcd"})", "64 hexadecimal"},
        {R"({"debugVersionUrl": "file:///etc/passwd"})", "http or https"},
        {R"({"sdkArea": "Moon"})", "Global, Mainland, Overseas"},
        {R"({"sdkPlatform": "android"})", "one of Common"},
        {R"({"designWidth": 0})", "whole number"},
        {R"({"designHeight": 10.5})", "whole number"},
        {R"({"maxManifestBytes": 0})", "whole number from 1 to 1073741824"},
        {R"({"maxSignatureBytes": 1073741825})", "whole number from 1 to 1073741824"},
        {R"({"downloadStallSeconds": 86401})", "whole number from 1 to 86400"},
        {R"({"downloadLowSpeedBytesPerSecond": "fast"})", "whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string why;
        EXPECT_FALSE(LauncherSettings::Parse(c.text, why).has_value());
        EXPECT_TRUE(Contains(why, c.errorPart)) << why;
        // A secret never shows in an error text.
        EXPECT_FALSE(Contains(why, "secret")) << why;
    }
    EXPECT_FALSE(LauncherSettings::Load("/nonexistent/settings.json", error).has_value());
    EXPECT_TRUE(Contains(error, "/nonexistent/settings.json")) << error;
}

TEST(SampleSigningKey, ItsPublicHalfIsTheSettingsDefault) {
    const auto pem =
        engine::ReadFileBytes(fs::path(STG_SOURCE_DIR) / "sample/keys/manifest-signing.pem");
    ASSERT_TRUE(pem.has_value());
    std::string error;
    // The two must change together. The fixture signs with this private key while its launcher
    // runs on the default public key.
    EXPECT_EQ(engine::PublicKeyOfPrivate(*pem, error), LauncherDefaults::ManifestPublicKey)
        << error;
}

}  // namespace
