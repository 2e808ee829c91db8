#pragma once
// The package builder: from a source folder of assets and its description (`package.json`) it
// writes the folder the update server serves (docs/packages.md):
//
//   {out}/{platform}/{resource version}/{package}.version         the package version file
//   {out}/{platform}/{resource version}/{package}_{version}.manifest     scrambled manifest
//   {out}/{platform}/{resource version}/{package}_{version}.manifest.sig its Ed25519 signature
//   {out}/{platform}/{resource version}/{bundle}_{hash}.bundle     32-byte head, bundle data
//   {out}/version.txt                                              the update server's version file
//   {out}/version.txt.sig                                          its Ed25519 signature
//   {out}/{package}.sequence                                       the last manifest sequence
//
// so that the patch address "{updateUrl}/{platform}/{resource version}/{file}" finds every file.
// Every build gives the manifest a larger sequence number than the last build into the same
// output (and never less than the Unix time in seconds, so a fresh output folder still goes up):
// clients refuse a manifest below one they installed, so older content comes back only packed
// again.
// Each file is written under a temporary name and renamed, so a server that serves the folder
// while it is rebuilt never hands out half a file. The same content gives the same bytes, so an
// unchanged bundle keeps its file name from one version to the next.
//
//     {
//       "package": "DefaultPackage", "version": "1.0.0-1", "resourceVersion": "57",
//       "platform": "Android",
//       "bundles": [
//         {"name": "entry", "assets": ["Assets/GameMain/Entry/Corvid.prefab"]},
//         {"name": "dlls", "assets": ["Assets/GameMain/HotfixDlls/"]},
//         {"name": "misc", "assets": [{"path": "Assets/Data/table.json", "kind": "bytes"}]}
//       ],
//       "versionFile": {"minAndVer": "1.0.0", "latestAndVer": "1.0.0", "updateUrl": "..."}
//     }
//
// An asset entry is a path below the source folder, a folder ending in "/" (every file below it,
// in path order) or an object with a path and a kind. Kinds by extension: ".prefab" a template,
// ".sprite.json" a sprite, ".bytes" bytes, anything else text.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Services.h"

namespace stg {

// A step that may change an asset's bytes after they were checked and before they go into their
// bundle (the encryption of hot-update modules plugs in here). False, with `error`, fails the
// build. Steps run in the order given, for every asset.
struct AssetTransform {
    std::string name;
    std::function<bool(const std::string& assetPath, std::string& bytes, std::string& error)> apply;
};

// The fourteen string fields of the update server's version file, in their order.
inline constexpr std::array<std::string_view, 14> kVersionFileFields = {
    "minAndVer",  "latestAndVer", "apkUrl",       "miniOSVer", "latestiOSVer",
    "updateUrl",  "andResVer",    "iOSResVer",    "andNew",    "iOSNew",
    "maintainTs", "maintainMins", "openServerTs", "extra"};

struct PackOptions {
    std::filesystem::path source;                // holds package.json and the assets
    std::filesystem::path output;                // the folder to serve
    std::optional<std::string> packageVersion;   // instead of the description's
    std::optional<std::string> resourceVersion;  // instead of the description's
    std::string signingKeyPem;                   // the Ed25519 private key
    // Scrambles the manifest; none writes it plain.
    std::shared_ptr<engine::IManifestProcessServices> manifestProcess;
    // Version-file fields over the description's; "andResVer" defaults to the resource version.
    std::map<std::string, std::string> versionFields;
    std::filesystem::path versionFile = "version.txt";  // relative to `output`
    std::vector<AssetTransform> transforms;
};

struct PackedBundle {
    std::string name;
    std::string file;
    std::uint64_t size = 0;
    std::string sha256;
};

struct PackResult {
    std::string package;
    std::string packageVersion;
    std::string resourceVersion;
    std::uint64_t sequence = 0;
    std::filesystem::path folder;  // where the package's files went
    std::vector<PackedBundle> bundles;
    std::filesystem::path versionFile;
};

// Builds the package. None, with `error`, on the first problem: an unreadable or malformed
// description, a missing asset, an asset listed twice, a template or sprite that does not load,
// a failing transform, a bad key, a file that cannot be written.
std::optional<PackResult> BuildPackage(const PackOptions& options, std::string& error);

// Writes the update server's version file: every one of the fourteen fields, as strings
// (missing ones empty), and beside it "{file}.sig", the Ed25519 signature of its exact bytes
// with `signingKeyPem`, which the client checks before it reads any field. An unknown field
// name or a bad key is an error.
bool WriteVersionFile(const std::filesystem::path& file,
                      const std::map<std::string, std::string>& fields,
                      std::string_view signingKeyPem, std::string& error);

// The name of a file's detached signature: "{file}.sig".
std::filesystem::path SignatureFileOf(const std::filesystem::path& file);

// The version-file fields a description gives (and "andResVer", its resource version), for
// rewriting the version file alone.
std::optional<std::map<std::string, std::string>> DescriptionVersionFields(
    const std::filesystem::path& source, std::string& error);

// Writes a new private key (PEM, readable by its owner only; an existing file is never
// overwritten) and gives the public key's 64 hexadecimal digits.
std::optional<std::string> GenerateSigningKey(const std::filesystem::path& privateKeyFile,
                                              std::string& error);

}  // namespace stg
