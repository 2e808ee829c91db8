#pragma once
// Base64 by OpenSSL (EVP_EncodeBlock, EVP_DecodeBlock): the bare library that the bridge's own
// Base64 is compared with. A program that includes it links OpenSSL::Crypto.

#include <openssl/evp.h>

#include <cstddef>
#include <string>

namespace stg::bench {

inline std::string OpenSslBase64(const std::string& bytes) {
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                        reinterpret_cast<const unsigned char*>(bytes.data()),
                                        static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(written));
    return text;
}

inline std::string OpenSslUnbase64(const std::string& text) {
    std::string bytes(3 * (text.size() / 4), '\0');
    int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    // EVP_DecodeBlock counts the bytes that the padding stands for.
    for (std::size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) --written;
    bytes.resize(static_cast<std::size_t>(written < 0 ? 0 : written));
    return bytes;
}

}  // namespace stg::bench
