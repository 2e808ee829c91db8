#pragma once
// Test values of the launcher's settings, used until the settings file feeds the real ones.
//
// These must equal what the package builder used for the package the launcher reads: the key seed
// and IV seed of the encrypted hot-update modules and the XOR key of the package manifests. A real
// build sets its own values in the settings file; these are for the sample and the tests only and
// protect nothing. None of them is ever written to the log.

#include <string_view>

#include "engine/assets/Settings.h"

// The values are defined once, as the settings' defaults (engine/assets/Settings.h).
struct LauncherDefaults {
    LauncherDefaults() = delete;

    // Version-file base addresses of a debug and of a release build; the launcher appends
    // "?" and the time.
    static constexpr std::string_view DebugVersionUrl = engine::SettingsDefaults::DebugVersionUrl;
    static constexpr std::string_view ReleaseVersionUrl =
        engine::SettingsDefaults::ReleaseVersionUrl;

    // 24 printable ASCII characters: the module key, padded to 32 bytes.
    static constexpr std::string_view KeySeed = engine::SettingsDefaults::KeySeed;
    // 8 printable ASCII characters: the module IV, padded to 16 bytes.
    static constexpr std::string_view IvSeed = engine::SettingsDefaults::IvSeed;
    // 3 printable ASCII characters: the repeating XOR key of package manifests.
    static constexpr std::string_view ManifestKey = engine::SettingsDefaults::ManifestKey;
};

static_assert(LauncherDefaults::KeySeed.size() == 24);
static_assert(LauncherDefaults::IvSeed.size() == 8);
static_assert(LauncherDefaults::ManifestKey.size() == 3);
