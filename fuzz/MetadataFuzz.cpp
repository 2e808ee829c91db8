// Fuzzes the reading of hot-update metadata files. The first byte chooses the form: even, the
// rest is the file as it stands; odd, the rest gets the SHA-256 trailer it should have, so that
// the search reaches past the checksum. A file that reads is exactly what the build side writes
// for its module name and payload.

#include <openssl/sha.h>

#include <vector>

#include "engine/hotload/Metadata.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<stg_fuzz::Chosen> input = stg_fuzz::ChooseByFirstByte(data, size);
    if (!input) return 0;
    const std::span<const std::uint8_t> rest = stg_fuzz::AsBytes(input->rest);
    std::vector<std::uint8_t> bytes(rest.begin(), rest.end());
    if ((input->form & 1) != 0) {
        std::uint8_t digest[SHA256_DIGEST_LENGTH];
        SHA256(bytes.data(), bytes.size(), digest);
        bytes.insert(bytes.end(), digest, digest + sizeof digest);
    }
    engine::hotload::Metadata metadata;
    const engine::hotload::MetadataStatus status = engine::hotload::ParseMetadata(bytes, metadata);
    stg_fuzz::Check(status != engine::hotload::MetadataStatus::Conflict,
                    "reading alone never reports a conflict");
    stg_fuzz::Check(!engine::hotload::MetadataStatusName(status).empty(),
                    "every status has a name");
    if (status != engine::hotload::MetadataStatus::Ok) return 0;
    stg_fuzz::Check(engine::hotload::IsValidModuleName(metadata.moduleName),
                    "a read module name is valid");
    stg_fuzz::Check(engine::hotload::WriteMetadata(metadata.moduleName, metadata.payload) == bytes,
                    "a read file is what the build side writes for it");
    return 0;
}
