/*
 * Reads and writes bundle data: a magic, a JSON table of contents and the assets' bytes in one
 * row. Open does the reading for both load forms: it takes the file from the offset to its end,
 * checks the checksum, the magic and each table entry, and hands out a bundle only when all of
 * them hold. LoadAsset then turns an entry's slice of the payload into an asset on demand, relying
 * on the ranges that Open has checked. WriteBundleData produces the layout that Open expects, so a
 * change to one side needs the same change on the other.
 */
#include "engine/assets/AssetBundle.h"

#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/assets/Digest.h"
#include "engine/core/Log.h"
#include "engine/core/TypeInfo.h"
#include "engine/templates/Sprite.h"
#include "engine/templates/TemplateAsset.h"
#include "engine/templates/TextAsset.h"

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

// Both magics are eight characters long; kDataPrefix and the substr calls in Open count on that.
// Open compares only the data magic, so its offset has to point past the head.
constexpr std::string_view kHeadMagic = "STGHEAD1";
constexpr std::string_view kDataMagic = "STGBNDL1";
constexpr std::size_t kDataPrefix = 12;  // magic and table length

struct KindName {
    BundleAssetKind kind;
    std::string_view name;
};
constexpr KindName kKindNames[] = {
    {BundleAssetKind::Template, "template"},
    {BundleAssetKind::Text, "text"},
    {BundleAssetKind::Bytes, "bytes"},
    {BundleAssetKind::Sprite, "sprite"},
};

// Text and Bytes share TextAsset. The classes here have to match what the switch in LoadAsset
// builds, because LoadAsset checks the requested type against this answer before it builds
// anything.
const TypeInfo& ClassOf(BundleAssetKind kind) {
    switch (kind) {
        case BundleAssetKind::Template: return *TypeInfo::Of<TemplateAsset>();
        case BundleAssetKind::Sprite: return *TypeInfo::Of<Sprite>();
        case BundleAssetKind::Text:
        case BundleAssetKind::Bytes: break;
    }
    return *TypeInfo::Of<TextAsset>();
}

// The file name without its extension ("Corvid.prefab" gives "Corvid"); a sprite also loses
// ".sprite" ("logo.sprite.json" gives "logo").
std::string AssetNameOf(std::string_view path, BundleAssetKind kind) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
    // For the sprite "ui/logo.sprite.json" the steps give "logo.sprite.json", then "logo.sprite",
    // then "logo".
    std::string name(path.substr(path.rfind('/') + 1));
    // A dot in first place starts no extension: ".config" keeps its name.
    if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
    if (kind == BundleAssetKind::Sprite && name.ends_with(".sprite")) {
        name.resize(name.size() - std::string_view(".sprite").size());
    }
    return name;
}

// Low byte first, and bits above the given byte count are dropped: 258 in 4 bytes becomes 02 01 00
// 00.
void PutLittleEndian(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFU));
}

std::uint32_t ReadU32(std::string_view bytes) {
    std::uint32_t value = 0;
    // Starts at the highest byte, so 02 01 00 00 gives 258 again. The cast to an unsigned byte
    // keeps a char above 127 from filling the upper bits with its sign. The caller has to pass at
    // least four bytes.
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(i)]);
    }
    return value;
}

std::optional<std::string> ReadFrom(const std::filesystem::path& file, std::uint64_t offset,
                                    std::string& error) {
    // Opened at its end, so that tellg below gives the file's size.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) {
        error = "cannot open \"" + file.string() + "\"";
        return std::nullopt;
    }
    const auto end = static_cast<std::uint64_t>(in.tellg());
    if (end < offset) {
        error = "\"" + file.string() + "\" has " + std::to_string(end) +
                " bytes, fewer than the offset " + std::to_string(offset);
        return std::nullopt;
    }
    std::string data(end - offset, '\0');
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    if (!in) {
        error = "cannot read \"" + file.string() + "\"";
        return std::nullopt;
    }
    return data;
}

}  // namespace

std::string_view BundleAssetKindName(BundleAssetKind kind) {
    for (const KindName& k : kKindNames) {
        if (k.kind == kind) return k.name;
    }
    return "bytes";
}

std::optional<BundleAssetKind> BundleAssetKindFromName(std::string_view name) {
    for (const KindName& k : kKindNames) {
        if (k.name == name) return k.kind;
    }
    return std::nullopt;
}

AssetBundle::~AssetBundle() = default;

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::filesystem::path& file,
                                                       std::uint32_t crc, std::uint64_t offset) {
    std::string error;
    std::shared_ptr<AssetBundle> bundle = Open(file, crc, offset, error);
    if (!bundle) Log::Error("AssetBundle: " + error);
    return bundle;
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(
    const std::filesystem::path& file, std::uint32_t crc, std::uint64_t offset) {
    auto request = std::make_shared<AssetBundleCreateRequest>(file, crc, offset);
    request->StartOperation();
    return request;
}

std::shared_ptr<AssetBundle> AssetBundle::Open(const std::filesystem::path& file, std::uint32_t crc,
                                               std::uint64_t offset, std::string& error) {
    std::optional<std::string> data = ReadFrom(file, offset, error);
    if (!data) return nullptr;
    const std::string source = "\"" + file.string() + "\"";
    // A given checksum covers everything from the offset to the end of the file, magic and table
    // included, so nothing is parsed before it matches.
    if (crc != 0 && Crc32(*data) != crc) {
        error = source + ": the bundle data fails its CRC check";
        return nullptr;
    }
    // The length test comes first: with 12 bytes certain, the length field can be read and the
    // subtraction below cannot wrap.
    if (data->size() < kDataPrefix || std::string_view(*data).substr(0, 8) != kDataMagic) {
        error = source + ": no bundle data at offset " + std::to_string(offset);
        return nullptr;
    }
    const std::uint64_t tableSize = ReadU32(std::string_view(*data).substr(8, 4));
    if (tableSize > data->size() - kDataPrefix) {
        error = source + ": the table of contents runs past the end";
        return nullptr;
    }
    const Json table = Json::parse(
        data->begin() + kDataPrefix,
        data->begin() + static_cast<std::ptrdiff_t>(kDataPrefix + tableSize), nullptr, false);
    if (table.is_discarded() || !table.is_object() || !table.contains("name") ||
        !table["name"].is_string() || !table.contains("assets") || !table["assets"].is_array()) {
        error = source + ": the table of contents is not {\"name\": ..., \"assets\": [...]}";
        return nullptr;
    }
    auto bundle = std::shared_ptr<AssetBundle>(new AssetBundle());
    bundle->m_name = table["name"].get<std::string>();
    bundle->m_source = file.string();
    // The bytes are read once; the payload keeps them without a second copy.
    data->erase(0, kDataPrefix + tableSize);
    bundle->m_payload = std::move(*data);
    const std::uint64_t payloadSize = bundle->m_payload.size();
    for (const Json& item : table["assets"]) {
        // Asking for unsigned numbers rules out negative and fractional offsets and sizes. The
        // tests stop at the first failure, so item[...] is not asked for a key that is absent.
        const bool shaped = item.is_object() && item.contains("path") && item["path"].is_string() &&
                            item.contains("kind") && item["kind"].is_string() &&
                            item.contains("offset") && item["offset"].is_number_unsigned() &&
                            item.contains("size") && item["size"].is_number_unsigned();
        const std::optional<BundleAssetKind> kind =
            shaped ? BundleAssetKindFromName(item["kind"].get<std::string>()) : std::nullopt;
        if (!kind) {
            error = source + ": an asset entry is not {path, kind, offset, size} of a known kind";
            return nullptr;
        }
        const auto start = item["offset"].get<std::uint64_t>();
        const auto size = item["size"].get<std::uint64_t>();
        // Compared by subtraction, as start + size could wrap around 64 bits. With a payload of
        // 100 bytes, start 90 and size 20 fail, since 20 exceeds the 10 bytes left.
        if (start > payloadSize || size > payloadSize - start) {
            error =
                source + ": asset \"" + item["path"].get<std::string>() + "\" runs past the end";
            return nullptr;
        }
        const auto [it, inserted] = bundle->m_entries.try_emplace(
            item["path"].get<std::string>(), Entry{*kind, start, size, nullptr});
        if (!inserted) {
            error = source + ": asset \"" + it->first + "\" is listed twice";
            return nullptr;
        }
    }
    return bundle;
}

bool AssetBundle::Contains(std::string_view path) const {
    return m_entries.find(path) != m_entries.end();
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    names.reserve(m_entries.size());
    for (const auto& [path, entry] : m_entries) names.push_back(path);
    return names;
}

// The type is checked before a kept asset is returned, so a second load that asks for an unrelated
// type is refused as well. The pointer stays the bundle's own; callers must not delete it.
Asset* AssetBundle::LoadAsset(std::string_view path, const TypeInfo& type, std::string& error) {
    const auto it = m_entries.find(path);
    if (it == m_entries.end()) {
        error = "bundle \"" + m_name + "\" holds no asset \"" + std::string(path) + "\"";
        return nullptr;
    }
    Entry& entry = it->second;
    const TypeInfo& actual = ClassOf(entry.kind);
    if (!actual.Is(type)) {
        error =
            "asset \"" + std::string(path) + "\" is a " + actual.name() + ", not a " + type.name();
        return nullptr;
    }
    if (entry.asset != nullptr) return entry.asset.get();
    // A copy, as a TextAsset takes its bytes over while the payload has to stay whole for the
    // other entries.
    std::string bytes = m_payload.substr(entry.offset, entry.size);
    std::string name = AssetNameOf(path, entry.kind);
    const std::string source = m_name + ":" + std::string(path);
    std::unique_ptr<Asset> asset;
    switch (entry.kind) {
        case BundleAssetKind::Template:
            asset = TemplateAsset::FromBytes(bytes, std::move(name), m_resolver, source);
            break;
        case BundleAssetKind::Sprite:
            asset = Sprite::FromBytes(bytes, std::move(name), source);
            break;
        case BundleAssetKind::Text:
        case BundleAssetKind::Bytes:
            asset = std::make_unique<TextAsset>(std::move(name), std::move(bytes));
            break;
    }
    // Nothing is kept on failure, so the next load of this path builds again.
    if (asset == nullptr) {
        error = "asset \"" + std::string(path) + "\" is not a well-formed " +
                std::string(BundleAssetKindName(entry.kind)) + " (the log says why)";
        return nullptr;
    }
    asset->SetAssetPath(std::string(path));
    entry.asset = std::move(asset);
    return entry.asset.get();
}

// ---- Load request
// --------------------------------------------------------------------------------

AssetBundleCreateRequest::AssetBundleCreateRequest(std::filesystem::path file, std::uint32_t crc,
                                                   std::uint64_t offset)
    : m_file(std::move(file)), m_crc(crc), m_offset(offset) {}

// Reads and checks the whole bundle within one update, so the request ends here either way. The
// reason goes into the operation's error and not into the log.
void AssetBundleCreateRequest::OnUpdate() {
    std::string error;
    m_bundle = AssetBundle::Open(m_file, m_crc, m_offset, error);
    if (m_bundle) {
        Succeed();
    } else {
        Fail(std::move(error));
    }
}

// ---- Writing
// -------------------------------------------------------------------------------------

std::string WriteBundleData(std::string_view bundleName, const std::vector<BundleSource>& assets) {
    // Offsets count from the first asset byte, not from the start of the data: assets of 10 and 5
    // bytes get 0 and 10, however long the table turns out. That lets the table be written before
    // its own length is known.
    Json list = Json::array();
    std::uint64_t offset = 0;
    for (const BundleSource& asset : assets) {
        list.push_back({{"path", asset.path},
                        {"kind", BundleAssetKindName(asset.kind)},
                        {"offset", offset},
                        {"size", asset.bytes.size()}});
        offset += asset.bytes.size();
    }
    const std::string table = Json{{"name", bundleName}, {"assets", std::move(list)}}.dump();
    std::string data(kDataMagic);
    PutLittleEndian(data, table.size(), 4);
    data += table;
    for (const BundleSource& asset : assets) data += asset.bytes;
    return data;
}

// 8 bytes of magic, 8 of length and 4 of CRC make 20; the resize fills the other 12 with zeros.
std::string WriteBundleHead(std::uint64_t dataSize, std::uint32_t crc) {
    std::string head(kHeadMagic);
    PutLittleEndian(head, dataSize, 8);
    PutLittleEndian(head, crc, 4);
    head.resize(kBundleHeadSize, '\0');
    return head;
}

}  // namespace engine
