#pragma once
// Shared pieces of the hot-update runtime tests: the built test modules and a fresh runtime and
// player per test.

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Player.h"
#include "engine/hotload/Runtime.h"

namespace hotloadtest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "missing test file " << path;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A test module's bytes by variant ("alpha", "clash"; tests/engine/hotload/CMakeLists.txt).
inline Bytes ModuleBytes(const std::string& variant) {
    return ReadFile(std::string(HOTLOAD_TEST_MODULE_DIR) + "/" + variant + ".so");
}

// The seed's UTF-8 bytes, cut or filled up with zero bytes to `length`: how the launcher turns
// its seeds into the modules' AES key (32) and IV (16).
inline Bytes SeedBytes(std::string_view seed, std::size_t length) {
    Bytes bytes(seed.begin(), seed.end());
    bytes.resize(length, 0);
    return bytes;
}

// AES-256-CBC with PKCS#7 padding, by OpenSSL; none when the padding does not check out.
inline std::unique_ptr<Bytes> Decrypt(std::span<const std::uint8_t> encrypted, const Bytes& key,
                                      const Bytes& iv) {
    const std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> context(EVP_CIPHER_CTX_new(),
                                                                             EVP_CIPHER_CTX_free);
    auto plain = std::make_unique<Bytes>(encrypted.size() + 16);
    int written = 0;
    int last = 0;
    if (EVP_DecryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data()) != 1 ||
        EVP_DecryptUpdate(context.get(), plain->data(), &written, encrypted.data(),
                          static_cast<int>(encrypted.size())) != 1 ||
        EVP_DecryptFinal_ex(context.get(), plain->data() + written, &last) != 1) {
        return nullptr;
    }
    plain->resize(static_cast<std::size_t>(written + last));
    return plain;
}

class RuntimeTest : public ::testing::Test {
protected:
    // Declared before the player, so that the player (and every object made from a module's
    // classes) is gone before the runtime takes the classes away.
    engine::hotload::Runtime runtime;
    engine::Player player;
};

}  // namespace hotloadtest
