/*
 * Turns seed strings into AES key and IV bytes, runs module bytes through OpenSSL in either
 * direction, and XORs manifests with a repeating key. GenerateMagic1 and GenerateMagic2 differ in
 * the direction they pass to RunAes, and both answer its failure by giving back their input. The
 * XOR side throws on bad arguments instead; its overloads and both manifest services end in
 * CheckedXor.
 */
#include "launcher/HotfixHelper.h"

#include <openssl/evp.h>

#include <algorithm>
#include <limits>
#include <memory>

#include "engine/assets/Digest.h"
#include "engine/core/Log.h"
#include "engine/hotload/Runtime.h"

namespace {

using Bytes = HotfixHelper::Bytes;

// AES-256 takes a 32-byte key and CBC a 16-byte IV. OpenSSL gets bare pointers and reads that many
// bytes, so a shorter array would be read past its end.
constexpr int kKeyLength = 32;
constexpr int kIvLength = 16;

// AES-256-CBC with PKCS#7 padding (OpenSSL's default); no value on any failure. The output is
// written by the cipher alone: nothing fills it first.
std::optional<Bytes> RunAes(std::span<const std::uint8_t> input, bool encrypt,
                            const HotfixHelper::ModuleSeeds& seeds) {
    const Bytes key = HotfixHelper::MagicKey1(seeds);
    const Bytes iv = HotfixHelper::MagicKey2(seeds);
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(
        EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context) return std::nullopt;
    if (EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data(),
                          encrypt ? 1 : 0) != 1) {
        return std::nullopt;
    }
    // Padding adds 1 to 16 bytes when encrypting: 16 bytes in give 32 out, and 20 also give 32.
    // One spare block covers either direction, and the last resize cuts off what was not written.
    const auto blockSize = static_cast<std::size_t>(EVP_CIPHER_CTX_block_size(context.get()));
    Bytes output(input.size() + blockSize);
    std::size_t written = 0;
    // OpenSSL counts in int: feed very large inputs in pieces.
    constexpr std::size_t kPiece = std::size_t{1} << 30;
    // Empty input skips the loop: encrypting then yields one block of padding from the final call,
    // and decrypting fails there.
    for (std::size_t offset = 0; offset < input.size();) {
        const std::size_t piece = std::min(kPiece, input.size() - offset);
        int outLength = 0;
        if (EVP_CipherUpdate(context.get(), output.data() + written, &outLength,
                             input.data() + offset, static_cast<int>(piece)) != 1) {
            return std::nullopt;
        }
        // Output lags behind input because the cipher holds back an incomplete block, and when
        // decrypting also the last full one, so the two positions are counted apart.
        written += static_cast<std::size_t>(outLength);
        offset += piece;
    }
    int finalLength = 0;
    if (EVP_CipherFinal_ex(context.get(), output.data() + written, &finalLength) != 1) {
        return std::nullopt;
    }
    written += static_cast<std::size_t>(finalLength);
    output.resize(written);
    return output;
}

// The key must not be empty, since key[k] is read before k wraps. With a 3-byte key, data bytes 0
// to 4 use key bytes 0, 1, 2, 0, 1.
template <class Out>
Out XorWith(std::span<const std::uint8_t> data, std::span<const std::uint8_t> key) {
    Out out(data.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < data.size(); ++i) {
        out[i] = static_cast<std::uint8_t>(data[i] ^ key[k]);
        if (++k == key.size()) k = 0;
    }
    return out;
}

// XorCrypto::Crypto's checks, then the XOR into an `Out`.
template <class Out>
Out CheckedXor(std::optional<std::span<const std::uint8_t>> data,
               std::optional<std::span<const std::uint8_t>> key) {
    // Data that is present but empty passes, and gives an empty result under a valid key.
    if (!data) throw XorCrypto::ArgumentNullException("data");
    if (!key || key->empty()) throw XorCrypto::ArgumentException("Key cannot be null or empty");
    return XorWith<Out>(*data, *key);
}

}  // namespace

HotfixHelper::Bytes HotfixHelper::MagicKey1(const ModuleSeeds& seeds) {
    return GenerateKey(seeds.keySeed, kKeyLength);
}

HotfixHelper::Bytes HotfixHelper::MagicKey2(const ModuleSeeds& seeds) {
    return GenerateKey(seeds.ivSeed, kIvLength);
}

const std::vector<std::string>& HotfixHelper::FileNames() {
    static const auto* names = new std::vector<std::string>{
        "Corvid.Nebo.Mono.dll",   "Corvid.Nebo.Model.dll", "Corvid.Nebo.ModelView.dll",
        "Corvid.Nebo.Hotfix.dll", "Stagecraft.dll",        "NeboStagecraft.Runtime.dll",
        "Tarnwick.dll",           "Tarnwick.Buff.dll",     "Corvid.Nebo.HotfixView.dll",
    };
    return *names;
}

HotfixHelper::Bytes HotfixHelper::GenerateKey(std::string_view input, int length) {
    // Checked before the cast below: -1 as a std::size_t would ask for an enormous vector.
    if (length < 0) {
        engine::Log::Error("HotfixHelper.GenerateKey: the length must not be negative");
        return {};
    }
    const std::span<const std::uint8_t> bytes = engine::AsBytes(input);
    // The explicit 0 matters: with this allocator a length alone would leave the tail unwritten.
    // "abc" at length 5 gives its three bytes and two zeros; "abcdef" gives its first five.
    Bytes key(static_cast<std::size_t>(length), 0);
    std::copy_n(bytes.begin(), std::min(bytes.size(), key.size()), key.begin());
    return key;
}

HotfixHelper::Bytes HotfixHelper::GenerateMagic1(std::span<const std::uint8_t> inputData,
                                                 const ModuleSeeds& seeds) {
    std::optional<Bytes> output = RunAes(inputData, /*encrypt=*/true, seeds);
    // A failure shows only in the result: it equals the input, while a successful encryption is 1
    // to 16 bytes longer.
    return output ? std::move(*output) : Bytes(inputData.begin(), inputData.end());
}

HotfixHelper::Bytes HotfixHelper::GenerateMagic2(std::span<const std::uint8_t> inputData,
                                                 const ModuleSeeds& seeds) {
    std::optional<Bytes> output = RunAes(inputData, /*encrypt=*/false, seeds);
    return output ? std::move(*output) : Bytes(inputData.begin(), inputData.end());
}

bool HotfixHelper::LoadMetadataForAOTAssembly(std::span<const std::uint8_t> dllBytes) {
    return engine::hotload::Runtime::Shared().RegisterMetadata(dllBytes) ==
           engine::hotload::MetadataStatus::Ok;
}

// The base is built before the member, so the message copies the name before it is moved from.
XorCrypto::ArgumentNullException::ArgumentNullException(std::string paramName)
    : std::invalid_argument("Value cannot be null. (Parameter '" + paramName + "')"),
      m_paramName(std::move(paramName)) {}

XorCrypto::Bytes XorCrypto::Crypto(std::optional<std::span<const std::uint8_t>> data,
                                   std::optional<std::span<const std::uint8_t>> key) {
    return CheckedXor<Bytes>(data, key);
}

XorCrypto::Bytes XorCrypto::Crypto(std::optional<std::span<const std::uint8_t>> data,
                                   std::optional<std::string_view> key) {
    std::optional<std::span<const std::uint8_t>> keyBytes;
    if (key) keyBytes = engine::AsBytes(*key);
    return Crypto(data, keyBytes);
}

// A bare std::nullopt would fit both optional key types equally well; this overload settles the
// choice.
XorCrypto::Bytes XorCrypto::Crypto(std::optional<std::span<const std::uint8_t>> data,
                                   std::nullopt_t) {
    return Crypto(data, std::optional<std::span<const std::uint8_t>>());
}

XorCrypto::Bytes TestRestoreManifest::RestoreManifest(
    std::span<const std::uint8_t> fileData) const {
    return XorCrypto::Crypto(fileData, std::string_view(m_Key));
}

// Bytes has its own allocator and is therefore another vector type, so this XORs straight into the
// std::vector the interface returns, with no second copy.
std::vector<std::uint8_t> TestRestoreManifest::RestoreManifest(
    std::span<const std::uint8_t> fileData) {
    return CheckedXor<std::vector<std::uint8_t>>(fileData, engine::AsBytes(m_Key));
}

XorCrypto::Bytes TestProcessManifest::ProcessManifest(
    std::span<const std::uint8_t> fileData) const {
    return XorCrypto::Crypto(fileData, std::string_view(m_Key));
}

std::vector<std::uint8_t> TestProcessManifest::ProcessManifest(
    std::span<const std::uint8_t> fileData) {
    return CheckedXor<std::vector<std::uint8_t>>(fileData, engine::AsBytes(m_Key));
}
