/*
 * Checks how the launcher turns seeds into a key and an IV, encrypts and decrypts module bytes
 * with them, and scrambles manifests with a repeating XOR key. Seeds are passed into each call, so
 * the tests can use two sets side by side, even from several threads. Expected bytes come from
 * fixed tables, from a standard tool or from a round trip. Failures differ by part: decryption
 * hands its input back unchanged, while the XOR functions throw.
 */
#include "launcher/HotfixHelper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "launcher/LauncherDefaults.h"

namespace {

using Bytes = HotfixHelper::Bytes;

// Copies the bytes of the text without a terminating zero, so sizes match the text exactly.
Bytes Of(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// Gives 7, 8, 9 and so on, wrapping from 255 to 0. Neighbouring bytes differ, so a shifted or
// swapped result does not compare equal.
Bytes Counting(std::size_t size) {
    Bytes bytes(size);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{7});
    return bytes;
}

// The seeds the sample and the tests are encrypted with.
constexpr HotfixHelper::ModuleSeeds kTestSeeds{LauncherDefaults::KeySeed, LauncherDefaults::IvSeed};

class HotfixHelperTest : public ::testing::Test {};

// The length counts bytes and may split a character: "é" is C3 A9, so a length of 1 keeps C3
// alone, and a length of 3 adds one zero.
TEST_F(HotfixHelperTest, GenerateKeyCutsOrFillsTheUtf8BytesWithZeros) {
    struct Case {
        std::string input;
        int length;
        Bytes key;
    };
    const std::vector<Case> cases = {
        {"abc", 2, Of("ab")},
        {"abc", 3, Of("abc")},
        {"abc", 5, {'a', 'b', 'c', 0, 0}},
        {"abc", 0, {}},
        {"", 4, {0, 0, 0, 0}},
        {"é", 3, {0xC3, 0xA9, 0}},  // UTF-8 bytes, not characters
        {"é", 1, {0xC3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input + " to " + std::to_string(c.length));
        EXPECT_EQ(HotfixHelper::GenerateKey(c.input, c.length), c.key);
    }
}

// The two halves are compared separately: the 24 text bytes must stay at the front, and the zeros
// fill the end.
TEST_F(HotfixHelperTest, GenerateKeyOfTwentyFourCharactersToThirtyTwoEndsInEightZeroBytes) {
    const Bytes key = HotfixHelper::GenerateKey("0123456789abcdefghijklmn", 32);
    ASSERT_EQ(key.size(), 32u);
    EXPECT_EQ(Bytes(key.begin(), key.begin() + 24), Of("0123456789abcdefghijklmn"));
    EXPECT_EQ(Bytes(key.begin() + 24, key.end()), Bytes(8, 0));
}

// Length 0 also gives an empty key, so the result alone does not show the refusal. The single
// error in the log does.
TEST_F(HotfixHelperTest, GenerateKeyRefusesANegativeLength) {
    engine::ScopedLogCapture log;
    EXPECT_EQ(HotfixHelper::GenerateKey("abc", -1), Bytes{});
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 1u);
}

// The expected key and IV are built here with resize rather than with GenerateKey, so a mistake in
// GenerateKey cannot hide on both sides. resize cuts or fills with zeros, so this holds for seeds
// of any length.
TEST_F(HotfixHelperTest, KeyAndIvComeFromTheSeeds) {
    Bytes key = Of(LauncherDefaults::KeySeed);
    key.resize(32, 0);
    Bytes iv = Of(LauncherDefaults::IvSeed);
    iv.resize(16, 0);
    EXPECT_EQ(HotfixHelper::MagicKey1(kTestSeeds), key);
    EXPECT_EQ(HotfixHelper::MagicKey2(kTestSeeds), iv);

    // A second set shows that the results follow the argument and not the default seeds: 24
    // characters are filled to 32 bytes and 8 to 16.
    const HotfixHelper::ModuleSeeds other{"ABCDEFGHIJKLMNOPQRSTUVWX", "12345678"};
    EXPECT_EQ(HotfixHelper::MagicKey1(other),
              HotfixHelper::GenerateKey("ABCDEFGHIJKLMNOPQRSTUVWX", 32));
    EXPECT_EQ(HotfixHelper::MagicKey2(other), HotfixHelper::GenerateKey("12345678", 16));
}

TEST_F(HotfixHelperTest, FileNamesListTheNineEncryptedModulesInOrder) {
    const std::vector<std::string> names = {
        "Corvid.Nebo.Mono.dll",   "Corvid.Nebo.Model.dll", "Corvid.Nebo.ModelView.dll",
        "Corvid.Nebo.Hotfix.dll", "Stagecraft.dll",        "NeboStagecraft.Runtime.dll",
        "Tarnwick.dll",           "Tarnwick.Buff.dll",     "Corvid.Nebo.HotfixView.dll",
    };
    // Comparing whole vectors makes the order count, as well as a name that is added or dropped.
    EXPECT_EQ(HotfixHelper::FileNames(), names);
}

// Made with the openssl command-line tool from the test seeds, so that what the package builder
// writes with a standard tool decrypts here.
TEST_F(HotfixHelperTest, DecryptsWhatAStandardToolEncryptedWithTheTestSeeds) {
    struct Case {
        std::string plain;
        Bytes cipher;
    };
    const std::vector<Case> cases = {
        {"Corvid",
         {0x96, 0xec, 0xbc, 0xb2, 0x09, 0x7e, 0xe7, 0x21, 0x12, 0x1d, 0x6c, 0x1d, 0xdc, 0xc6, 0x1c,
          0x24}},
        // A whole block of text gains a whole block of padding.
        {"hello hot update", {0x2a, 0x66, 0xcc, 0x23, 0xb6, 0xc4, 0x39, 0x0b, 0x5c, 0x2b, 0xd1,
                              0x9b, 0xd1, 0xdf, 0x41, 0x67, 0xde, 0x11, 0x54, 0xca, 0x3a, 0x15,
                              0x05, 0x0c, 0x21, 0xbf, 0x73, 0xd1, 0x28, 0xd5, 0x5b, 0x8a}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        // GenerateMagic2 decrypts and GenerateMagic1 encrypts. Both directions are compared with
        // the tool's bytes, since a round trip alone would also pass if both shared the same
        // mistake.
        EXPECT_EQ(HotfixHelper::GenerateMagic2(c.cipher, kTestSeeds), Of(c.plain));
        EXPECT_EQ(HotfixHelper::GenerateMagic1(Of(c.plain), kTestSeeds), c.cipher);
    }
}

// The padding adds 1 to 16 bytes: 0 and 15 bytes become 16, 16 and 17 become 32, and 1000 become
// 1008. The sizes sit on both sides of the block borders.
TEST_F(HotfixHelperTest, EncryptionRoundTripsEverySizeAndPadsToWholeBlocks) {
    for (const std::size_t size : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 1000u, 65536u}) {
        SCOPED_TRACE(size);
        const Bytes plain = Counting(size);
        const Bytes cipher = HotfixHelper::GenerateMagic1(plain, kTestSeeds);
        EXPECT_EQ(cipher.size(), (size / 16 + 1) * 16);
        // With no plain text both sides of the next check would be empty and so equal, which would
        // fail it.
        if (size > 0) {
            EXPECT_NE(Bytes(cipher.begin(), cipher.begin() + static_cast<long>(size)), plain);
        }
        EXPECT_EQ(HotfixHelper::GenerateMagic2(cipher, kTestSeeds), plain);
    }
}

// The return value does not report a failure: a caller sees it only because the bytes are still
// the ones passed in.
TEST_F(HotfixHelperTest, CipherTextThatDoesNotDecryptIsReturnedUnchanged) {
    // 40 bytes are padded to 48, so the inputs cut from it below hold 47 and 5 bytes. The last
    // input has 32 bytes, which are whole blocks, so its length alone does not rule it out.
    const Bytes cipher = HotfixHelper::GenerateMagic1(Counting(40), kTestSeeds);  // three blocks
    const std::vector<Bytes> inputs = {
        {},                                         // nothing to decrypt
        Bytes(cipher.begin(), cipher.end() - 1),    // truncated inside a block
        Bytes(cipher.begin(), cipher.begin() + 5),  // less than a block
        Counting(32),                               // not made by the cipher: bad padding
    };
    for (const Bytes& input : inputs) {
        SCOPED_TRACE(input.size());
        EXPECT_EQ(HotfixHelper::GenerateMagic2(input, kTestSeeds), input);
    }
}

TEST_F(HotfixHelperTest, AnotherKeyDoesNotDecrypt) {
    const Bytes plain = Counting(100);
    const Bytes cipher = HotfixHelper::GenerateMagic1(plain, kTestSeeds);
    // Only the key seed changes and the IV seed stays, so the key alone decides here. The wrong
    // key fails the padding check, and the cipher text comes back as it was.
    EXPECT_EQ(HotfixHelper::GenerateMagic2(cipher, {"ABCDEFGHIJKLMNOPQRSTUVWX", kTestSeeds.ivSeed}),
              cipher);
    // The right seeds still work after the failed attempt, so no key is carried over from one call
    // to the next.
    EXPECT_EQ(HotfixHelper::GenerateMagic2(cipher, kTestSeeds), plain);
}

// A decryption that read the key of one set of seeds and the IV of another would garble the
// first block and still pass the padding check.
TEST_F(HotfixHelperTest, DecryptionsWithOtherSeedsAtTheSameTimeNeverMixKeyAndIv) {
    const HotfixHelper::ModuleSeeds other{"ABCDEFGHIJKLMNOPQRSTUVWX", "12345678"};
    const Bytes plain = Counting(64);
    const Bytes cipher = HotfixHelper::GenerateMagic1(plain, kTestSeeds);
    // The threads below count on this result: with the other seeds the expected output is the
    // cipher text itself.
    ASSERT_EQ(HotfixHelper::GenerateMagic2(cipher, other), cipher);

    // Atomic, because several threads may count a mismatch at the same time.
    std::atomic<int> mixed{0};
    {
        // Leaving the scope joins the readers, so the count is final when it is checked.
        std::vector<std::jthread> readers;
        for (int t = 0; t < 4; ++t) {
            readers.emplace_back([&, t] {
                // Threads 0 and 2 use the test seeds and expect the plain text, threads 1 and 3
                // use the other seeds and expect the cipher text. A key or IV taken from the other
                // set would change one of these results.
                const HotfixHelper::ModuleSeeds& seeds = t % 2 == 0 ? kTestSeeds : other;
                const Bytes& expected = t % 2 == 0 ? plain : cipher;
                for (int i = 0; i < 500; ++i) {
                    if (HotfixHelper::GenerateMagic2(cipher, seeds) != expected) ++mixed;
                }
            });
        }
    }
    EXPECT_EQ(mixed.load(), 0);
}

// Byte i is combined with key byte i modulo the key length. In the first row the third byte, 0F,
// meets key byte 01 again and gives 0E.
TEST(XorCryptoTest, XorsEveryByteWithTheRepeatingKey) {
    struct Case {
        Bytes data;
        Bytes key;
        Bytes out;
    };
    const std::vector<Case> cases = {
        {{0x00, 0xff, 0x0f, 0x10, 0x20}, {0x01, 0x02}, {0x01, 0xfd, 0x0e, 0x12, 0x21}},
        {{0x01, 0x02}, {0xff, 0xfe, 0xfd}, {0xfe, 0xfc}},  // a longer key: its first bytes only
        {{0xaa, 0xbb, 0xcc}, {0x0f}, {0xa5, 0xb4, 0xc3}},
        {{}, {0x01}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data.size());
        EXPECT_EQ(XorCrypto::Crypto(c.data, c.key), c.out);
        EXPECT_EQ(XorCrypto::Crypto(c.out, c.key), c.data);  // twice gives the input
    }
}

// The overloads for text and for bytes must agree, also where one character is two bytes, as in
// "é".
TEST(XorCryptoTest, ATextKeyIsItsUtf8Bytes) {
    const Bytes data = Counting(10);
    EXPECT_EQ(XorCrypto::Crypto(data, std::string_view("mfk")), XorCrypto::Crypto(data, Of("mfk")));
    EXPECT_EQ(XorCrypto::Crypto(data, std::string_view("é")),
              XorCrypto::Crypto(data, Bytes{0xC3, 0xA9}));
    EXPECT_EQ(XorCrypto::Crypto(XorCrypto::Crypto(data, "key"), "key"), data);
}

TEST(XorCryptoTest, AMissingDataOrKeyThrowsItsArgumentError) {
    const Bytes data = Counting(4);
    try {
        XorCrypto::Crypto(std::nullopt, Of("k"));
        // Reached only if the call did not throw. Without it a missing exception would pass
        // unnoticed.
        ADD_FAILURE() << "no exception";
    } catch (const XorCrypto::ArgumentNullException& error) {
        EXPECT_EQ(error.ParamName(), "data");
    }
    // The data is checked first.
    EXPECT_THROW(XorCrypto::Crypto(std::nullopt, std::nullopt), XorCrypto::ArgumentNullException);

    // The message is compared as well as the type. The calls are wrapped in lambdas, so each picks
    // its own overload, for bytes or for text.
    const auto expectKeyError = [](auto call) {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const XorCrypto::ArgumentException& error) {
            EXPECT_STREQ(error.what(), "Key cannot be null or empty");
        }
    };
    expectKeyError([&] { XorCrypto::Crypto(data, std::nullopt); });
    expectKeyError([&] { XorCrypto::Crypto(data, Bytes{}); });
    expectKeyError([&] { XorCrypto::Crypto(data, std::string_view()); });
    expectKeyError([&] { XorCrypto::Crypto(data, std::optional<std::string_view>()); });
    expectKeyError([&] { XorCrypto::Crypto(Bytes{}, Bytes{}); });  // even for no data
}

// Processing and restoring are the same XOR, so they undo each other only with equal keys. A wrong
// key raises no error: RestoreManifest returns bytes that differ from the manifest.
TEST(ManifestServicesTest, RestoreUndoesProcessWithTheSameKey) {
    const Bytes manifest = Of(R"({"FileVersion":"1.0","PackageName":"DefaultPackage"})");
    const TestProcessManifest process{std::string(LauncherDefaults::ManifestKey)};
    const TestRestoreManifest restore{std::string(LauncherDefaults::ManifestKey)};

    const Bytes scrambled = process.ProcessManifest(manifest);
    EXPECT_NE(scrambled, manifest);
    EXPECT_EQ(scrambled, XorCrypto::Crypto(manifest, LauncherDefaults::ManifestKey));
    EXPECT_EQ(restore.RestoreManifest(scrambled), manifest);

    const TestRestoreManifest other{"xyz"};
    EXPECT_NE(other.RestoreManifest(scrambled), manifest);
}

// The object can be built with an empty key. The exception comes when a manifest is restored.
TEST(ManifestServicesTest, AnEmptyManifestKeyThrows) {
    const TestRestoreManifest restore{""};
    EXPECT_THROW(restore.RestoreManifest(Of("{}")), XorCrypto::ArgumentException);
}

}  // namespace
