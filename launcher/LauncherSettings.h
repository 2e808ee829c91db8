#pragma once
// The settings the launcher runs with: the version-file base addresses, the module key and IV
// seeds, the manifest key and its public signature key, the SDK area and platform.
//
// `Apply` hands each value to its user (BuiltinUtils, HotfixHelper) and keeps the whole set for
// the components that read it when they run (the manifest services, the SDK set-up). Until a set
// is applied the defaults hold: the test values of engine::SettingsDefaults. Nothing here logs a
// value. Safe from any thread.

#include "engine/assets/Settings.h"

class LauncherSettings {
public:
    LauncherSettings() = delete;

    static void Apply(const engine::Settings& settings);
    static engine::Settings Current();
};
