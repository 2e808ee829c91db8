/*
 * Computes CRC-32 from a lookup table and SHA-256 through OpenSSL's EVP interface, and converts
 * between bytes and hexadecimal. Memory and file digests share the same steps: NewSha256 makes a
 * context, updates feed it, and FinishHex ends it. A failure in OpenSSL shows as a null context or
 * an empty string, which DigestFile turns into no result.
 */
#include "engine/assets/Digest.h"

#include <openssl/evp.h>

#include <array>
#include <fstream>
#include <memory>
#include <vector>

namespace engine {
namespace {

// Entry i is the remainder of byte i after eight reflected steps. For i = 128, seven shifts bring
// it to 1, and the eighth step gives 0xEDB88320.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

DigestContext NewSha256() {
    DigestContext context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // A context that fails to initialise is freed here, so callers test for null only.
    if (context && EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) context.reset();
    return context;
}

// Ends the digest, so the context takes no more updates. `length` cuts the oversized buffer to the
// 32 bytes of SHA-256, giving 64 digits; an empty string therefore always means failure.
std::string FinishHex(EVP_MD_CTX* context) {
    std::array<std::uint8_t, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context, digest.data(), &length) != 1) return {};
    return ToHex(std::span<const std::uint8_t>(digest.data(), length));
}

}  // namespace

std::uint32_t Crc32(std::span<const std::uint8_t> data) {
    // Starting from all ones makes leading zero bytes count. Empty input gives 0, since the final
    // XOR undoes the start value.
    std::uint32_t crc = 0xFFFFFFFFU;
    for (const std::uint8_t byte : data) crc = kCrcTable[(crc ^ byte) & 0xFFU] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFU;
}

std::uint32_t Crc32(std::string_view data) {
    return Crc32(AsBytes(data));
}

std::string Sha256Hex(std::span<const std::uint8_t> data) {
    const DigestContext context = NewSha256();
    if (!context || EVP_DigestUpdate(context.get(), data.data(), data.size()) != 1) return {};
    return FinishHex(context.get());
}

std::string Sha256Hex(std::string_view data) {
    return Sha256Hex(AsBytes(data));
}

std::optional<FileDigest> DigestFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    const DigestContext context = NewSha256();
    if (!context) return std::nullopt;
    FileDigest result;
    std::vector<char> buffer(std::size_t{1} << 16);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // The last read usually comes up short and sets the fail bit, yet its bytes still count:
        // 150000 bytes arrive as 65536, 65536 and 18928.
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got == 0) break;
        if (EVP_DigestUpdate(context.get(), buffer.data(), got) != 1) return std::nullopt;
        result.size += got;
    }
    // Tells a read error from the normal end of file, so a partly read file yields no digest.
    if (in.bad()) return std::nullopt;
    result.sha256 = FinishHex(context.get());
    if (result.sha256.empty()) return std::nullopt;
    return result;
}

std::string ToHex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        out.push_back(kDigits[byte >> 4]);
        out.push_back(kDigits[byte & 0x0F]);
    }
    return out;
}

// Takes upper-case digits as well. "4a" gives 4 and 10, so (4 << 4) | 10 = 74, the byte 'J'. Empty
// text gives an empty string, not none.
std::optional<std::string> FromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    const auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = value(hex[i]);
        const int low = value(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        out.push_back(static_cast<char>((high << 4) | low));
    }
    return out;
}

}  // namespace engine
