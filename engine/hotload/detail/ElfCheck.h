#pragma once
// Internal: a check of a shared object's bytes before the dynamic loader sees them.
//
// The loader trusts the file's headers: a truncated file whose segments reach past its end is
// mapped anyway, and the process dies of a bus error when the loader touches the missing pages.
// This catches that and files for another machine; it does not make a hostile file safe (the
// package's manifest check is what vouches for the bytes).

#include <cstdint>
#include <span>
#include <string>

namespace engine::hotload::detail {

// Empty when the bytes look like a complete shared object for this program; else why not.
std::string CheckSharedObject(std::span<const std::uint8_t> bytes);

}  // namespace engine::hotload::detail
