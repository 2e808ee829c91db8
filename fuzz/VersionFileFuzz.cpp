// Fuzzes the reading of the update server's version file. A body that reads as a record reads
// back as the same record from the JSON that the record's fields make.

#include <nlohmann/json.hpp>

#include "fuzz/FuzzSupport.h"
#include "launcher/VersionInfo.h"

namespace {

nlohmann::json ToJson(const VersionInfo& info) {
    nlohmann::json json = nlohmann::json::object();
    auto put = [&](const char* key, const std::optional<std::string>& value) {
        json[key] = value ? nlohmann::json(*value) : nlohmann::json(nullptr);
    };
    put("minAndVer", info.minAndVer);
    put("latestAndVer", info.latestAndVer);
    put("apkUrl", info.apkUrl);
    put("miniOSVer", info.miniOSVer);
    put("latestiOSVer", info.latestiOSVer);
    put("updateUrl", info.updateUrl);
    put("andResVer", info.andResVer);
    put("iOSResVer", info.iOSResVer);
    put("andNew", info.andNew);
    put("iOSNew", info.iOSNew);
    put("maintainTs", info.maintainTs);
    put("maintainMins", info.maintainMins);
    put("openServerTs", info.openServerTs);
    put("extra", info.extra);
    return json;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<VersionInfo> info = VersionInfo::Parse(stg_fuzz::AsText(data, size));
    if (!info) return 0;
    // The JSON reader takes UTF-8 only, so every text of the record writes as it is.
    const std::optional<VersionInfo> again = VersionInfo::Parse(ToJson(*info).dump());
    stg_fuzz::Check(again == info, "a version record reads back as itself");
    (void)CheckAppNeedsUpdate("1.0.0", *info);
    (void)SelectResourceVersion("1.0.0", *info);
    return 0;
}
