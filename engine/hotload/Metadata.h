#pragma once
// Metadata files: supplementary data that accompanies the program's own, ahead-of-time-built
// code for the hot-update modules that use it. The runtime validates a file and records it by the
// name of the module it supplements; its payload is opaque to the runtime.
//
// Layout (docs/hotload.md), integers little-endian:
//
//     offset  size  field
//     0       4     magic "STGM"
//     4       2     format version (1)
//     6       2     module name length N (1 to 255)
//     8       4     payload length P
//     12      N     module name, printable ASCII
//     12+N    P     payload
//     12+N+P  32    SHA-256 of every byte before it

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::hotload {

// The result of validating or registering a metadata file: 0 for success, one code per kind of
// failure, in the order the checks run.
enum class MetadataStatus : int {
    Ok = 0,
    TooShort = 1,            // fewer bytes than the header and the checksum need
    BadMagic = 2,            // not a metadata file
    UnsupportedVersion = 3,  // a format version this runtime does not read
    LengthMismatch = 4,      // the lengths in the header do not add up to the file's size
    BadModuleName = 5,       // empty, or not printable ASCII
    ChecksumMismatch = 6,    // the content was changed or damaged
    Conflict = 7,            // other metadata is already recorded for the same module
};

// Module names, in metadata and in module entries: 1 to 255 printable ASCII characters, since
// they end up in log lines and lookups.
bool IsValidModuleName(std::string_view name);

// "Ok", "TooShort", ...: for log lines.
std::string_view MetadataStatusName(MetadataStatus status);

inline constexpr std::uint16_t kMetadataFormatVersion = 1;

struct Metadata {
    std::uint16_t formatVersion = kMetadataFormatVersion;
    std::string moduleName;
    std::vector<std::uint8_t> payload;
    std::array<std::uint8_t, 32> checksum{};
};

// Validates `bytes`; on Ok fills `out`, otherwise leaves it unchanged. Conflict is never returned
// here: that is the registry's verdict.
MetadataStatus ParseMetadata(std::span<const std::uint8_t> bytes, Metadata& out);

// The build side: a metadata file for `moduleName` with `payload`. An unusable name (empty, longer
// than 255 bytes, not printable ASCII) or a payload of 4 GiB or more gives no bytes and a logged
// error.
std::vector<std::uint8_t> WriteMetadata(std::string_view moduleName,
                                        std::span<const std::uint8_t> payload);

}  // namespace engine::hotload
