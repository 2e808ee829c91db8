#pragma once
// CRC-32 with the reflected polynomial 0xEDB88320, the seed 0xFFFFFFFF and a final complement
// (the CRC of zlib and ISO-HDLC: "123456789" gives cbf43926). The digest is the CRC's four
// bytes, most significant first.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "sdk/bridge/HashAlgorithm.h"

namespace NeboZenkoSDK_Common {

class Crc32 : public HashAlgorithm {
public:
    static constexpr std::uint32_t DefaultPolynomial = 0xEDB88320u;
    static constexpr std::uint32_t DefaultSeed = 0xFFFFFFFFu;
    using Table = std::array<std::uint32_t, 256>;

    Crc32();
    Crc32(std::uint32_t polynomial, std::uint32_t seed);

    void Initialize() override { hash = seed; }

    // The complement of the remainder over the whole buffer, started from 0xFFFFFFFF.
    static std::uint32_t Compute(std::span<const std::uint8_t> buffer);
    // The same started from `seed` as it is (not complemented first).
    static std::uint32_t Compute(std::uint32_t seed, std::span<const std::uint8_t> buffer);
    static std::uint32_t Compute(std::uint32_t polynomial, std::uint32_t seed,
                                 std::span<const std::uint8_t> buffer);

protected:
    void HashCore(std::span<const std::uint8_t> buffer, std::size_t start,
                  std::size_t length) override;
    std::vector<std::uint8_t> HashFinal() override;

private:
    static const Table& InitializeTable(std::uint32_t polynomial, Table& scratch);
    static std::uint32_t CalculateHash(const Table& table, std::uint32_t seed,
                                       std::span<const std::uint8_t> buffer, std::size_t start,
                                       std::size_t size);
    static std::array<std::uint8_t, 4> UInt32ToBigEndianBytes(std::uint32_t x);

    std::uint32_t hash = 0;
    std::uint32_t seed = 0;
    Table table{};
};

}  // namespace NeboZenkoSDK_Common
