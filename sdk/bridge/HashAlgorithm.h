#pragma once
// Incremental hash algorithms: feed bytes in any number of pieces, then take the digest.
//
// TransformBlock feeds bytes; TransformFinalBlock feeds the last ones, gives the digest and
// starts over (Initialize), so one object can hash many inputs. Feeding in pieces gives the same
// digest as feeding everything at once. A range outside the buffer is a caller's error and
// throws std::out_of_range. MD5 and SHA-1 come from OpenSSL (EvpHashAlgorithm); Crc32 is ours.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct evp_md_ctx_st;
struct evp_md_st;

namespace NeboZenkoSDK_Common {

class HashAlgorithm {
public:
    virtual ~HashAlgorithm() = default;

    void TransformBlock(std::span<const std::uint8_t> buffer, std::size_t start,
                        std::size_t length);
    void TransformBlock(std::span<const std::uint8_t> buffer) {
        TransformBlock(buffer, 0, buffer.size());
    }
    std::vector<std::uint8_t> TransformFinalBlock(std::span<const std::uint8_t> buffer = {});
    std::vector<std::uint8_t> ComputeHash(std::span<const std::uint8_t> buffer) {
        return TransformFinalBlock(buffer);
    }

    // Starts over.
    virtual void Initialize() = 0;

protected:
    virtual void HashCore(std::span<const std::uint8_t> buffer, std::size_t start,
                          std::size_t length) = 0;
    virtual std::vector<std::uint8_t> HashFinal() = 0;
};

// A digest of OpenSSL's EVP interface.
class EvpHashAlgorithm : public HashAlgorithm {
public:
    static std::unique_ptr<EvpHashAlgorithm> MD5();
    static std::unique_ptr<EvpHashAlgorithm> SHA1();

    explicit EvpHashAlgorithm(const evp_md_st* digest);
    ~EvpHashAlgorithm() override;
    EvpHashAlgorithm(const EvpHashAlgorithm&) = delete;
    EvpHashAlgorithm& operator=(const EvpHashAlgorithm&) = delete;

    void Initialize() override;

protected:
    void HashCore(std::span<const std::uint8_t> buffer, std::size_t start,
                  std::size_t length) override;
    std::vector<std::uint8_t> HashFinal() override;

private:
    const evp_md_st* m_digest;
    evp_md_ctx_st* m_context;
};

}  // namespace NeboZenkoSDK_Common
