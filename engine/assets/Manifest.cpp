/*
 * Writes a package manifest as JSON, reads it back and builds the names of a package's files.
 * Parse works from the outer object to the bundles and then the assets, and stops at the first
 * broken rule with a message naming the place. Bundles come first because their names form the set
 * that the asset entries are checked against. The reading helpers share one contract: false or
 * none means that `error` has been set. Write checks nothing, so bad content in a manifest built
 * in code only shows when Parse refuses it.
 */
#include "engine/assets/Manifest.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

// Write stores this tag and Parse demands exactly it, so changing it makes every manifest written
// before unreadable.
constexpr std::string_view kFormat = "stg-manifest-1";
constexpr std::size_t kHashDigitsInName = 32;
// 9007199254740991, the end of the range in which a double holds every whole number exactly.
constexpr std::uint64_t kMaxSequence = (std::uint64_t{1} << 53) - 1;

// Upper case is refused because the downloader compares hashes as text, where "AB" and "ab"
// differ.
bool IsLowerHex(std::string_view text, std::size_t length) {
    return text.size() == length && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Reads one string field, failing with a message that names its place.
bool ReadString(const Json& object, const char* key, const std::string& where, std::string& out,
                std::string& error) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        error = where + ": \"" + key + "\" must be a string";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

bool ReadUnsigned(const Json& object, const char* key, const std::string& where,
                  std::uint64_t limit, std::uint64_t& out, std::string& error) {
    const auto it = object.find(key);
    // The type is tested before the value is read. Negative numbers, fractions and "1.0" are not
    // unsigned to the JSON library, and neither is a number too large for 64 bits, which it stores
    // as a floating-point one.
    if (it == object.end() || !it->is_number_unsigned() || it->get<std::uint64_t>() > limit) {
        error =
            where + ": \"" + key + "\" must be a whole number from 0 to " + std::to_string(limit);
        return false;
    }
    out = it->get<std::uint64_t>();
    return true;
}

// Finds only keys that should not be there; a missing key is caught by the Read call for it.
bool CheckKeys(const Json& object, std::initializer_list<std::string_view> keys,
               const std::string& where, std::string& error) {
    for (const auto& [key, value] : object.items()) {
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
            error = where + ": unknown key \"" + key + "\"";
            return false;
        }
    }
    return true;
}

std::optional<ManifestBundle> ReadBundle(const Json& entry, const std::string& where,
                                         std::string& error) {
    if (!entry.is_object()) {
        error = where + ": must be an object";
        return std::nullopt;
    }
    ManifestBundle bundle;
    // Read at 64 bits and limited to 0xFFFFFFFF, so the narrowing below loses nothing.
    std::uint64_t crc = 0;
    // The chain stops at the first failure, so `error` describes that one and no later reader
    // overwrites it.
    if (!CheckKeys(entry, {"name", "file", "size", "crc", "sha256"}, where, error) ||
        !ReadString(entry, "name", where, bundle.name, error) ||
        !ReadString(entry, "file", where, bundle.file, error) ||
        !ReadUnsigned(entry, "size", where, std::uint64_t{1} << 40, bundle.size, error) ||
        !ReadUnsigned(entry, "crc", where, 0xFFFFFFFFU, crc, error) ||
        !ReadString(entry, "sha256", where, bundle.sha256, error)) {
        return std::nullopt;
    }
    bundle.crc = static_cast<std::uint32_t>(crc);
    if (!IsSafeName(bundle.name)) {
        error = where + ": the bundle name is not a safe name";
    } else if (!IsSafeName(bundle.file) || !bundle.file.ends_with(".bundle")) {
        error = where + ": the file name is not a safe name ending in \".bundle\"";
    } else if (!IsLowerHex(bundle.sha256, 64)) {
        error = where + ": \"sha256\" must be 64 lower-case hexadecimal digits";
    } else {
        return bundle;
    }
    return std::nullopt;
}

}  // namespace

// Compares plain character ranges, so the locale has no say. A slash is refused anywhere, a dot
// only in front: "1.0.2" passes, "..x" does not.
bool IsSafeName(std::string_view name) {
    if (name.empty() || name.size() > 128 || name.front() == '.') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '_' || c == '-';
    });
}

std::string PackageVersionFileName(std::string_view package) {
    return std::string(package) + ".version";
}

std::string ManifestFileName(std::string_view package, std::string_view version) {
    return std::string(package) + "_" + std::string(version) + ".manifest";
}

std::string ManifestSignatureFileName(std::string_view package, std::string_view version) {
    return ManifestFileName(package, version) + ".sig";
}

// Adds 40 characters to the bundle name (1 + 32 + 7), so a name longer than 88 gives a file name
// over the 128 that IsSafeName allows. A hash shorter than 32 digits is used whole.
std::string BundleFileName(std::string_view bundleName, std::string_view sha256) {
    return std::string(bundleName) + "_" + std::string(sha256.substr(0, kHashDigitsInName)) +
           ".bundle";
}

// The signature covers these exact bytes, so key order and indentation are part of the format. The
// ordered JSON type keeps keys as inserted, where the library's default type would sort them.
std::string PackageManifest::Write() const {
    Json document = {
        {"format", kFormat}, {"package", package}, {"version", version}, {"sequence", sequence}};
    // Made an array explicitly: a default value would be null, and an empty list would then be
    // written as null, which Parse refuses.
    Json bundleList = Json::array();
    for (const ManifestBundle& bundle : bundles) {
        bundleList.push_back({{"name", bundle.name},
                              {"file", bundle.file},
                              {"size", bundle.size},
                              {"crc", bundle.crc},
                              {"sha256", bundle.sha256}});
    }
    Json assetList = Json::array();
    for (const ManifestAsset& asset : assets) {
        assetList.push_back({{"path", asset.path}, {"bundle", asset.bundle}});
    }
    document["bundles"] = std::move(bundleList);
    document["assets"] = std::move(assetList);
    // Throws when a string is not valid UTF-8.
    return document.dump(1);
}

std::optional<PackageManifest> PackageManifest::Parse(std::span<const std::uint8_t> bytes,
                                                      std::string& error) {
    // The last argument turns exceptions off: broken text, or text after the object, gives a
    // discarded value instead.
    const Json document = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        error = "the manifest is not one JSON object";
        return std::nullopt;
    }
    PackageManifest manifest;
    std::string format;
    if (!CheckKeys(document, {"format", "package", "version", "sequence", "bundles", "assets"},
                   "manifest", error) ||
        !ReadString(document, "format", "manifest", format, error)) {
        return std::nullopt;
    }
    // Compared before the other values are read, so that another format is reported as such and
    // not as a bad field.
    if (format != kFormat) {
        error = "the manifest format is \"" + format + "\", not \"" + std::string(kFormat) + "\"";
        return std::nullopt;
    }
    if (!ReadString(document, "package", "manifest", manifest.package, error) ||
        !ReadString(document, "version", "manifest", manifest.version, error)) {
        return std::nullopt;
    }
    if (!IsSafeName(manifest.package) || !IsSafeName(manifest.version)) {
        error = "manifest: the package name or version is not a safe name";
        return std::nullopt;
    }
    // Within the integers JSON readers agree on.
    if (!ReadUnsigned(document, "sequence", "manifest", kMaxSequence, manifest.sequence, error)) {
        return std::nullopt;
    }
    const auto bundles = document.find("bundles");
    const auto assets = document.find("assets");
    if (bundles == document.end() || !bundles->is_array() || assets == document.end() ||
        !assets->is_array()) {
        error = "manifest: \"bundles\" and \"assets\" must be lists";
        return std::nullopt;
    }
    std::set<std::string, std::less<>> names;
    std::set<std::string, std::less<>> files;
    for (std::size_t i = 0; i < bundles->size(); ++i) {
        const std::string where = "manifest: bundle " + std::to_string(i);
        std::optional<ManifestBundle> bundle = ReadBundle((*bundles)[i], where, error);
        if (!bundle) return std::nullopt;
        // Two bundles with one file name would download into the same temporary file and take the
        // same place in the cache.
        if (!names.insert(bundle->name).second || !files.insert(bundle->file).second) {
            error = where + ": the name or file of an earlier bundle again";
            return std::nullopt;
        }
        manifest.bundles.push_back(std::move(*bundle));
    }
    std::set<std::string, std::less<>> paths;
    for (std::size_t i = 0; i < assets->size(); ++i) {
        const std::string where = "manifest: asset " + std::to_string(i);
        const Json& entry = (*assets)[i];
        ManifestAsset asset;
        if (!entry.is_object()) {
            error = where + ": must be an object";
            return std::nullopt;
        }
        if (!CheckKeys(entry, {"path", "bundle"}, where, error) ||
            !ReadString(entry, "path", where, asset.path, error) ||
            !ReadString(entry, "bundle", where, asset.bundle, error)) {
            return std::nullopt;
        }
        // A path must lead to one bundle only, so a repeat is refused even when it names the same
        // bundle.
        if (asset.path.empty() || !paths.insert(asset.path).second) {
            error = where + ": the path is empty or listed twice";
            return std::nullopt;
        }
        // Relies on `names` being complete, which is why the bundle loop has to run first.
        if (!names.contains(asset.bundle)) {
            error = where + ": bundle \"" + asset.bundle + "\" is not listed";
            return std::nullopt;
        }
        manifest.assets.push_back(std::move(asset));
    }
    // Two empty lists are valid and give a manifest without content.
    return manifest;
}

}  // namespace engine
