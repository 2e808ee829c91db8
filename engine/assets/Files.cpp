/*
 * Reads a whole file into a string, and passes writes on to WriteStoredFile, reducing its error
 * text to true or false.
 */
#include "engine/assets/Files.h"

#include "engine/core/StoredFile.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

std::optional<std::string> ReadFileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    // An empty file sets the fail bit of `bytes`, which nobody tests, so it gives an empty string.
    bytes << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(bytes).str();
}

bool WriteFileAtomically(const fs::path& file, std::string_view bytes) {
    std::error_code error;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), error);
    return WriteStoredFile(file, bytes).empty();
}

}  // namespace engine
