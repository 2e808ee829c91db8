/*
 * Computes a CRC one byte at a time from a 256-entry table. An object carries the running
 * remainder in `hash` from one HashCore call to the next, and HashFinal complements it into the
 * digest; the static Compute functions do the same in one call without an object.
 */
#include "sdk/bridge/Crc32.h"

namespace NeboZenkoSDK_Common {
namespace {

Crc32::Table BuildTable(std::uint32_t polynomial) {
    Crc32::Table table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t v = i;
        // Processes the low bit first. For i = 0x80 and the default polynomial, seven shifts bring
        // v to 1, and the eighth gives 0 ^ 0xEDB88320, which becomes entry 128.
        for (int bit = 0; bit < 8; ++bit) v = (v >> 1) ^ ((v & 1u) ? polynomial : 0u);
        table[i] = v;
    }
    return table;
}

}  // namespace

Crc32::Crc32() : Crc32(DefaultPolynomial, DefaultSeed) {}

Crc32::Crc32(std::uint32_t polynomial, std::uint32_t seed_) : seed(seed_) {
    Table scratch;
    // Copies the table into the member, as the returned reference may point at the local scratch.
    table = InitializeTable(polynomial, scratch);
    Initialize();
}

// For any other polynomial the result refers to `scratch`, so the caller must keep that alive
// while using it.
const Crc32::Table& Crc32::InitializeTable(std::uint32_t polynomial, Table& scratch) {
    // The default table is built once and shared; a function-local static is safe to reach from
    // any thread.
    static const Table defaultTable = BuildTable(DefaultPolynomial);
    if (polynomial == DefaultPolynomial) return defaultTable;
    scratch = BuildTable(polynomial);
    return scratch;
}

std::uint32_t Crc32::CalculateHash(const Table& table, std::uint32_t seed,
                                   std::span<const std::uint8_t> buffer, std::size_t start,
                                   std::size_t size) {
    std::uint32_t r = seed;
    // The caller must keep start + size within the buffer, as indexing a span isn't checked. A
    // size of 0 returns the seed unchanged.
    for (std::size_t i = start; i < start + size; ++i)
        r = table[(r ^ buffer[i]) & 0xFFu] ^ (r >> 8);
    return r;
}

// 0xCBF43926 becomes CB F4 39 26, whatever the machine's byte order.
std::array<std::uint8_t, 4> Crc32::UInt32ToBigEndianBytes(std::uint32_t x) {
    return {static_cast<std::uint8_t>(x >> 24), static_cast<std::uint8_t>(x >> 16),
            static_cast<std::uint8_t>(x >> 8), static_cast<std::uint8_t>(x)};
}

void Crc32::HashCore(std::span<const std::uint8_t> buffer, std::size_t start, std::size_t length) {
    // The remainder is stored uncomplemented, so data fed in pieces gives the same result as in
    // one run.
    hash = CalculateHash(table, hash, buffer, start, length);
}

std::vector<std::uint8_t> Crc32::HashFinal() {
    const auto bytes = UInt32ToBigEndianBytes(~hash);
    return {bytes.begin(), bytes.end()};
}

std::uint32_t Crc32::Compute(std::span<const std::uint8_t> buffer) {
    return Compute(DefaultPolynomial, DefaultSeed, buffer);
}

std::uint32_t Crc32::Compute(std::uint32_t seed, std::span<const std::uint8_t> buffer) {
    return Compute(DefaultPolynomial, seed, buffer);
}

std::uint32_t Crc32::Compute(std::uint32_t polynomial, std::uint32_t seed,
                             std::span<const std::uint8_t> buffer) {
    Table scratch;
    // To continue from an earlier result, pass its complement as the seed, because the value
    // returned here is already complemented.
    return ~CalculateHash(InitializeTable(polynomial, scratch), seed, buffer, 0, buffer.size());
}

}  // namespace NeboZenkoSDK_Common
