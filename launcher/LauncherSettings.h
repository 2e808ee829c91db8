#pragma once
// The launcher's settings: one JSON file (`settings.json` beside the launcher, or a file named by
// a flag) read by the launcher and by the package builder, so that both sides use the same keys.
//
//     {
//       "debugVersionUrl": "https://debug-update.example.com/fennix/version.txt",
//       "releaseVersionUrl": "https://cdn-update.example.com/version.txt",
//       "keySeed": "24 printable ASCII chars",  "ivSeed": "8 chars",  "manifestKey": "3ch",
//       "manifestPublicKey": "64 hexadecimal digits",
//       "sdkArea": "Mainland",  "sdkPlatform": "Common",
//       "designWidth": 1920,  "designHeight": 1080,
//       "maxVersionFileBytes": 65536,  "maxPackageVersionBytes": 1024,
//       "maxManifestBytes": 16777216,  "maxSignatureBytes": 1024,
//       "downloadStallSeconds": 30,  "downloadLowSpeedBytesPerSecond": 1024
//     }
//
// Every key may be left out and then keeps its default (LauncherDefaults.h). The key seed, the IV
// seed and the manifest key are secrets: no error text and no log line of this reader shows
// them.
//
// A set of settings is a plain value that its owner hands on: the program reads the file and
// gives the set to the launcher's entry component (StgBuiltinEntry::SetSettings), which hands it
// to the services that use it (the hot update, the analytics); the asset system gets the manifest
// keys as parameters of its package. A service that was handed none runs with the defaults.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "launcher/LauncherDefaults.h"

struct LauncherSettings {
    std::string debugVersionUrl{LauncherDefaults::DebugVersionUrl};
    std::string releaseVersionUrl{LauncherDefaults::ReleaseVersionUrl};
    std::string keySeed{LauncherDefaults::KeySeed};
    std::string ivSeed{LauncherDefaults::IvSeed};
    std::string manifestKey{LauncherDefaults::ManifestKey};
    std::string manifestPublicKey{LauncherDefaults::ManifestPublicKey};
    std::string sdkArea{LauncherDefaults::SdkArea};
    std::string sdkPlatform{LauncherDefaults::SdkPlatform};
    int designWidth = LauncherDefaults::DesignWidth;
    int designHeight = LauncherDefaults::DesignHeight;
    // Bounds of what the road holds in memory: the version file, the package version file, a
    // manifest, a signature (of the manifest or of the version file). A longer answer fails.
    std::int64_t maxVersionFileBytes = LauncherDefaults::MaxVersionFileBytes;
    std::int64_t maxPackageVersionBytes = LauncherDefaults::MaxPackageVersionBytes;
    std::int64_t maxManifestBytes = LauncherDefaults::MaxManifestBytes;
    std::int64_t maxSignatureBytes = LauncherDefaults::MaxSignatureBytes;
    // A bundle transfer slower than downloadLowSpeedBytesPerSecond for downloadStallSeconds on
    // end has stalled; one that keeps moving may take as long as it needs.
    std::int64_t downloadStallSeconds = LauncherDefaults::DownloadStallSeconds;
    std::int64_t downloadLowSpeedBytesPerSecond = LauncherDefaults::DownloadLowSpeedBytesPerSecond;

    // Reads the JSON text of a settings file. None, with `error` naming the key and the rule it
    // breaks, when the text is not one JSON object, a key is unknown (a misspelt key would
    // silently keep its default), a value has the wrong type, or a value breaks its rule.
    static std::optional<LauncherSettings> Parse(std::string_view text, std::string& error);
    // The same for a file; `error` names the file.
    static std::optional<LauncherSettings> Load(const std::filesystem::path& file,
                                                std::string& error);

    // The first rule a value breaks, none when all hold: addresses are http or https, the key
    // seed has 24, the IV seed 8 and the manifest key 3 printable ASCII characters, the public
    // key is 64 hexadecimal digits, the area and platform are names the SDK bridge knows, the
    // design size, the byte limits and the stall limits are positive.
    std::optional<std::string> Validate() const;
};
