/*
 * Converts between bytes and Base64 text by way of 24-bit groups, each holding three bytes or four
 * characters. Encoding looks up whole groups two characters at a time in kPairs and finishes a
 * short tail from the alphabet itself. Decoding maps characters back through kDecode and gives up
 * at the first breach of the strict form. Both tables are built at compile time from kAlphabet, so
 * the two directions cannot drift apart.
 */
#include "sdk/schema/Base64.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace sdk::schema {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Real values run from 0 to 63, so this marker cannot be mistaken for one.
constexpr std::uint8_t kInvalid = 0xFF;

constexpr std::array<std::uint8_t, 256> MakeDecodeTable() {
    std::array<std::uint8_t, 256> table{};
    table.fill(kInvalid);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> kDecode = MakeDecodeTable();

// The two characters of every 12-bit value: a group of three bytes is written as two pairs.
struct PairTable {
    char pairs[4096][2];
};

constexpr PairTable MakePairTable() {
    PairTable table{};
    for (std::size_t i = 0; i < 4096; ++i) {
        // The upper six bits pick the first character, the lower six the second: entry 0x4D6
        // splits into 19 and 22, "TW".
        table.pairs[i][0] = kAlphabet[i >> 6];
        table.pairs[i][1] = kAlphabet[i & 0x3F];
    }
    return table;
}

constexpr PairTable kPairs = MakePairTable();

}  // namespace

std::string Base64Encode(std::string_view bytes) {
    std::string text((bytes.size() + 2) / 3 * 4, '=');
    auto at = [&](std::size_t k) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k]));
    };
    char* out = text.data();
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3, out += 4) {
        const std::uint32_t group = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
        std::memcpy(out, kPairs.pairs[group >> 12], 2);
        std::memcpy(out + 2, kPairs.pairs[group & 0xFFF], 2);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {  // the closing '=' are already in place
        // Missing bytes count as zero: the single byte 0x4D gives 0x4D0000, whose top two sextets
        // are 19 and 16, so the text is "TQ==".
        const std::uint32_t group = at(i) << 16 | (rest == 2 ? at(i + 1) << 8 : 0);
        out[0] = kAlphabet[group >> 18 & 0x3F];
        out[1] = kAlphabet[group >> 12 & 0x3F];
        if (rest == 2) out[2] = kAlphabet[group >> 6 & 0x3F];
    }
    return text;
}

std::optional<std::string> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    // A non-empty text has at least four characters here, so looking at the last two stays in
    // range.
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    std::string bytes(text.size() / 4 * 3 - padding, '\0');
    char* out = bytes.data();
    for (std::size_t i = 0; i < text.size(); i += 4) {
        // Padding may only close the very last group.
        const std::size_t here = i + 4 == text.size() ? padding : 0;
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 4 - here; ++k) {
            const std::uint8_t value = kDecode[static_cast<unsigned char>(text[i + k])];
            if (value == kInvalid) return std::nullopt;
            group = group << 6 | value;
        }
        // Moves a short group up to where a full one would sit, so the byte shifts below serve
        // both. "TQ==" becomes 0x4D0000 and passes; "TR==" becomes 0x4D1000 and is refused.
        group <<= 6 * here;
        // The bits that padding leaves over must be zero, or two texts would decode alike.
        if ((here == 2 && (group & 0xFFFF) != 0) || (here == 1 && (group & 0xFF) != 0)) {
            return std::nullopt;
        }
        *out++ = static_cast<char>(group >> 16 & 0xFF);
        if (here < 2) *out++ = static_cast<char>(group >> 8 & 0xFF);
        if (here < 1) *out++ = static_cast<char>(group & 0xFF);
    }
    return bytes;
}

}  // namespace sdk::schema
