#pragma once
// The package manifest and the names of a package's files (docs/packages.md).
//
// A manifest names the package and its version, its sequence number (which grows from one build
// of the package to the next, so that a client can refuse older content), every bundle file with
// its size, the CRC-32 of its bundle data and the SHA-256 of the whole file, and every asset path
// with the bundle that holds it. It is JSON; on the server it is stored scrambled (the
// manifest-process hook) beside a detached Ed25519 signature of the plain JSON bytes.
//
// Files of package P, version V, on the server under "{host}/":
//   P.version              the package version file: the text V
//   P_V.manifest           the manifest, scrambled
//   P_V.manifest.sig       the 64 signature bytes of the plain manifest
//   NAME_HASH.bundle       a bundle: NAME its bundle name, HASH the first 32 digits of its SHA-256
//
// Safe from any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ManifestBundle {
    std::string name;  // the bundle name given by the package description
    std::string file;  // the file name on the server and in the cache
    std::uint64_t size = 0;
    std::uint32_t crc = 0;  // CRC-32 of the bundle data (the file after its 32-byte head)
    std::string sha256;     // of the whole file, lower-case hexadecimal
};

struct ManifestAsset {
    std::string path;  // "Assets/GameMain/Entry/Corvid.prefab"
    std::string bundle;
};

struct PackageManifest {
    std::string package;
    std::string version;
    // Grows from one build to the next; a client never installs a manifest whose sequence is
    // below one it has installed.
    std::uint64_t sequence = 0;
    std::vector<ManifestBundle> bundles;
    std::vector<ManifestAsset> assets;

    // The plain JSON bytes, in a fixed order, so that the same content gives the same bytes.
    std::string Write() const;
    // Reads and checks plain JSON bytes: the format tag, safe and unique names, sizes, CRCs and
    // hashes of the right form, every asset in a listed bundle. None, with `error`, otherwise.
    static std::optional<PackageManifest> Parse(std::span<const std::uint8_t> bytes,
                                                std::string& error);
};

// Package names, versions and file names become parts of file names and addresses, so they are
// kept to [A-Za-z0-9._-], 1 to 128 characters, not starting with "." (which also rules out "."
// and "..").
bool IsSafeName(std::string_view name);

std::string PackageVersionFileName(std::string_view package);
std::string ManifestFileName(std::string_view package, std::string_view version);
std::string ManifestSignatureFileName(std::string_view package, std::string_view version);
std::string BundleFileName(std::string_view bundleName, std::string_view sha256);

}  // namespace engine
