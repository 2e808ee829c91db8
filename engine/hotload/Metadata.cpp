/*
 * Packs a module name and a payload into a checksummed byte format and unpacks them again. The
 * writer appends the fields in file order and hashes last, so the checksum covers the header too.
 * The parser goes from cheap checks to the costly hash, each step relying on the bounds the
 * earlier ones proved, and touches its output only after the last check. Both sides share the name
 * rule and the hash helper, so a change to the layout must be made in both.
 */
#include "engine/hotload/Metadata.h"

#include <openssl/evp.h>

#include <algorithm>
#include <limits>

#include "engine/core/Log.h"

namespace engine::hotload {
namespace {

constexpr std::array<std::uint8_t, 4> kMagic = {'S', 'T', 'G', 'M'};
constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kChecksumSize = 32;
constexpr std::size_t kMaxNameLength = 255;

std::uint16_t ReadU16(const std::uint8_t* p) {
    // Built byte by byte, so neither the host's byte order nor alignment matters: 0x34 0x12 reads
    // as 0x1234.
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t ReadU32(const std::uint8_t* p) {
    // Each byte is widened to unsigned before its shift; as a promoted int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void AppendU16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void AppendU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    // Lowest byte first: 0x01020304 is written as 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
    }
}

std::array<std::uint8_t, kChecksumSize> Sha256(std::span<const std::uint8_t> bytes) {
    std::array<std::uint8_t, kChecksumSize> digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) !=
            1 ||
        length != kChecksumSize) {
        // Leaves an all-zero digest, which no real content matches: the file is then refused.
        Log::Error("Hot-update metadata: SHA-256 is unavailable");
        digest.fill(0);
    }
    return digest;
}

}  // namespace

bool IsValidModuleName(std::string_view name) {
    // Space is allowed and DEL (0x7F) is not. Bytes from 0x80 up fail whether char is signed (they
    // are negative) or unsigned (they are above 0x7F).
    return !name.empty() && name.size() <= kMaxNameLength &&
           std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

std::string_view MetadataStatusName(MetadataStatus status) {
    switch (status) {
        case MetadataStatus::Ok: return "Ok";
        case MetadataStatus::TooShort: return "TooShort";
        case MetadataStatus::BadMagic: return "BadMagic";
        case MetadataStatus::UnsupportedVersion: return "UnsupportedVersion";
        case MetadataStatus::LengthMismatch: return "LengthMismatch";
        case MetadataStatus::BadModuleName: return "BadModuleName";
        case MetadataStatus::ChecksumMismatch: return "ChecksumMismatch";
        case MetadataStatus::Conflict: return "Conflict";
    }
    // Reached only by a value outside the enumerators, such as one cast from an int.
    return "Unknown";
}

MetadataStatus ParseMetadata(std::span<const std::uint8_t> bytes, Metadata& out) {
    // At least 12 + 32 = 44 bytes, which keeps the fixed header reads below in bounds.
    if (bytes.size() < kHeaderSize + kChecksumSize) return MetadataStatus::TooShort;
    if (!std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) return MetadataStatus::BadMagic;
    const std::uint16_t version = ReadU16(bytes.data() + 4);
    if (version != kMetadataFormatVersion) return MetadataStatus::UnsupportedVersion;
    const std::uint64_t nameLength = ReadU16(bytes.data() + 6);
    const std::uint64_t payloadLength = ReadU32(bytes.data() + 8);
    // 64-bit sums: no header value can wrap around and pass.
    const std::uint64_t bodyEnd = kHeaderSize + nameLength + payloadLength;
    // Must match exactly, so trailing bytes are refused as well as missing ones. A name of 4 and a
    // payload of 10 give a bodyEnd of 26 and need a file of 58 bytes. The name view and the spans
    // below rely on this.
    if (bodyEnd + kChecksumSize != bytes.size()) return MetadataStatus::LengthMismatch;
    // Only a view into the caller's bytes; it is copied once the file is accepted.
    const std::string_view name(reinterpret_cast<const char*>(bytes.data() + kHeaderSize),
                                nameLength);
    if (!IsValidModuleName(name)) return MetadataStatus::BadModuleName;
    const auto body = bytes.first(bodyEnd);
    const auto stored = bytes.subspan(bodyEnd, kChecksumSize);
    // Hashes the header, name and payload, but not the stored checksum behind them.
    const auto computed = Sha256(body);
    if (!std::equal(computed.begin(), computed.end(), stored.begin())) {
        return MetadataStatus::ChecksumMismatch;
    }
    out.formatVersion = version;
    out.moduleName = std::string(name);
    const auto payload = bytes.subspan(kHeaderSize + nameLength, payloadLength);
    out.payload.assign(payload.begin(), payload.end());
    out.checksum = computed;
    return MetadataStatus::Ok;
}

std::vector<std::uint8_t> WriteMetadata(std::string_view moduleName,
                                        std::span<const std::uint8_t> payload) {
    if (!IsValidModuleName(moduleName)) {
        Log::Error("WriteMetadata: the module name must be 1 to 255 printable ASCII characters");
        return {};
    }
    // The length field has 32 bits; without this test the cast below would drop the high bits and
    // record a wrong length.
    if (payload.size() > std::numeric_limits<std::uint32_t>::max()) {
        Log::Error("WriteMetadata: the payload of \"" + std::string(moduleName) +
                   "\" is 4 GiB or more");
        return {};
    }
    std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
    AppendU16(out, kMetadataFormatVersion);
    // Loses nothing, since a valid name has at most 255 characters.
    AppendU16(out, static_cast<std::uint16_t>(moduleName.size()));
    AppendU32(out, static_cast<std::uint32_t>(payload.size()));
    out.insert(out.end(), moduleName.begin(), moduleName.end());
    out.insert(out.end(), payload.begin(), payload.end());
    // Must come after every other append, as the parser hashes all bytes before the checksum.
    const auto checksum = Sha256(out);
    out.insert(out.end(), checksum.begin(), checksum.end());
    return out;
}

}  // namespace engine::hotload
