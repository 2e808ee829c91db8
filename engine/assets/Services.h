#pragma once
// The services a package is given by whoever sets it up: where remote files live, how bundle
// files are opened, and how stored manifests are unscrambled (and, on the build side, scrambled).
// The launcher implements them; the asset system calls them on the main thread.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class AssetBundle;
class AssetBundleCreateRequest;

// Addresses of remote files, by file name ("DefaultPackage.version", "entry_0f3c....bundle").
// A failed request is tried again at the fallback address.
class IRemoteServices {
public:
    virtual ~IRemoteServices() = default;
    virtual std::string GetRemoteMainURL(const std::string& fileName) = 0;
    virtual std::string GetRemoteFallbackURL(const std::string& fileName) = 0;
};

// One bundle file to open: the file holding it (already checked against the manifest's size and
// SHA-256) and the CRC-32 its bundle data must have.
struct DecryptFileInfo {
    std::string BundleName;
    std::string FileLoadPath;
    std::uint32_t FileLoadCRC = 0;
};

// What an open gives: a bundle (synchronous open), or the engine's load request (asynchronous
// open), or neither when the file cannot be opened.
struct DecryptResult {
    std::shared_ptr<AssetBundle> Result;
    std::shared_ptr<AssetBundleCreateRequest> CreateRequest;
};

// Opens bundle files; AssetBundle::LoadFromFile and LoadFromFileAsync at the offset where the
// bundle data begins are the usual implementation. The fallback is asked when the open gave
// nothing.
class IDecryptionServices {
public:
    virtual ~IDecryptionServices() = default;
    virtual DecryptResult LoadAssetBundle(const DecryptFileInfo& fileInfo) = 0;
    virtual DecryptResult LoadAssetBundleAsync(const DecryptFileInfo& fileInfo) = 0;
    virtual DecryptResult LoadAssetBundleFallback(const DecryptFileInfo& fileInfo) = 0;
};

// Unscrambles the bytes of a stored manifest before its signature is checked. May throw; the
// manifest is then refused with the exception's message.
class IManifestRestoreServices {
public:
    virtual ~IManifestRestoreServices() = default;
    virtual std::vector<std::uint8_t> RestoreManifest(std::span<const std::uint8_t> fileData) = 0;
};

// The build side's twin: scrambles a manifest before it is written.
class IManifestProcessServices {
public:
    virtual ~IManifestProcessServices() = default;
    virtual std::vector<std::uint8_t> ProcessManifest(std::span<const std::uint8_t> fileData) = 0;
};

}  // namespace engine
