#pragma once
// The client's settings: one JSON file (`settings.json` beside the launcher, or a file named by a
// flag) read by the launcher and by the package builder, so that both sides use the same keys.
//
//     {
//       "debugVersionUrl": "https://debug-update.example.com/fennix/version.txt",
//       "releaseVersionUrl": "https://cdn-update.example.com/version.txt",
//       "keySeed": "24 printable ASCII chars",  "ivSeed": "8 chars",  "manifestKey": "3ch",
//       "manifestPublicKey": "64 hexadecimal digits",
//       "sdkArea": "Mainland",  "sdkPlatform": "Common",
//       "designWidth": 1920,  "designHeight": 1080
//     }
//
// Every key may be left out and then keeps its default. The defaults are the test values the
// package builder uses for the sample (the key pair under sample/keys/); they protect nothing, and
// a real build writes its own file. The key seed, the IV seed and the manifest key are secrets:
// no error text and no log line of this reader shows them.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct SettingsDefaults {
    SettingsDefaults() = delete;

    // Version-file base addresses of a debug and of a release build (placeholders).
    static constexpr std::string_view DebugVersionUrl =
        "https://debug-update.example.com/fennix/version.txt";
    static constexpr std::string_view ReleaseVersionUrl =
        "https://cdn-update.example.com/version.txt";
    // The seeds of the hot-update modules' AES key (24 characters) and IV (8 characters).
    static constexpr std::string_view KeySeed = "stg-sample-test-key-seed";
    static constexpr std::string_view IvSeed = "stg-iv-8";
    // The repeating XOR key of package manifests (3 characters).
    static constexpr std::string_view ManifestKey = "mfk";
    // The public half of sample/keys/manifest-signing.pem, a test-only key.
    static constexpr std::string_view ManifestPublicKey =
        "5f33bb38beeff08a90b2c06e6e1e5d450028949648ca92b3aba1dc9962e8a777";
    // Names of the SDK bridge's area and platform values.
    static constexpr std::string_view SdkArea = "Mainland";
    static constexpr std::string_view SdkPlatform = "Common";
    static constexpr int DesignWidth = 1920;
    static constexpr int DesignHeight = 1080;
};

static_assert(SettingsDefaults::KeySeed.size() == 24);
static_assert(SettingsDefaults::IvSeed.size() == 8);
static_assert(SettingsDefaults::ManifestKey.size() == 3);

struct Settings {
    std::string debugVersionUrl{SettingsDefaults::DebugVersionUrl};
    std::string releaseVersionUrl{SettingsDefaults::ReleaseVersionUrl};
    std::string keySeed{SettingsDefaults::KeySeed};
    std::string ivSeed{SettingsDefaults::IvSeed};
    std::string manifestKey{SettingsDefaults::ManifestKey};
    std::string manifestPublicKey{SettingsDefaults::ManifestPublicKey};
    std::string sdkArea{SettingsDefaults::SdkArea};
    std::string sdkPlatform{SettingsDefaults::SdkPlatform};
    int designWidth = SettingsDefaults::DesignWidth;
    int designHeight = SettingsDefaults::DesignHeight;

    // Reads the JSON text of a settings file. None, with `error` naming the key and the rule it
    // breaks, when the text is not one JSON object, a key is unknown (a misspelt key would
    // silently keep its default), a value has the wrong type, or a value breaks its rule.
    static std::optional<Settings> Parse(std::string_view text, std::string& error);
    // The same for a file; `error` names the file.
    static std::optional<Settings> Load(const std::filesystem::path& file, std::string& error);

    // The first rule a value breaks, none when all hold: addresses are http or https, the key
    // seed has 24, the IV seed 8 and the manifest key 3 printable ASCII characters, the public
    // key is 64 hexadecimal digits, the area and platform are names the SDK bridge knows, the
    // design size is positive.
    std::optional<std::string> Validate() const;
};

}  // namespace engine
