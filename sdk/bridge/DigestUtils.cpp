/*
 * Gives message digests as text: MD5 is computed here and written out in hexadecimal, SHA-1 is
 * passed on to HashHelper. The entry points treat a missing input differently: one throws, one
 * logs and returns an empty string, one returns none.
 */
#include "sdk/bridge/DigestUtils.h"

#include <stdexcept>

#include "engine/core/Log.h"
#include "sdk/bridge/HashAlgorithm.h"
#include "sdk/bridge/HashHelper.h"

namespace NeboZenkoSDK_Common {

// Only a missing source is refused; a present but empty one is hashed like any other.
std::string DigestUtils::EncryptWithMD5(std::optional<std::string_view> source) {
    if (!source) throw std::invalid_argument("source is none");
    auto md5 = EvpHashAlgorithm::MD5();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(source->data());
    return getFormattedText(md5->ComputeHash({bytes, source->size()}));
}

// Turns any standard exception, the one for a missing message included, into a log line and an
// empty result.
std::string DigestUtils::getMD5(std::optional<std::string_view> message) {
    try {
        return EncryptWithMD5(message);
    } catch (const std::exception& e) {
        engine::Log::Error(e.what());
        return {};
    }
}

namespace {

// Two digits per byte, high half first.
std::string HexText(std::span<const std::uint8_t> bytes, std::string_view digits) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        // For 0xAF the high half indexes digit 10 and the low half digit 15, so `digits` needs at
        // least 16 characters.
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0xF]);
    }
    return out;
}

}  // namespace

std::string DigestUtils::bytesToHex(std::span<const std::uint8_t> bytes) {
    return HexText(bytes, "0123456789ABCDEF");
}

std::string DigestUtils::getFormattedText(std::span<const std::uint8_t> bytes) {
    return HexText(bytes, HEX_DIGITS);
}

std::optional<std::string> DigestUtils::encode(std::optional<std::string_view> str) {
    if (!str) return std::nullopt;
    return HashHelper::ComputeSHA1(*str);
}

}  // namespace NeboZenkoSDK_Common
