#pragma once
// The default values of the launcher's settings (LauncherSettings.h): the test values the
// package builder uses for the sample (the key pair under sample/keys/).
//
// They must equal what the package builder used for the package the launcher reads: the key seed
// and IV seed of the encrypted hot-update modules, the XOR key and the signature key of the
// package manifests. A real build sets its own values in the settings file; these protect
// nothing. None of them is ever written to the log.

#include <cstdint>
#include <string_view>

struct LauncherDefaults {
    LauncherDefaults() = delete;

    // Version-file base addresses of a debug and of a release build (placeholders); the launcher
    // appends "?" and the time.
    static constexpr std::string_view DebugVersionUrl =
        "https://debug-update.example.com/fennix/version.txt";
    static constexpr std::string_view ReleaseVersionUrl =
        "https://cdn-update.example.com/version.txt";
    // 24 printable ASCII characters: the module key, padded to 32 bytes.
    static constexpr std::string_view KeySeed = "stg-sample-test-key-seed";
    // 8 printable ASCII characters: the module IV, padded to 16 bytes.
    static constexpr std::string_view IvSeed = "stg-iv-8";
    // 3 printable ASCII characters: the repeating XOR key of package manifests.
    static constexpr std::string_view ManifestKey = "mfk";
    // The public half of sample/keys/manifest-signing.pem, a test-only key.
    static constexpr std::string_view ManifestPublicKey =
        "5f33bb38beeff08a90b2c06e6e1e5d450028949648ca92b3aba1dc9962e8a777";
    // Names of the SDK bridge's area and platform values.
    static constexpr std::string_view SdkArea = "Mainland";
    static constexpr std::string_view SdkPlatform = "Common";
    static constexpr int DesignWidth = 1920;
    static constexpr int DesignHeight = 1080;
    // The most bytes held in memory for each fetched file of the update road.
    static constexpr std::int64_t MaxVersionFileBytes = 64 * 1024;
    static constexpr std::int64_t MaxPackageVersionBytes = 1024;
    static constexpr std::int64_t MaxManifestBytes = 16 * 1024 * 1024;
    static constexpr std::int64_t MaxSignatureBytes = 1024;
    // A bundle transfer that moves slower than this for this long is given up (and retried).
    static constexpr std::int64_t DownloadStallSeconds = 30;
    static constexpr std::int64_t DownloadLowSpeedBytesPerSecond = 1024;
};

static_assert(LauncherDefaults::KeySeed.size() == 24);
static_assert(LauncherDefaults::IvSeed.size() == 8);
static_assert(LauncherDefaults::ManifestKey.size() == 3);
