// The ciphers the launcher runs over every package manifest and encrypted hot-update module.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "launcher/HotfixHelper.h"
#include "launcher/LauncherDefaults.h"

namespace {

std::vector<std::uint8_t> Data(std::int64_t size) {
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
    std::iota(data.begin(), data.end(), std::uint8_t{0});
    return data;
}

void BM_XorCryptoManifest(benchmark::State& state) {
    const std::vector<std::uint8_t> data = Data(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(XorCrypto::Crypto(data, LauncherDefaults::ManifestKey));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_XorCryptoManifest)->Arg(64 << 10)->Arg(4 << 20);

void BM_DecryptModule(benchmark::State& state) {
    const std::vector<std::uint8_t> cipher = HotfixHelper::GenerateMagic1(Data(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(HotfixHelper::GenerateMagic2(cipher));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DecryptModule)->Arg(64 << 10)->Arg(4 << 20);

}  // namespace

BENCHMARK_MAIN();
