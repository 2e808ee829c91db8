/*
 * Makes Ed25519 keys and uses them to sign and verify through OpenSSL. The private key travels as
 * PEM text, the public key as 64 hexadecimal digits and the signature as raw bytes. Signing and
 * deriving the public key both start at ReadPrivateKey, while verifying needs only the public
 * text. Each OpenSSL object sits in a unique_ptr with its free function, so the early returns
 * release it.
 */
#include "engine/assets/Signature.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <vector>

#include "engine/assets/Digest.h"

namespace engine {
namespace {

constexpr std::size_t kPublicKeySize = 32;

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;
using MdContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// The key is null exactly when `error` has been set, so callers test only the key. A valid PEM key
// of another kind, such as RSA, is refused too.
Key ReadPrivateKey(std::string_view pem, std::string& error) {
    // The BIO reads from the caller's text without copying it, so `pem` must outlive it.
    Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
    Key key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr,
            &EVP_PKEY_free);
    if (!key) {
        error = "the signing key is no PEM private key";
    } else if (EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) {
        error = "the signing key is no Ed25519 key";
        key.reset();
    }
    return key;
}

std::optional<std::string> RawPublicHex(EVP_PKEY* key) {
    std::uint8_t raw[kPublicKeySize];
    // Goes in as the room in `raw` and comes back as the bytes written.
    std::size_t length = sizeof raw;
    if (EVP_PKEY_get_raw_public_key(key, raw, &length) != 1 || length != kPublicKeySize) {
        return std::nullopt;
    }
    return ToHex(raw);
}

}  // namespace

bool IsPublicKeyText(std::string_view text) {
    return text.size() == kPublicKeySize * 2 && FromHex(text).has_value();
}

std::optional<SigningKeyPair> GenerateSigningKeyPair() {
    Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free);
    if (!key) return std::nullopt;
    Bio bio(BIO_new(BIO_s_mem()), &BIO_free);
    // No cipher is given, so the private key comes out as unencrypted PEM and the caller must
    // guard the text.
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr,
                                         nullptr) != 1) {
        return std::nullopt;
    }
    char* data = nullptr;
    // `data` points into the BIO's own memory, so the text is copied into the result before the
    // BIO is freed.
    const long length = BIO_get_mem_data(bio.get(), &data);
    std::optional<std::string> publicHex = RawPublicHex(key.get());
    if (length <= 0 || !publicHex) return std::nullopt;
    return SigningKeyPair{std::string(data, static_cast<std::size_t>(length)),
                          std::move(*publicHex)};
}

std::optional<std::string> PublicKeyOfPrivate(std::string_view privatePem, std::string& error) {
    const Key key = ReadPrivateKey(privatePem, error);
    if (!key) return std::nullopt;
    std::optional<std::string> hex = RawPublicHex(key.get());
    if (!hex) error = "the public half of the signing key cannot be read";
    return hex;
}

std::optional<std::string> SignMessage(std::string_view privatePem,
                                       std::span<const std::uint8_t> message, std::string& error) {
    const Key key = ReadPrivateKey(privatePem, error);
    if (!key) return std::nullopt;
    const MdContext context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    std::string signature(kSignatureSize, '\0');
    std::size_t length = signature.size();
    // The digest argument is null because Ed25519 does its own hashing; OpenSSL refuses a digest
    // here. It also takes the whole message in one call, so there are no update steps.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       message.data(), message.size()) != 1 ||
        length != kSignatureSize) {
        error = "signing failed";
        return std::nullopt;
    }
    return signature;
}

bool VerifySignature(std::string_view publicHex, std::span<const std::uint8_t> message,
                     std::span<const std::uint8_t> signature, std::string& error) {
    // The form is checked first, so `raw` holds 32 bytes whenever it is set.
    const std::optional<std::string> raw =
        IsPublicKeyText(publicHex) ? FromHex(publicHex) : std::nullopt;
    if (!raw) {
        error = "the manifest public key is not 64 hexadecimal digits";
        return false;
    }
    if (signature.size() != kSignatureSize) {
        error = "the signature has " + std::to_string(signature.size()) + " bytes, not " +
                std::to_string(kSignatureSize);
        return false;
    }
    const Key key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                              reinterpret_cast<const unsigned char*>(raw->data()),
                                              raw->size()),
                  &EVP_PKEY_free);
    const MdContext context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!key || !context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        error = "the manifest public key cannot be used";
        return false;
    }
    // Compared with 1 because a mismatch gives 0 and other errors may give a negative number,
    // which a plain truth test would take for a match.
    if (EVP_DigestVerify(context.get(), signature.data(), signature.size(), message.data(),
                         message.size()) != 1) {
        error = "the signature does not match";
        return false;
    }
    return true;
}

}  // namespace engine
