/*
 * Finds the soname by parsing the raw bytes of an ELF image, without mapping or running it. The
 * header is checked first, then the program headers give the dynamic section and the loadable
 * segments. The dynamic entries give an offset into a string table known only by its load address,
 * which the segments turn back into a file position. Headers are copied out through ReadAt, and a
 * failed check ends in Damaged, which throws.
 */
#include "Engine/Modules/SharedObjectImage.h"

#include <elf.h>

#include <cstring>
#include <vector>

#include "Engine/Core/Exception.h"

namespace Corvel {

namespace {

#if defined(__x86_64__)
constexpr std::uint16_t kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr std::uint16_t kMachine = EM_AARCH64;
#else
#error "SharedObjectImage: unknown machine"
#endif

[[noreturn]] void Damaged(const std::string& fault)
{
    throw FormatException("The code module image is not a shared object of this machine: " + fault + ".");
}

// True when [offset, offset + size) lies inside an image of `total` bytes (no overflow).
bool Fits(std::uint64_t offset, std::uint64_t size, std::uint64_t total)
{
    // The first test keeps the subtraction from wrapping. With total 100 and offset 60, a size of
    // 40 fits and 41 does not.
    return offset <= total && size <= total - offset;
}

// Copies with memcpy because an offset in the image need not be aligned for T.
template <class T>
T ReadAt(std::span<const std::uint8_t> image, std::uint64_t offset)
{
    if (!Fits(offset, sizeof(T), image.size()))
        Damaged("a header lies outside the image");
    T value;
    std::memcpy(&value, image.data() + offset, sizeof(T));
    return value;
}

} // namespace

std::optional<std::string> SharedObjectImage::ReadSoname(std::span<const std::uint8_t> image)
{
    // The size test comes first, so that memcmp has enough bytes to read.
    if (image.size() < sizeof(Elf64_Ehdr) || std::memcmp(image.data(), ELFMAG, SELFMAG) != 0)
        Damaged("no ELF header");
    const auto header = ReadAt<Elf64_Ehdr>(image, 0);
    if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB)
        Damaged("not a 64-bit little-endian image");
    if (header.e_type != ET_DYN)
        Damaged("not a shared object");
    if (header.e_machine != kMachine)
        Damaged("built for another machine");
    // The loop below steps by sizeof(Elf64_Phdr), which is right only when the image uses that
    // entry size.
    if (header.e_phentsize != sizeof(Elf64_Phdr))
        Damaged("unexpected program header size");

    std::optional<Elf64_Phdr> dynamic;
    std::vector<Elf64_Phdr> loads;
    for (std::uint16_t i = 0; i < header.e_phnum; ++i) {
        const auto ph = ReadAt<Elf64_Phdr>(image, header.e_phoff + std::uint64_t{i} * sizeof(Elf64_Phdr));
        if (ph.p_type == PT_DYNAMIC)
            dynamic = ph;
        else if (ph.p_type == PT_LOAD)
            loads.push_back(ph);
    }
    if (!dynamic)
        return std::nullopt;
    if (!Fits(dynamic->p_offset, dynamic->p_filesz, image.size()))
        Damaged("the dynamic section lies outside the image");

    std::optional<std::uint64_t> soname, strtab, strsz;
    // A partial entry at the end is ignored: with 16-byte entries, a size of 40 reads those at 0
    // and 16 and leaves the last 8 bytes.
    for (std::uint64_t at = 0; at + sizeof(Elf64_Dyn) <= dynamic->p_filesz; at += sizeof(Elf64_Dyn)) {
        const auto entry = ReadAt<Elf64_Dyn>(image, dynamic->p_offset + at);
        if (entry.d_tag == DT_NULL)
            break;
        if (entry.d_tag == DT_SONAME)
            soname = entry.d_un.d_val;
        else if (entry.d_tag == DT_STRTAB)
            strtab = entry.d_un.d_ptr;
        else if (entry.d_tag == DT_STRSZ)
            strsz = entry.d_un.d_val;
    }
    if (!soname)
        return std::nullopt;
    if (!strtab || !strsz || *soname >= *strsz)
        Damaged("the soname lies outside the string table");

    // The string table is addressed by its virtual address: find the file bytes that load there.
    std::optional<std::uint64_t> tableOffset;
    for (const Elf64_Phdr& ph : loads) {
        if (!Fits(ph.p_offset, ph.p_filesz, image.size()) || *strtab < ph.p_vaddr)
            continue;
        const std::uint64_t delta = *strtab - ph.p_vaddr;
        // The whole table must lie in the part of the segment stored in the file. For a segment at
        // file offset 0x1000 and address 0x2000, a table at 0x2300 has delta 0x300 and starts at
        // file offset 0x1300.
        if (Fits(delta, *strsz, ph.p_filesz)) {
            tableOffset = ph.p_offset + delta;
            break;
        }
    }
    if (!tableOffset)
        Damaged("the string table lies outside the image");
    const char* begin = reinterpret_cast<const char*>(image.data() + *tableOffset + *soname);
    // Bytes from the name to the table's end, at least 1 by the check above; this bounds the
    // search for the terminator.
    const std::size_t room = static_cast<std::size_t>(*strsz - *soname);
    const void* end = std::memchr(begin, '\0', room);
    if (!end)
        Damaged("the soname is not terminated");
    return std::string(begin, static_cast<const char*>(end));
}

} // namespace Corvel
