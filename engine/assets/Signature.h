#pragma once
// Ed25519 signatures of package manifests (OpenSSL EVP). The package builder signs with the
// private key; the client verifies with the public key from its settings before it reads a
// manifest at all.
//
// Public keys travel as 64 hexadecimal digits (the 32 raw key bytes), private keys as PKCS#8 PEM
// text, signatures as their 64 raw bytes. Private keys stay on the build side. Safe from any
// thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

inline constexpr std::size_t kSignatureSize = 64;

struct SigningKeyPair {
    std::string privatePem;
    std::string publicHex;
};

// A new key pair; none only when OpenSSL fails.
std::optional<SigningKeyPair> GenerateSigningKeyPair();

// The public half of a PEM private key; none (and `error`) when the text is no Ed25519 key.
std::optional<std::string> PublicKeyOfPrivate(std::string_view privatePem, std::string& error);

// The signature of `message`; none (and `error`) when the key is no Ed25519 private key.
std::optional<std::string> SignMessage(std::string_view privatePem,
                                       std::span<const std::uint8_t> message, std::string& error);

// True only for a well-formed public key and a signature of exactly `message` by its private
// half. `error` says which check failed.
bool VerifySignature(std::string_view publicHex, std::span<const std::uint8_t> message,
                     std::span<const std::uint8_t> signature, std::string& error);

// Whether `text` has the form of a public key (64 hexadecimal digits).
bool IsPublicKeyText(std::string_view text);

}  // namespace engine
