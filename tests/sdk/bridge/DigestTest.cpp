/*
 * Checks file digests, in-memory hash algorithms and hex formatting against fixed values and
 * against each other. The file tests write content into a temporary folder and hand its path to
 * HashHelper and DigestUtils; the Digest tests mostly hash spans directly. A missing file or a
 * folder gives empty text, while a read that fails with an I/O error throws, and the tests keep
 * these two outcomes apart. The HashAlgorithm objects hold state: blocks are fed in order, and the
 * final block yields the digest and resets the object for the next input.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <system_error>

#include "TempFolderTest.h"
#include "engine/core/Log.h"
#include "sdk/bridge/Crc32.h"
#include "sdk/bridge/DigestUtils.h"
#include "sdk/bridge/HashAlgorithm.h"
#include "sdk/bridge/HashHelper.h"

namespace {

using namespace NeboZenkoSDK_Common;

// The span borrows the text's storage, so the string must outlive each use of it. A literal's
// closing NUL is not included: "123456789" gives nine bytes.
std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

using DigestFiles = TempFolderTest;

TEST_F(DigestFiles, FileDigestsByAlgorithm) {
    struct Case {
        std::string_view content;
        std::string_view crc32;
        std::string_view md5;
        std::string_view sha1;
    };
    // The empty row matters beyond its values: an empty file has a real digest, which sets it
    // apart from a missing file, whose digest text is "".
    const Case cases[] = {
        {"123456789", "cbf43926", "25f9e794323b453885f5181f1b624d0b",
         "f7c3bc1d808e04732adf679965ccc34ca7ae3441"},
        {"", "00000000", "d41d8cd98f00b204e9800998ecf8427e",
         "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "352441c2", "900150983cd24fb0d6963f7d28e17f72",
         "a9993e364706816aba3e25717850c26c9cd0d89d"},
    };
    for (const Case& c : cases) {
        const std::string path = Write("file.bin", c.content);
        EXPECT_EQ(HashHelper::ComputeCRC32(path), c.crc32) << c.content;
        EXPECT_EQ(HashHelper::ComputeMD5(path), c.md5) << c.content;
        EXPECT_EQ(HashHelper::ComputeSHA1(path), c.sha1) << c.content;
        // encode takes a path, not text, and must agree with the SHA-1 column.
        EXPECT_EQ(DigestUtils::encode(path), c.sha1) << c.content;
    }
}

TEST_F(DigestFiles, LargeFilesAreReadWhole) {
    // More than one read chunk, and not a multiple of it.
    std::string content(3 * 1024 * 1024 + 17, '\0');
    // Neighbouring bytes differ (3, 10, 17 and so on, modulo 256), so a lost tail or a dropped
    // byte changes the digests.
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + 3);
    const std::string path = Write("large.bin", content);
    // The in-memory hash of the same bytes is the expected value, so this checks only the chunked
    // reading; the algorithms themselves are pinned by fixed values elsewhere.
    EXPECT_EQ(HashHelper::ComputeCRC32(path),
              DigestUtils::getFormattedText(Crc32().ComputeHash(Bytes(content))));
    EXPECT_EQ(HashHelper::ComputeSHA1(path),
              DigestUtils::getFormattedText(EvpHashAlgorithm::SHA1()->ComputeHash(Bytes(content))));
}

TEST_F(DigestFiles, MissingFilesGiveEmptyTextAndAreNotCreated) {
    const std::string missing = (m_folder / "missing.bin").string();
    const std::string inMissingFolder = (m_folder / "none" / "missing.bin").string();
    // A name that holds a NUL byte names no file, not the file before the byte; names too long
    // for the system name none either.
    const std::string existing = Write("file.bin", "abc");
    const std::string withNul = existing + std::string(1, '\0') + "x";
    // 300 characters exceed the 255 bytes that common Linux file systems allow for one name.
    const std::string longName = (m_folder / std::string(300, 'a')).string();
    // Repeated slashes would collapse to the folder itself, but 5000 of them exceed Linux's path
    // limit of 4096 bytes.
    const std::string longPath = m_folder.string() + std::string(5000, '/');
    for (const std::string& path : {missing, inMissingFolder, m_folder.string(), std::string(),
                                    withNul, longName, longPath}) {
        EXPECT_EQ(HashHelper::ComputeCRC32(path), "") << path;
        EXPECT_EQ(HashHelper::ComputeMD5(path), "") << path;
        EXPECT_EQ(HashHelper::ComputeSHA1(path), "") << path;
        EXPECT_EQ(DigestUtils::encode(path), "") << path;
    }
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "none"));
    // No path gives no digest, which is distinct from the empty text for a path that cannot be
    // read.
    EXPECT_EQ(DigestUtils::encode(std::nullopt), std::nullopt);
}

TEST(Digest, ReadFailuresReachTheCaller) {
    // Reading a process's own memory file at offset 0 fails with an I/O error.
    const int probe = ::open("/proc/self/mem", O_RDONLY);
    // GTEST_SKIP returns from the test, so the close below never sees a negative descriptor.
    if (probe < 0) GTEST_SKIP() << "no /proc/self/mem here";
    ::close(probe);
    EXPECT_THROW(HashHelper::ComputeMD5("/proc/self/mem"), std::system_error);
}

TEST(Digest, FeedingInPiecesEqualsFeedingWhole) {
    const std::string input = "The quick brown fox jumps over the lazy dog";
    // Factories rather than objects, so that each check can start from a fresh state.
    const std::function<std::unique_ptr<HashAlgorithm>()> makers[] = {
        [] { return std::make_unique<Crc32>(); },
        [] { return EvpHashAlgorithm::MD5(); },
        [] { return EvpHashAlgorithm::SHA1(); },
    };
    for (const auto& make : makers) {
        const auto whole = make()->ComputeHash(Bytes(input));
        // The input has 43 bytes. Splits 0 and 43 make the first or the second block empty, and 20
        // splits it into 20 and 23.
        for (std::size_t split : {std::size_t{0}, std::size_t{1}, std::size_t{20}, input.size()}) {
            auto algorithm = make();
            algorithm->TransformBlock(Bytes(input), 0, split);
            algorithm->TransformBlock(Bytes(input), split, input.size() - split);
            EXPECT_EQ(algorithm->TransformFinalBlock(), whole) << split;
            // The final block starts the algorithm over.
            EXPECT_EQ(algorithm->ComputeHash(Bytes(input)), whole) << split;
        }
        // Offset 40 plus 10 bytes ends at 50, past the 43 bytes of input, so the range is refused
        // instead of read.
        EXPECT_THROW(make()->TransformBlock(Bytes(input), 40, 10), std::out_of_range);
    }
}

TEST(Digest, Crc32Computations) {
    const auto check = Bytes("123456789");
    EXPECT_EQ(Crc32::Compute(check), 0xCBF43926u);
    EXPECT_EQ(Crc32::Compute(Crc32::DefaultSeed, check), Crc32::Compute(check));
    EXPECT_EQ(Crc32::Compute(Crc32::DefaultPolynomial, Crc32::DefaultSeed, check), 0xCBF43926u);
    // The Castagnoli polynomial, reflected, gives CRC-32C.
    EXPECT_EQ(Crc32::Compute(0x82F63B78u, 0xFFFFFFFFu, check), 0xE3069283u);
    // The digest bytes run from the most significant down: 0xE3069283 becomes E3 06 92 83.
    EXPECT_EQ(Crc32(0x82F63B78u, 0xFFFFFFFFu).ComputeHash(check),
              (std::vector<std::uint8_t>{0xE3, 0x06, 0x92, 0x83}));
    // A seed is used as given, not complemented first.
    EXPECT_EQ(Crc32::Compute(0u, Bytes("")), 0xFFFFFFFFu);
}

TEST(Digest, HexTexts) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::string_view upper;
        std::string_view lower;
    };
    // Each byte takes two digits, so 10 is "0A" and not "A". 0x7f and 0x80 lie on either side of
    // the sign bit, where a sign-extended byte would show extra digits.
    const Case cases[] = {
        {{}, "", ""},
        {{10, 255}, "0AFF", "0aff"},
        {{0, 1, 0x7f, 0x80}, "00017F80", "00017f80"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DigestUtils::bytesToHex(c.bytes), c.upper);
        EXPECT_EQ(DigestUtils::getFormattedText(c.bytes), c.lower);
    }
}

TEST(Digest, Md5OfText) {
    EXPECT_EQ(DigestUtils::EncryptWithMD5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(DigestUtils::getMD5("中文"), "a7bac2239fcdcb3a067903d8077c4a07");
    EXPECT_THROW(DigestUtils::EncryptWithMD5(std::nullopt), std::invalid_argument);
    // Opened after the throwing call above, so the count covers getMD5 alone, which logs one error
    // and returns "" where EncryptWithMD5 throws.
    engine::ScopedLogCapture capture;
    EXPECT_EQ(DigestUtils::getMD5(std::nullopt), "");
    EXPECT_EQ(capture->Count(engine::LogLevel::Error), 1u);
}

}  // namespace
