#pragma once
// The record of the update server's version file, and the two decisions the launcher takes from
// it: whether the application must or may be updated, and which resource version to patch to.
//
// The version file is a JSON object of string fields named as the members below. A key that is
// missing, or whose value is JSON null, leaves its member empty (std::nullopt); an empty text is
// a present value. Other keys are ignored.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct VersionInfo {
    std::optional<std::string> minAndVer;     // lowest application version that may run
    std::optional<std::string> latestAndVer;  // newest application version
    std::optional<std::string> apkUrl;        // opened by the update dialog
    std::optional<std::string> miniOSVer;
    std::optional<std::string> latestiOSVer;
    std::optional<std::string> updateUrl;  // base address of the patch files
    std::optional<std::string> andResVer;  // resource version
    std::optional<std::string> iOSResVer;
    std::optional<std::string> andNew;  // "<application version>_<resource version>"
    std::optional<std::string> iOSNew;
    std::optional<std::string> maintainTs;
    std::optional<std::string> maintainMins;
    std::optional<std::string> openServerTs;
    std::optional<std::string> extra;

    // The record of a version-file body. A body that is not a JSON object whose listed keys hold
    // strings or null ("null", "", "[]", text that is no JSON, a field holding a number) gives
    // no record and the error log line "Parse VersionInfo failure.".
    static std::optional<VersionInfo> Parse(std::string_view body);

    bool operator==(const VersionInfo&) const = default;
};

// Values of the hot-update component's `AppUpdateType`.
struct AppUpdateTypes {
    AppUpdateTypes() = delete;
    static constexpr std::int32_t None = 0;
    static constexpr std::int32_t Forced = 1;
    static constexpr std::int32_t Optional = 2;
};

// The update the application of version `appVersion` needs: Forced when it is older than
// `minAndVer`, else Optional when it is older than `latestAndVer`, else None. A missing or
// unreadable version counts as older (see BuiltinUtils::VersionSmallerThan). The application needs
// an update exactly when the result is not None.
std::int32_t CheckAppNeedsUpdate(std::optional<std::string_view> appVersion,
                                 const VersionInfo& info);

// The resource version to patch to: the text after the first "_" of `andNew` (all of it when it
// holds none) when `andNew` is not empty and its text before that "_" is exactly `appVersion`;
// otherwise `andResVer` (none when that is missing).
std::optional<std::string> SelectResourceVersion(std::string_view appVersion,
                                                 const VersionInfo& info);
