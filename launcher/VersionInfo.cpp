/*
 * Turns a version-file body into a record through a table of keys and members, and compares
 * versions to choose the kind of update and the resource version. Parse is the public entry and
 * adds the log line; Read does the work and reports malformed JSON as an empty result instead of
 * an exception.
 */
#include "launcher/VersionInfo.h"

#include <array>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/core/Log.h"
#include "launcher/BuiltinUtils.h"

namespace {

using Field = std::optional<std::string> VersionInfo::*;

// A member without a row here stays empty after Parse. The count has to match the rows: a row
// removed without lowering it leaves an entry with an empty key and a null member pointer.
constexpr std::array<std::pair<std::string_view, Field>, 14> kFields{{
    {"minAndVer", &VersionInfo::minAndVer},
    {"latestAndVer", &VersionInfo::latestAndVer},
    {"apkUrl", &VersionInfo::apkUrl},
    {"miniOSVer", &VersionInfo::miniOSVer},
    {"latestiOSVer", &VersionInfo::latestiOSVer},
    {"updateUrl", &VersionInfo::updateUrl},
    {"andResVer", &VersionInfo::andResVer},
    {"iOSResVer", &VersionInfo::iOSResVer},
    {"andNew", &VersionInfo::andNew},
    {"iOSNew", &VersionInfo::iOSNew},
    {"maintainTs", &VersionInfo::maintainTs},
    {"maintainMins", &VersionInfo::maintainMins},
    {"openServerTs", &VersionInfo::openServerTs},
    {"extra", &VersionInfo::extra},
}};

std::optional<VersionInfo> Read(std::string_view body) {
    const nlohmann::json json = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (!json.is_object()) return std::nullopt;
    VersionInfo info;
    for (const auto& [key, field] : kFields) {
        const auto found = json.find(key);
        if (found == json.end() || found->is_null()) continue;
        // One wrong type refuses the whole record, not just its field: a numeric andResVer loses a
        // valid minAndVer too.
        if (!found->is_string()) return std::nullopt;
        info.*field = found->get<std::string>();
    }
    return info;
}

}  // namespace

std::optional<VersionInfo> VersionInfo::Parse(std::string_view body) {
    std::optional<VersionInfo> info = Read(body);
    if (!info) engine::Log::Error("Parse VersionInfo failure.");
    return info;
}

std::int32_t CheckAppNeedsUpdate(std::optional<std::string_view> appVersion,
                                 const VersionInfo& info) {
    // The lower limit is tested first: a version older than both limits would otherwise be
    // reported as Optional.
    if (BuiltinUtils::VersionSmallerThan(appVersion, info.minAndVer)) {
        return AppUpdateTypes::Forced;
    }
    if (BuiltinUtils::VersionSmallerThan(appVersion, info.latestAndVer)) {
        return AppUpdateTypes::Optional;
    }
    return AppUpdateTypes::None;
}

std::optional<std::string> SelectResourceVersion(std::string_view appVersion,
                                                 const VersionInfo& info) {
    if (info.andNew && !info.andNew->empty()) {
        const std::string_view andNew = *info.andNew;
        const std::size_t underscore = andNew.find('_');
        // The application version must match the whole text before the "_": a prefix match
        // would give application 1.2.1 the resources of "1.2.10_60".
        if (andNew.substr(0, underscore) == appVersion) {
            // For application 1.2.10, "1.2.10_60" gives "60", and a plain "1.2.10", which has no
            // "_", gives itself.
            return std::string(
                underscore == std::string_view::npos ? andNew : andNew.substr(underscore + 1));
        }
    }
    return info.andResVer;
}
