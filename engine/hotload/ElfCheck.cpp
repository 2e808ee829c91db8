/*
 * Judges whether a byte buffer can be a shared object for the machine the running program was
 * built for, by reading the ELF header and the program header table in place of loading anything.
 * The checks run in a fixed order and the first that fails returns its reason; an empty string
 * means that they all passed. Each check makes the next read possible: the size comes before the
 * header copy, and the table's bounds before the loop over its entries.
 */
#include <elf.h>
#include <link.h>

#include <cstring>

#include "engine/hotload/detail/ElfCheck.h"

// The program's own ELF header, placed by the linker: the machine a module must be built for.
extern "C" const ElfW(Ehdr) __ehdr_start;

namespace engine::hotload::detail {
namespace {

// [offset, offset + size) lies inside a file of `fileSize` bytes, without wrapping around.
bool Inside(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize) {
    // The subtraction cannot wrap, because the first test has already ruled out an offset past the
    // end. With a file of 100 bytes, offset 90 and size 20, 20 <= 10 fails.
    return offset <= fileSize && size <= fileSize - offset;
}

}  // namespace

std::string CheckSharedObject(std::span<const std::uint8_t> bytes) {
    using Header = ElfW(Ehdr);
    using ProgramHeader = ElfW(Phdr);
    if (bytes.size() < sizeof(Header)) return "too short for an ELF header";
    Header header;
    // Copied out because the buffer need not be aligned for the struct.
    std::memcpy(&header, bytes.data(), sizeof(header));
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) return "not an ELF file";
    const Header& program = __ehdr_start;
    if (header.e_ident[EI_CLASS] != program.e_ident[EI_CLASS] ||
        header.e_ident[EI_DATA] != program.e_ident[EI_DATA] ||
        header.e_machine != program.e_machine) {
        return "built for another machine";
    }
    if (header.e_type != ET_DYN) return "not a shared object";
    // The loop below steps by sizeof(ProgramHeader), so another entry size would make it read
    // fields from the wrong places.
    if (header.e_phentsize != sizeof(ProgramHeader) || header.e_phnum == 0 ||
        !Inside(header.e_phoff, std::uint64_t{header.e_phnum} * sizeof(ProgramHeader),
                bytes.size())) {
        return "its program headers are missing or cut off";
    }
    for (std::size_t i = 0; i < header.e_phnum; ++i) {
        ProgramHeader segment;
        std::memcpy(&segment, bytes.data() + header.e_phoff + i * sizeof(ProgramHeader),
                    sizeof(segment));
        // An unused entry: its other fields carry no meaning and must not be judged.
        if (segment.p_type == PT_NULL) continue;
        if (!Inside(segment.p_offset, segment.p_filesz, bytes.size())) {
            return "a segment reaches past the end of the file (is it cut off?)";
        }
        // The opposite is normal: memory beyond the file's bytes is zero-filled, as for .bss.
        if (segment.p_type == PT_LOAD && segment.p_filesz > segment.p_memsz) {
            return "a segment is larger in the file than in memory";
        }
    }
    return {};
}

}  // namespace engine::hotload::detail
