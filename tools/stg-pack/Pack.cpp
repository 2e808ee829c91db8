/*
 * Builds a package folder from a source folder and its package.json, and writes the signed version
 * file that announces it. BuildPackage reads the description, settles versions and sequence
 * number, and prepares, packs and hashes the bundles in memory before it writes anything, so a bad
 * asset leaves the output folder as it was. Files are then written in an order that puts the ones
 * clients look at first at the end. WriteVersionFile, DescriptionVersionFields and
 * GenerateSigningKey also work on their own. Failures come back as an empty optional or false,
 * with the reason in `error`.
 */
#include "tools/stg-pack/Pack.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <system_error>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Digest.h"
#include "engine/assets/Files.h"
#include "engine/assets/Manifest.h"
#include "engine/assets/Signature.h"
#include "engine/core/Log.h"
#include "engine/templates/Sprite.h"
#include "engine/templates/TemplateAsset.h"

namespace stg {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

struct AssetEntry {
    std::string path;  // below the source folder, with "/"
    engine::BundleAssetKind kind;
};

struct BundleEntry {
    std::string name;
    std::vector<AssetEntry> assets;
};

// What package.json says, after its checks. The platform has a default, and an absent
// resourceVersion is filled with the version, so both are set once ReadDescription succeeds.
struct Description {
    std::string package;
    std::string version;
    std::string resourceVersion;
    std::string platform = "Android";
    std::vector<BundleEntry> bundles;
    std::map<std::string, std::string> versionFields;
};

// Writes through engine::WriteFileAtomically, naming the file when it fails.
bool WriteAtomically(const fs::path& file, std::string_view bytes, std::string& error) {
    if (engine::WriteFileAtomically(file, bytes)) return true;
    error = "cannot write \"" + file.string() + "\"";
    return false;
}

// Goes by the end of the path: "a.sprite.json" is a sprite, while any other ".json" falls through
// to text. The kind also decides whether PrepareAsset parses the asset as a check.
engine::BundleAssetKind KindOf(std::string_view path) {
    if (path.ends_with(".prefab")) return engine::BundleAssetKind::Template;
    if (path.ends_with(".sprite.json")) return engine::BundleAssetKind::Sprite;
    if (path.ends_with(".bytes")) return engine::BundleAssetKind::Bytes;
    return engine::BundleAssetKind::Text;
}

// A relative path of plain pieces: it cannot leave the source folder.
bool IsInsidePath(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    std::size_t begin = 0;
    while (begin < path.size()) {
        // find gives npos for the last piece; the minimum turns that into the end of the path.
        const std::size_t slash = std::min(path.find('/', begin), path.size());
        const std::string_view piece = path.substr(begin, slash - begin);
        // Refuses "a//b", "./a" and "a/../b" alike, even where the path would end up inside the
        // folder again. That also leaves one spelling per file, which the check for assets listed
        // twice relies on.
        if (piece.empty() || piece == "." || piece == "..") return false;
        begin = slash + 1;
    }
    return true;
}

// Guards both ways in for a field name: the "versionFile" object of package.json and the map given
// to WriteVersionFile.
bool KnownVersionField(std::string_view name) {
    return std::find(kVersionFileFields.begin(), kVersionFileFields.end(), name) !=
           kVersionFileFields.end();
}

// Every file below `folder` (a path below the source ending in "/"), in path order.
bool ExpandFolder(const fs::path& source, const std::string& folder, std::vector<AssetEntry>& out,
                  std::string& error) {
    const fs::path root = source / folder;
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        error = "\"" + folder + "\" is not a folder in the source";
        return false;
    }
    std::vector<std::string> found;
    // An error while stepping ends the loop and stays in ec. It is tested afterwards, so that a
    // folder listed only halfway fails the build instead of giving a smaller package.
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec)) {
            // The folder prefix makes the path relative to the source again, and generic_string
            // writes "/" on every platform.
            found.push_back(folder + fs::relative(it->path(), root, ec).generic_string());
        }
    }
    if (ec) {
        error = "cannot list \"" + folder + "\": " + ec.message();
        return false;
    }
    // The order in which a directory is walked is unspecified; sorting keeps the order of assets
    // in a bundle independent of the file system.
    std::sort(found.begin(), found.end());
    for (std::string& path : found) out.push_back({path, KindOf(path)});
    return true;
}

std::optional<Description> ReadDescription(const fs::path& source, std::string& error) {
    const fs::path file = source / "package.json";
    const std::optional<std::string> text = engine::ReadFileBytes(file);
    // The parse throws nothing: bad JSON gives a discarded value, the same as is used here for a
    // file that could not be read.
    const Json document =
        text ? Json::parse(*text, nullptr, false) : Json(Json::value_t::discarded);
    if (!text || document.is_discarded() || !document.is_object()) {
        error = "\"" + file.string() + "\" is not a readable JSON object";
        return std::nullopt;
    }
    Description description;
    // Takes the text by value, so that it can be given `error` itself, as is done after
    // ExpandFolder, and still put the prefix in front of it.
    const auto fail = [&error](std::string what) {
        error = "package.json: " + std::move(what);
        return std::nullopt;
    };
    for (const auto& [key, value] : document.items()) {
        if (key == "package" || key == "version" || key == "resourceVersion" || key == "platform") {
            if (!value.is_string() || !engine::IsSafeName(value.get<std::string>())) {
                return fail("\"" + key + "\" must be a name of A-Z, a-z, 0-9, '.', '_', '-'");
            }
            const std::string name = value.get<std::string>();
            if (key == "package") description.package = name;
            if (key == "version") description.version = name;
            if (key == "resourceVersion") description.resourceVersion = name;
            if (key == "platform") description.platform = name;
        } else if (key == "versionFile") {
            if (!value.is_object()) return fail("\"versionFile\" must be an object");
            for (const auto& [field, fieldValue] : value.items()) {
                if (!KnownVersionField(field))
                    return fail("unknown version-file field \"" + field + "\"");
                if (!fieldValue.is_string())
                    return fail("version-file field \"" + field + "\" must be a string");
                description.versionFields[field] = fieldValue.get<std::string>();
            }
        } else if (key == "bundles") {
            // Only the type is checked here. The bundles are read after the loop, once the
            // required keys are known to be there, wherever they stand in the document.
            if (!value.is_array()) return fail("\"bundles\" must be a list");
        } else {
            // A misspelled key stops the build instead of being passed over.
            return fail("unknown key \"" + key + "\"");
        }
    }
    if (description.package.empty()) return fail("\"package\" is missing");
    if (description.version.empty()) return fail("\"version\" is missing");
    if (description.resourceVersion.empty()) description.resourceVersion = description.version;
    std::set<std::string> bundleNames;
    // Shared by all bundles: a path may be in the package only once, since the manifest names one
    // bundle for each asset. Listing "A/" and also "A/x.bytes" below it counts as twice.
    std::set<std::string> seen;
    const Json bundles = document.value("bundles", Json::array());
    for (const Json& bundle : bundles) {
        // Both keys are known to be present when the size is compared, so any size other than 2
        // means an extra key.
        if (!bundle.is_object() || !bundle.contains("name") || !bundle["name"].is_string() ||
            !bundle.contains("assets") || !bundle["assets"].is_array() || bundle.size() != 2) {
            return fail("a bundle must be {\"name\": ..., \"assets\": [...]}");
        }
        BundleEntry entry{bundle["name"].get<std::string>(), {}};
        if (!engine::IsSafeName(entry.name) || !bundleNames.insert(entry.name).second) {
            return fail("bundle name \"" + entry.name + "\" is not a safe name or is used twice");
        }
        for (const Json& asset : bundle["assets"]) {
            std::string path;
            std::optional<engine::BundleAssetKind> kind;
            if (asset.is_string()) {
                path = asset.get<std::string>();
            } else if (asset.is_object() && asset.contains("path") && asset["path"].is_string()) {
                path = asset["path"].get<std::string>();
                if (asset.contains("kind")) {
                    kind = asset["kind"].is_string()
                               ? engine::BundleAssetKindFromName(asset["kind"].get<std::string>())
                               : std::nullopt;
                    if (!kind) return fail("asset \"" + path + "\": unknown kind");
                }
            } else {
                return fail("an asset must be a path or {\"path\": ..., \"kind\": ...}");
            }
            // A trailing slash marks a folder. It is cut off before the check, so "/" becomes the
            // empty path and "./" becomes ".", and both are refused: the source folder as a whole
            // cannot be listed.
            const bool isFolder = path.ends_with('/');
            if (!IsInsidePath(isFolder ? path.substr(0, path.size() - 1) : path)) {
                return fail("\"" + path + "\" is not a path inside the source folder");
            }
            std::vector<AssetEntry> expanded;
            if (isFolder) {
                if (!ExpandFolder(source, path, expanded, error)) return fail(error);
            } else {
                // A kind given in package.json wins over the one the file's ending suggests.
                expanded.push_back({path, kind.value_or(KindOf(path))});
            }
            for (AssetEntry& item : expanded) {
                if (!seen.insert(item.path).second) {
                    return fail("asset \"" + item.path + "\" is listed twice");
                }
                entry.assets.push_back(std::move(item));
            }
        }
        description.bundles.push_back(std::move(entry));
    }
    return description;
}

// The asset's bytes, checked for its kind and passed through the transforms.
std::optional<std::string> PrepareAsset(const PackOptions& options, const AssetEntry& asset,
                                        std::string& error) {
    std::error_code ec;
    const fs::path file = options.source / asset.path;
    // The file type is asked first, so a directory listed without its slash is reported as an
    // unreadable asset.
    std::optional<std::string> bytes =
        fs::is_regular_file(file, ec) ? engine::ReadFileBytes(file) : std::nullopt;
    if (!bytes) {
        error = "asset \"" + asset.path + "\" is not a readable file in the source";
        return std::nullopt;
    }
    // The parsed object is dropped at once; only whether parsing succeeds matters. This has to
    // come before the transforms, because bytes that one of them has encrypted would no longer
    // parse. Bytes and text assets have no format to check.
    const bool wellFormed =
        asset.kind == engine::BundleAssetKind::Template
            ? engine::TemplateAsset::FromBytes(*bytes, "check", {}, asset.path) != nullptr
        : asset.kind == engine::BundleAssetKind::Sprite
            ? engine::Sprite::FromBytes(*bytes, "check", asset.path) != nullptr
            : true;
    if (!wellFormed) {
        error = "asset \"" + asset.path + "\" is not a well-formed " +
                std::string(engine::BundleAssetKindName(asset.kind)) + " (the log says why)";
        return std::nullopt;
    }
    // Each transform gets the bytes as the one before left them, so their order in the options
    // matters. The first failure ends the build.
    for (const AssetTransform& transform : options.transforms) {
        std::string why;
        if (!transform.apply(asset.path, *bytes, why)) {
            error = "asset \"" + asset.path + "\": " + transform.name + " failed: " + why;
            return std::nullopt;
        }
    }
    return bytes;
}

// The sequence of the next build into `output`: one more than the last one recorded there, and
// at least the Unix time in seconds, so that a new output folder does not start again at 1.
std::optional<std::uint64_t> NextSequence(const fs::path& record, std::string& error) {
    // Without a record this stays 0, and the clock decides the result.
    std::uint64_t last = 0;
    if (const std::optional<std::string> text = engine::ReadFileBytes(record)) {
        std::string_view digits = *text;
        // BuildPackage ends the record with a newline, which the digit check below would refuse.
        while (!digits.empty() && (digits.back() == '\n' || digits.back() == '\r')) {
            digits.remove_suffix(1);
        }
        const auto [end, failure] =
            std::from_chars(digits.data(), digits.data() + digits.size(), last);
        // The whole text has to be one number: for "12x" the parse ends before the x, and a number
        // too large for 64 bits sets the failure. A damaged record stops the build, since guessing
        // could give a sequence lower than one already used.
        if (digits.empty() || failure != std::errc() || end != digits.data() + digits.size()) {
            error = "\"" + record.string() + "\" holds no sequence number";
            return std::nullopt;
        }
    }
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch());
    // With 1800000000 recorded and a clock at 1700000000 the result is 1800000001, so the number
    // rises even when the clock is behind or two builds share a second.
    return std::max(last + 1, static_cast<std::uint64_t>(now.count()));
}

}  // namespace

// The ending is added to the whole name and replaces nothing: "a.json" becomes "a.json.sig".
fs::path SignatureFileOf(const fs::path& file) {
    return file.string() + ".sig";
}

std::optional<PackResult> BuildPackage(const PackOptions& options, std::string& error) {
    std::optional<Description> description = ReadDescription(options.source, error);
    if (!description) return std::nullopt;
    PackResult result;
    result.package = description->package;
    result.packageVersion = options.packageVersion.value_or(description->version);
    result.resourceVersion = options.resourceVersion.value_or(description->resourceVersion);
    // The description's versions were checked when it was read, but those from the options were
    // not, and both become part of folder or file names.
    if (!engine::IsSafeName(result.packageVersion) || !engine::IsSafeName(result.resourceVersion)) {
        error = "the package and resource versions must be names of A-Z, a-z, 0-9, '.', '_', '-'";
        return std::nullopt;
    }
    result.folder = options.output / description->platform / result.resourceVersion;

    // Lies directly in the output folder and not below the platform or version, so all builds of a
    // package into this output share one count.
    const fs::path sequenceRecord = options.output / (result.package + ".sequence");
    const std::optional<std::uint64_t> sequence = NextSequence(sequenceRecord, error);
    if (!sequence) return std::nullopt;
    result.sequence = *sequence;

    engine::PackageManifest manifest;
    manifest.package = result.package;
    manifest.version = result.packageVersion;
    manifest.sequence = result.sequence;
    // Collects everything in memory; the loop that writes it starts only after the manifest is
    // signed.
    std::vector<std::pair<std::string, std::string>> files;  // name and bytes, bundles first
    for (const BundleEntry& bundle : description->bundles) {
        std::vector<engine::BundleSource> sources;
        for (const AssetEntry& asset : bundle.assets) {
            std::optional<std::string> bytes = PrepareAsset(options, asset, error);
            if (!bytes) return std::nullopt;
            sources.push_back({asset.path, asset.kind, std::move(*bytes)});
            manifest.assets.push_back({asset.path, bundle.name});
        }
        const std::string data = engine::WriteBundleData(bundle.name, sources);
        // The checksum covers the data alone, as it is stored in the head in front of that data.
        // The SHA-256 covers head and data, thus the whole file, and has to be known before the
        // file can be named.
        const std::uint32_t crc = engine::Crc32(data);
        std::string fileBytes = engine::WriteBundleHead(data.size(), crc) + data;
        const std::string sha256 = engine::Sha256Hex(fileBytes);
        const std::string file = engine::BundleFileName(bundle.name, sha256);
        manifest.bundles.push_back({bundle.name, file, fileBytes.size(), crc, sha256});
        result.bundles.push_back({bundle.name, file, fileBytes.size(), sha256});
        // The move comes last because the two lines before it still ask for the size.
        files.emplace_back(file, std::move(fileBytes));
    }

    const std::string plain = manifest.Write();
    // Signs the plain manifest, not the processed form that is stored. A reader has to undo the
    // processing before it checks the signature.
    const std::optional<std::string> signature =
        engine::SignMessage(options.signingKeyPem, engine::AsBytes(plain), error);
    if (!signature) return std::nullopt;
    std::string stored = plain;
    if (options.manifestProcess) {
        const std::vector<std::uint8_t> processed =
            options.manifestProcess->ProcessManifest(engine::AsBytes(plain));
        stored.assign(processed.begin(), processed.end());
    }
    files.emplace_back(engine::ManifestSignatureFileName(result.package, result.packageVersion),
                       *signature);
    files.emplace_back(engine::ManifestFileName(result.package, result.packageVersion), stored);
    // Last, so that a client that sees the new version finds everything it names.
    files.emplace_back(engine::PackageVersionFileName(result.package), result.packageVersion);
    // Keeps the order of the list: bundles, signature, manifest, version name. A failed write
    // stops here, so the version name is never written after a file that failed.
    for (const auto& [name, bytes] : files) {
        if (!WriteAtomically(result.folder / name, bytes, error)) return std::nullopt;
    }
    // Recorded once all package files are written and before the version file, so the number
    // counts as used even if the version file then fails.
    if (!WriteAtomically(sequenceRecord, std::to_string(result.sequence) + "\n", error)) {
        return std::nullopt;
    }

    std::map<std::string, std::string> fields = description->versionFields;
    // emplace leaves an "andResVer" from package.json as it is and only fills a missing one. The
    // options come after it and replace whatever is there.
    fields.emplace("andResVer", result.resourceVersion);
    for (const auto& [name, value] : options.versionFields) fields[name] = value;
    result.versionFile = options.output / options.versionFile;
    if (!WriteVersionFile(result.versionFile, fields, options.signingKeyPem, error)) {
        return std::nullopt;
    }
    return result;
}

bool WriteVersionFile(const fs::path& file, const std::map<std::string, std::string>& fields,
                      std::string_view signingKeyPem, std::string& error) {
    // All names are checked up front, because the loop below looks up only known fields and would
    // silently drop any other.
    for (const auto& [name, value] : fields) {
        if (!KnownVersionField(name)) {
            error = "unknown version-file field \"" + name + "\"";
            return false;
        }
    }
    Json document = Json::object();
    // Every known field is written, an absent one as an empty string. The ordered JSON type keeps
    // the order of this list, so equal fields give equal bytes.
    for (const std::string_view name : kVersionFileFields) {
        const auto it = fields.find(std::string(name));
        document[std::string(name)] = it != fields.end() ? it->second : std::string();
    }
    // The launcher reads a missing or unreadable version as "update needed".
    for (const char* name : {"minAndVer", "latestAndVer", "updateUrl"}) {
        // An empty field only brings a warning; the file is still signed and written.
        if (document[name].get<std::string>().empty()) {
            engine::Log::Warning("stg-pack: the version file has no " + std::string(name));
        }
    }
    // Serialized once, and the same bytes are signed and written. The signature therefore covers
    // the closing newline too, and a check has to use the file's bytes as they are.
    const std::string bytes = document.dump(2) + "\n";
    const std::optional<std::string> signature =
        engine::SignMessage(signingKeyPem, engine::AsBytes(bytes), error);
    if (!signature) return false;
    // The file first: a client that meets the new file beside the old signature fails its check
    // and asks again, and never reads a field it could not check.
    return WriteAtomically(file, bytes, error) &&
           WriteAtomically(SignatureFileOf(file), *signature, error);
}

std::optional<std::map<std::string, std::string>> DescriptionVersionFields(const fs::path& source,
                                                                           std::string& error) {
    std::optional<Description> description = ReadDescription(source, error);
    if (!description) return std::nullopt;
    std::map<std::string, std::string> fields = description->versionFields;
    // Fills the gap as BuildPackage does, but with the description's resource version: an override
    // given in the options is not known here.
    fields.emplace("andResVer", description->resourceVersion);
    return fields;
}

// The private key goes only into the file and the public key is returned as hex text. An existing
// file is refused before a pair is generated.
std::optional<std::string> GenerateSigningKey(const fs::path& privateKeyFile, std::string& error) {
    std::error_code ec;
    if (fs::exists(privateKeyFile, ec)) {
        error = "\"" + privateKeyFile.string() + "\" exists; a key is never overwritten";
        return std::nullopt;
    }
    std::optional<engine::SigningKeyPair> pair = engine::GenerateSigningKeyPair();
    if (!pair) {
        error = "the key pair could not be generated";
        return std::nullopt;
    }
    // The result is not looked at here: if the folder is still missing, opening the file below
    // fails and is reported.
    fs::create_directories(privateKeyFile.parent_path(), ec);
    {
        // Created readable by its owner only, before the key is written into it.
        std::ofstream create(privateKeyFile, std::ios::binary);
        if (!create) {
            error = "cannot create \"" + privateKeyFile.string() + "\"";
            return std::nullopt;
        }
    }
    // Done while the file is still empty. An error stays in ec and is reported together with those
    // of the write.
    fs::permissions(privateKeyFile, fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace, ec);
    std::ofstream out(privateKeyFile, std::ios::binary | std::ios::trunc);
    out << pair->privatePem;
    // Pushes the buffered key out before the stream is tested; otherwise a full disk would show
    // only when the stream closes, after the check.
    out.flush();
    if (ec || !out) {
        error = "cannot write \"" + privateKeyFile.string() + "\"";
        return std::nullopt;
    }
    return pair->publicHex;
}

}  // namespace stg
