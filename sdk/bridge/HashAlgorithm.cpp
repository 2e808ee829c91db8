/*
 * Splits hashing into a fixed outer sequence and three virtual steps. HashAlgorithm checks each
 * range before HashCore sees it, and on the last block takes the digest from HashFinal before it
 * resets. EvpHashAlgorithm runs those steps on one OpenSSL context, owned from construction to
 * destruction, and turns a failing OpenSSL call into std::runtime_error.
 */
#include "sdk/bridge/HashAlgorithm.h"

#include <openssl/evp.h>

#include <stdexcept>
#include <string>

namespace NeboZenkoSDK_Common {

void HashAlgorithm::TransformBlock(std::span<const std::uint8_t> buffer, std::size_t start,
                                   std::size_t length) {
    // Subtracting, rather than adding start and length, avoids wrap-around for huge values. With
    // 10 bytes and start 4, length 6 passes and 7 throws.
    if (start > buffer.size() || length > buffer.size() - start) {
        throw std::out_of_range("hash input range " + std::to_string(start) + "+" +
                                std::to_string(length) + " lies outside a buffer of " +
                                std::to_string(buffer.size()) + " bytes");
    }
    HashCore(buffer, start, length);
}

std::vector<std::uint8_t> HashAlgorithm::TransformFinalBlock(std::span<const std::uint8_t> buffer) {
    TransformBlock(buffer);
    std::vector<std::uint8_t> digest = HashFinal();
    // A finalised OpenSSL context takes no more data until it is initialised again.
    Initialize();
    return digest;
}

std::unique_ptr<EvpHashAlgorithm> EvpHashAlgorithm::MD5() {
    return std::make_unique<EvpHashAlgorithm>(EVP_md5());
}

std::unique_ptr<EvpHashAlgorithm> EvpHashAlgorithm::SHA1() {
    return std::make_unique<EvpHashAlgorithm>(EVP_sha1());
}

EvpHashAlgorithm::EvpHashAlgorithm(const evp_md_st* digest)
    : m_digest(digest), m_context(EVP_MD_CTX_new()) {
    if (m_context == nullptr) throw std::runtime_error("EVP_MD_CTX_new failed");
    Initialize();
}

EvpHashAlgorithm::~EvpHashAlgorithm() {
    EVP_MD_CTX_free(m_context);
}

void EvpHashAlgorithm::Initialize() {
    if (EVP_DigestInit_ex(m_context, m_digest, nullptr) != 1) {
        throw std::runtime_error("EVP_DigestInit_ex failed");
    }
}

void EvpHashAlgorithm::HashCore(std::span<const std::uint8_t> buffer, std::size_t start,
                                std::size_t length) {
    // An empty span may hold a null pointer, so it is not passed on to OpenSSL.
    if (length == 0) return;
    if (EVP_DigestUpdate(m_context, buffer.data() + start, length) != 1) {
        throw std::runtime_error("EVP_DigestUpdate failed");
    }
}

std::vector<std::uint8_t> EvpHashAlgorithm::HashFinal() {
    std::vector<std::uint8_t> digest(EVP_MAX_MD_SIZE);
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(m_context, digest.data(), &size) != 1) {
        throw std::runtime_error("EVP_DigestFinal_ex failed");
    }
    // Cut from the largest possible size to the real one: 16 bytes for MD5, 20 for SHA-1.
    digest.resize(size);
    return digest;
}

}  // namespace NeboZenkoSDK_Common
