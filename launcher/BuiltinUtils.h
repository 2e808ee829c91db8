#pragma once
// Static utilities of the launcher, offered to the hot-loaded code as well: the version-file
// address, version comparison, byte counts for the launch screen, the time, and the device checks.
//
// Time is counted as the platform counts it: in ticks of 100 ns since 0001-01-01 00:00:00 UTC.
// The clock is injectable so that tests can fix it; the real clock never gives the same tick
// twice in one process, so that every version-file address is new.
//
// Safe from any thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "launcher/LauncherSettings.h"

class BuiltinUtils {
public:
    BuiltinUtils() = delete;

    // The current UTC time in ticks.
    using UtcClock = std::function<std::int64_t()>;

    // 1970-01-01 00:00:00 UTC, in ticks.
    static constexpr std::int64_t dt1970 = 621'355'968'000'000'000;
    static constexpr std::int64_t TicksPerMillisecond = 10'000;

    // Replaces the clock; an empty function restores the real one.
    static void SetClock(UtcClock clock);

    static std::int64_t UtcNowTicks();

    // "{base}?{ticks}", the base being the settings' debug version-file address when
    // `engine::Application::isDebugBuild()`, else the release one.
    static std::string GetUpdateUrl(const LauncherSettings& settings);
    static std::string GetUpdateUrl(const LauncherSettings& settings, bool isDebug);

    // Whether ver1 is an older version than ver2. Versions are two to four dotted non-negative
    // integers (major.minor[.build[.revision]]), compared as numbers in that order; a missing
    // build or revision ranks below any present one (1.0 < 1.0.0). True when either text is
    // missing or is no such version.
    static bool VersionSmallerThan(std::optional<std::string_view> ver1,
                                   std::optional<std::string_view> ver2);

    // bytes / 1024 / 1024 in single precision with two decimals and group separators, then
    // "MB": 1294467 gives "1.23MB", 1294467072 gives "1,234.50MB".
    static std::string FormatMBBytes(std::int64_t bytes);
    // `value` with `decimals` decimals (0 to 9) and group separators, as "{0:N<decimals>}"
    // formats it: FormatNumber(1234.5f, 1) gives "1,234.5". Rounded like FormatMBBytes.
    static std::string FormatNumber(float value, int decimals);

    // Milliseconds since 1970-01-01 UTC.
    static std::int64_t BuiltinNow();

    // Screen width / height below 1.61: a tablet-shaped or portrait screen.
    static bool IsIPad();

    // Never an editor here.
    static bool IsInEditor() { return false; }

    // Whether `url` is an http or https address (the scheme in any letter case, then something):
    // the only addresses the launcher fetches or opens, since the ones it is given come from
    // downloaded files and settings.
    static bool IsHttpAddress(std::string_view url);
};
