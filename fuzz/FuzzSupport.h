#pragma once
// Shared by the fuzz targets: a broken property stops the run with its reason, and files that a
// target writes go to one private folder of the process.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

namespace stg_fuzz {

// Stops the run when `holds` is false; libFuzzer keeps the input that broke the property.
inline void Check(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "fuzz: property broken: %s\n", property);
    std::fflush(stderr);
    __builtin_trap();
}

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

inline std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Lines go nowhere (a fuzz run would print millions): set before the first input.
inline const bool kQuietLog = [] {
    engine::Log::SetStderrEnabled(false);
    return true;
}();

// An input whose first byte chooses how the target takes the rest.
struct Chosen {
    std::uint8_t form;
    std::string_view rest;
};
inline std::optional<Chosen> ChooseByFirstByte(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return std::nullopt;
    return Chosen{data[0], AsText(data + 1, size - 1)};
}

// A folder of this process under the system's temporary folder, removed at exit.
inline const std::filesystem::path& WorkFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "stg-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(WorkFolder(), ignored);
        });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

inline void WriteBytes(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace stg_fuzz
