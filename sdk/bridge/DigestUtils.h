#pragma once
// Digests of texts and hexadecimal forms of bytes.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace NeboZenkoSDK_Common {

class DigestUtils {
public:
    static constexpr std::string_view HEX_DIGITS = "0123456789abcdef";

    // MD5 of the text's UTF-8 bytes, 32 lower-case digits. Throws std::invalid_argument for none.
    static std::string EncryptWithMD5(std::optional<std::string_view> source);
    // EncryptWithMD5, or "" (with a logged error) when it fails.
    static std::string getMD5(std::optional<std::string_view> message);
    // Two upper-case digits per byte: 10, 255 give "0AFF".
    static std::string bytesToHex(std::span<const std::uint8_t> bytes);
    // Two lower-case digits per byte: 10, 255 give "0aff".
    static std::string getFormattedText(std::span<const std::uint8_t> bytes);
    // SHA-1 of the file that the text names (HashHelper::ComputeSHA1); none for none, "" when no
    // such file exists. Read failures are thrown to the caller.
    static std::optional<std::string> encode(std::optional<std::string_view> str);
};

}  // namespace NeboZenkoSDK_Common
