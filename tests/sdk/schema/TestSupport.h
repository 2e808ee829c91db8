#pragma once
// Helpers for the schema's test tables: byte strings written as hexadecimal text
// (Bytes("0A 01 61")), and messages built by a row of the table.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <google/protobuf/message.h>

namespace sdk::schema::test {

inline std::string Bytes(std::string_view hex) {
    auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    std::string bytes;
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
        hex += kDigits[static_cast<unsigned char>(c) >> 4];
        hex += kDigits[static_cast<unsigned char>(c) & 0xF];
    }
    return hex;
}

// Builds a fresh message for one row of a table: Make<UserData>([](UserData& m) { ... }).
using MessageBuilder = std::function<std::unique_ptr<google::protobuf::Message>()>;

template <class M>
MessageBuilder Make(std::function<void(M&)> fill) {
    return [fill] {
        auto message = std::make_unique<M>();
        fill(*message);
        return message;
    };
}

}  // namespace sdk::schema::test
