#pragma once
// Whole-file reads and atomic writes, for the package files of the client and the builder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The file's bytes; none when it cannot be read.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& file);

// Writes `bytes` beside `file` under a temporary name, then renames it over `file`, so that a
// reader (the update server, the next run) never sees half a file (WriteStoredFile: exclusive,
// uniquely named temporary file, flushed before the rename). Creates missing folders. False,
// with nothing left behind, when it cannot.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes);

}  // namespace engine
