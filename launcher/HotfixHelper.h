#pragma once
// Ciphers of the hot-update package: the AES-256 key and IV of the encrypted hot-update modules,
// the repeating XOR of package manifests, and the manifest services handed to the asset-package
// system.
//
// The key seed, the IV seed and the manifest key are settings (LauncherSettings.h): whoever
// encrypts or decrypts hands them in (a ModuleSeeds, the manifest services' constructors). They
// are never logged.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/assets/Services.h"

// An allocator that leaves the bytes it makes room for unwritten (`Bytes output(n)` fills nothing),
// so that a buffer the cipher writes whole is not filled with zeros first.
template <class T>
class UnfilledAllocator : public std::allocator<T> {
public:
    using std::allocator<T>::allocator;
    template <class U>
    void construct(U* place) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(place)) U;
    }
    template <class U, class... Args>
    void construct(U* place, Args&&... args) {
        std::construct_at(place, std::forward<Args>(args)...);
    }
};

class HotfixHelper {
public:
    HotfixHelper() = delete;

    // A byte array; one made with a length alone is not filled.
    using Bytes = std::vector<std::uint8_t, UnfilledAllocator<std::uint8_t>>;

    // The seeds the modules' AES key and IV are derived from.
    struct ModuleSeeds {
        std::string_view keySeed;
        std::string_view ivSeed;
    };

    // The AES key: GenerateKey(key seed, 32).
    static Bytes MagicKey1(const ModuleSeeds& seeds);
    // The AES IV: GenerateKey(IV seed, 16).
    static Bytes MagicKey2(const ModuleSeeds& seeds);

    // The hot-update modules that are stored encrypted, by file name.
    static const std::vector<std::string>& FileNames();

    // The UTF-8 bytes of `input`, cut to `length` or filled up with zero bytes. A negative
    // length is logged and gives no bytes.
    static Bytes GenerateKey(std::string_view input, int length);

    // AES-256-CBC with PKCS#7 padding under MagicKey1 and MagicKey2 of `seeds`. Encrypts (the
    // build side's step); on any failure gives `inputData` unchanged. Safe from any thread.
    static Bytes GenerateMagic1(std::span<const std::uint8_t> inputData, const ModuleSeeds& seeds);
    // Decrypts; on any failure (wrong length, wrong padding) gives `inputData` unchanged, which
    // the module loader then rejects.
    static Bytes GenerateMagic2(std::span<const std::uint8_t> inputData, const ModuleSeeds& seeds);

    // Validates a metadata file and records it with the hot-update runtime (main thread); true
    // when the runtime accepts it (the same file again included).
    static bool LoadMetadataForAOTAssembly(std::span<const std::uint8_t> dllBytes);
};

// The repeating XOR of package manifests: out[i] = data[i] ^ key[i % key length]. The same call
// scrambles and unscrambles.
class XorCrypto {
public:
    XorCrypto() = delete;

    // `data` is missing.
    class ArgumentNullException : public std::invalid_argument {
    public:
        explicit ArgumentNullException(std::string paramName);
        const std::string& ParamName() const { return m_paramName; }

    private:
        std::string m_paramName;
    };

    // The key is missing or empty; the message is "Key cannot be null or empty".
    class ArgumentException : public std::invalid_argument {
    public:
        using std::invalid_argument::invalid_argument;
    };

    using Bytes = HotfixHelper::Bytes;

    // A new array of `data`'s length. Throws ArgumentNullException ("data") when `data` is
    // missing, then ArgumentException when `key` is missing or empty.
    static Bytes Crypto(std::optional<std::span<const std::uint8_t>> data,
                        std::optional<std::span<const std::uint8_t>> key);
    // The same with the UTF-8 bytes of `key`.
    static Bytes Crypto(std::optional<std::span<const std::uint8_t>> data,
                        std::optional<std::string_view> key);
    // A missing key (either form): throws as above.
    static Bytes Crypto(std::optional<std::span<const std::uint8_t>> data, std::nullopt_t);
    // A null pointer is no text: pass std::nullopt for a missing key.
    static Bytes Crypto(std::optional<std::span<const std::uint8_t>> data, std::nullptr_t) = delete;
};

// The asset-package system's manifest-restore hook: unscrambles each manifest it reads.
class TestRestoreManifest final : public engine::IManifestRestoreServices {
public:
    explicit TestRestoreManifest(std::string manifestKey) : m_Key(std::move(manifestKey)) {}

    // XorCrypto::Crypto(fileData, manifest key); an empty key throws XorCrypto::ArgumentException.
    XorCrypto::Bytes RestoreManifest(std::span<const std::uint8_t> fileData) const;
    // The same, as the asset system calls it.
    std::vector<std::uint8_t> RestoreManifest(std::span<const std::uint8_t> fileData) override;

private:
    std::string m_Key;
};

// The build side's manifest-process hook: scrambles each manifest it writes, the same XOR.
class TestProcessManifest final : public engine::IManifestProcessServices {
public:
    explicit TestProcessManifest(std::string manifestKey) : m_Key(std::move(manifestKey)) {}

    XorCrypto::Bytes ProcessManifest(std::span<const std::uint8_t> fileData) const;
    // The same, as the package builder calls it.
    std::vector<std::uint8_t> ProcessManifest(std::span<const std::uint8_t> fileData) override;

private:
    std::string m_Key;
};
