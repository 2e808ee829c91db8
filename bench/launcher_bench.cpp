// The ciphers the launcher runs over every package manifest and encrypted hot-update module,
// against the bare work: the manifest XOR against a plain XOR loop into a new buffer, and the
// module decryption (AES-256-CBC) against OpenSSL's EVP decryption alone, into a new buffer that
// is not filled first, with the same key and IV.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <memory>
#include <numeric>
#include <vector>

#include "bench/support/Compare.h"
#include "launcher/HotfixHelper.h"
#include "launcher/LauncherDefaults.h"

namespace {

HotfixHelper::Bytes Data(std::int64_t size) {
    HotfixHelper::Bytes data(static_cast<std::size_t>(size));
    std::iota(data.begin(), data.end(), std::uint8_t{0});
    return data;
}

void BM_XorCryptoManifest(benchmark::State& state) {
    const HotfixHelper::Bytes data = Data(state.range(0));
    const std::string_view key = LauncherDefaults::ManifestKey;
    stg::bench::Comparison compare(state, {"a plain XOR loop"});
    for (auto _ : state) {
        compare.Measure(
            [&] { benchmark::DoNotOptimize(XorCrypto::Crypto(data, key)); },
            [&] {
                std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[data.size()]);
                for (std::size_t i = 0, k = 0; i < data.size(); ++i) {
                    out[i] = static_cast<std::uint8_t>(data[i] ^ static_cast<std::uint8_t>(key[k]));
                    if (++k == key.size()) k = 0;
                }
                benchmark::DoNotOptimize(out.get());
            });
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_XorCryptoManifest)->Apply(stg::bench::Paired)->Arg(64 << 10)->Arg(4 << 20);

// EVP's AES-256-CBC decryption of `cipher` into a new buffer; the plain text's length, or -1.
long EvpDecrypt(const HotfixHelper::Bytes& cipher, const HotfixHelper::Bytes& key,
                const HotfixHelper::Bytes& iv) {
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[cipher.size() + 16]);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int written = 0;
    int last = 0;
    const bool ok =
        EVP_DecryptInit_ex(context, EVP_aes_256_cbc(), nullptr, key.data(), iv.data()) == 1 &&
        EVP_DecryptUpdate(context, out.get(), &written, cipher.data(),
                          static_cast<int>(cipher.size())) == 1 &&
        EVP_DecryptFinal_ex(context, out.get() + written, &last) == 1;
    EVP_CIPHER_CTX_free(context);
    benchmark::DoNotOptimize(out.get());
    return ok ? written + last : -1;
}

void BM_DecryptModule(benchmark::State& state) {
    const HotfixHelper::ModuleSeeds seeds{LauncherDefaults::KeySeed, LauncherDefaults::IvSeed};
    const HotfixHelper::Bytes plain = Data(state.range(0));
    const HotfixHelper::Bytes cipher = HotfixHelper::GenerateMagic1(plain, seeds);
    const HotfixHelper::Bytes key = HotfixHelper::MagicKey1(seeds);
    const HotfixHelper::Bytes iv = HotfixHelper::MagicKey2(seeds);
    if (HotfixHelper::GenerateMagic2(cipher, seeds) != plain ||
        EvpDecrypt(cipher, key, iv) != static_cast<long>(plain.size())) {
        state.SkipWithError("the module does not decrypt");
        return;
    }
    stg::bench::Comparison compare(state, {"EVP decryption alone", 1.05});
    for (auto _ : state) {
        compare.Measure(
            [&] { benchmark::DoNotOptimize(HotfixHelper::GenerateMagic2(cipher, seeds)); },
            [&] { benchmark::DoNotOptimize(EvpDecrypt(cipher, key, iv)); });
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DecryptModule)
    ->Apply(stg::bench::Paired)
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->Arg(4 << 20)
    ->Arg(16 << 20);

}  // namespace

BENCHMARK_MAIN();
