#pragma once
// Checksums and digests of package files: the CRC-32 that a bundle's data is opened with, and the
// SHA-256 that the manifest lists for every file (OpenSSL EVP).
//
// Safe from any thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

// The bytes of a text, as the byte views that digests, signatures and manifest hooks take.
inline std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// CRC-32 as zlib and PNG compute it (reflected polynomial 0xEDB88320).
std::uint32_t Crc32(std::span<const std::uint8_t> data);
std::uint32_t Crc32(std::string_view data);

// SHA-256 as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::span<const std::uint8_t> data);
std::string Sha256Hex(std::string_view data);

struct FileDigest {
    std::uint64_t size = 0;
    std::string sha256;  // lower-case hexadecimal
};
// Size and SHA-256 of a file, read in pieces; none when it cannot be read.
std::optional<FileDigest> DigestFile(const std::filesystem::path& file);

// Lower-case hexadecimal of bytes, and back (none unless every character is a hex digit and the
// count is even).
std::string ToHex(std::span<const std::uint8_t> bytes);
std::optional<std::string> FromHex(std::string_view hex);

}  // namespace engine
