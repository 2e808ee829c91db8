#pragma once
// The package's decryption service: every bundle file carries a 32-byte head before its bundle
// data, so bundles are opened from their file at offset 32, with the CRC-32 the manifest lists.
// The asset system has checked the file's size and SHA-256 against the signed manifest before it
// asks. Main thread, like the asset system that calls it.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "engine/assets/Services.h"

class FileOffsetDecryption final : public engine::IDecryptionServices {
public:
    // Raised by the reads that this service does not offer.
    class NotImplementedException : public std::logic_error {
    public:
        using std::logic_error::logic_error;
    };

    // The bundle, opened at once.
    engine::DecryptResult LoadAssetBundle(const engine::DecryptFileInfo& fileInfo) override;
    // The engine's load request for the bundle.
    engine::DecryptResult LoadAssetBundleAsync(const engine::DecryptFileInfo& fileInfo) override;
    // Nothing: no bundle, no request.
    engine::DecryptResult LoadAssetBundleFallback(const engine::DecryptFileInfo& fileInfo) override;

    // Raw reads of a bundle file are not offered: both throw NotImplementedException.
    std::string ReadFileData(const engine::DecryptFileInfo& fileInfo);
    std::string ReadFileText(const engine::DecryptFileInfo& fileInfo);

    // The length of the head.
    static std::uint64_t GetFileOffset() { return 32; }
};
