#pragma once
// Bundles: files that hold a package's assets (templates, text assets, bytes, sprites).
//
// A bundle file is a 32-byte head followed by the bundle data (docs/packages.md):
//
//   head   "STGHEAD1", the bundle data's length (u64) and CRC-32 (u32), little-endian, zeros
//   data   "STGBNDL1", the length (u32) of the table of contents, the table (JSON: the bundle's
//          name and, per asset, its path, kind, offset and size), then the assets' bytes
//
// A bundle is opened from a file at a byte offset (the decryption service gives 32: it skips the
// head), with the CRC-32 the manifest lists for its data; 0 skips the CRC check. Opening reads the
// whole data and checks its table; each asset is built on its first load and kept by the bundle,
// so every Ref to it reads as none once the bundle is gone.
//
// Main thread, like every asset (building one touches no scene, but the kept assets are shared).

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AsyncOperation.h"
#include "engine/templates/Asset.h"

namespace engine {

class TypeInfo;

inline constexpr std::uint64_t kBundleHeadSize = 32;

enum class BundleAssetKind { Template, Text, Bytes, Sprite };

// "template", "text", "bytes", "sprite"; and back (none for another name).
std::string_view BundleAssetKindName(BundleAssetKind kind);
std::optional<BundleAssetKind> BundleAssetKindFromName(std::string_view name);

class AssetBundleCreateRequest;

class AssetBundle {
public:
    ~AssetBundle();
    AssetBundle(const AssetBundle&) = delete;
    AssetBundle& operator=(const AssetBundle&) = delete;

    // Opens the bundle data found at `offset` in `file`. None, with the reason logged, when the
    // file cannot be read, the CRC differs or the data is no bundle.
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::filesystem::path& file,
                                                     std::uint32_t crc = 0,
                                                     std::uint64_t offset = 0);
    // The same over the coming frames, as an asset operation (AsyncOperation.h).
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(
        const std::filesystem::path& file, std::uint32_t crc = 0, std::uint64_t offset = 0);
    // The same without a log line: `error` says why.
    static std::shared_ptr<AssetBundle> Open(const std::filesystem::path& file, std::uint32_t crc,
                                             std::uint64_t offset, std::string& error);

    const std::string& name() const { return m_name; }
    bool Contains(std::string_view path) const;
    std::vector<std::string> GetAllAssetNames() const;

    // The asset at `path` if it is a `type` (or derives from it); built on first use. None, with
    // `error`, when the bundle does not hold it, it is of another kind, or its bytes do not
    // build (a malformed template).
    Asset* LoadAsset(std::string_view path, const TypeInfo& type, std::string& error);

    // Finds the assets that templates of this bundle refer to by path.
    void SetResolver(std::shared_ptr<AssetResolver> resolver) { m_resolver = std::move(resolver); }

private:
    struct Entry {
        BundleAssetKind kind;
        std::uint64_t offset;
        std::uint64_t size;
        std::unique_ptr<Asset> asset;  // once built
    };

    AssetBundle() = default;

    std::string m_name;
    std::string m_source;   // the file, for log lines
    std::string m_payload;  // the assets' bytes
    std::map<std::string, Entry, std::less<>> m_entries;
    std::shared_ptr<AssetResolver> m_resolver;
};

// The engine's bundle load request: done once the bundle is open or has failed to.
class AssetBundleCreateRequest final : public AsyncOperationBase {
public:
    AssetBundleCreateRequest(std::filesystem::path file, std::uint32_t crc, std::uint64_t offset);
    // The bundle, or none before the end and after a failure.
    const std::shared_ptr<AssetBundle>& assetBundle() const { return m_bundle; }

protected:
    void OnUpdate() override;

private:
    friend class AssetBundle;

    std::filesystem::path m_file;
    std::uint32_t m_crc;
    std::uint64_t m_offset;
    std::shared_ptr<AssetBundle> m_bundle;
};

// ---- Writing (the package builder)
// ---------------------------------------------------------------
struct BundleSource {
    std::string path;
    BundleAssetKind kind = BundleAssetKind::Bytes;
    std::string bytes;
};

// The bundle data for these assets, in their order.
std::string WriteBundleData(std::string_view bundleName, const std::vector<BundleSource>& assets);
// The 32-byte head for bundle data of this length and CRC-32.
std::string WriteBundleHead(std::uint64_t dataSize, std::uint32_t crc);

}  // namespace engine
