/*
 * Turns spaced hexadecimal text into bytes and bytes back into the same form.
 */
#pragma once
// Byte strings written as hexadecimal text in test tables: Bytes("0A 01 61").

#include <string>
#include <string_view>

namespace sdk::schema::test {

inline std::string Bytes(std::string_view hex) {
    // OR with 0x20 lowers a letter's case: both F and f give 15.
    auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    std::string bytes;
    // -1 marks that no first digit is waiting; for 0A, high is 0, then 0 << 4 | 10 gives 10.
    int high = -1;
    for (const char c : hex) {
        if (c == ' ') continue;
        if (high < 0) {
            high = digit(c);
        } else {
            bytes += static_cast<char>(high << 4 | digit(c));
            high = -1;
        }
    }
    return bytes;
}

inline std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (const char c : bytes) {
        if (!hex.empty()) hex += ' ';
        // Unsigned first, as byte FF in a signed char would index at -1.
        hex += kDigits[static_cast<unsigned char>(c) >> 4];
        hex += kDigits[static_cast<unsigned char>(c) & 0xF];
    }
    return hex;
}

}  // namespace sdk::schema::test
