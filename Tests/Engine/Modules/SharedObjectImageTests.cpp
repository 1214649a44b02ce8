/*
 * Reads the soname from a real module built with the tests, then damages copies of that image and
 * expects a FormatException naming the fault. Each case changes one thing in an otherwise good
 * file, so the check under test is the one that must refuse it.
 */
#include <gtest/gtest.h>

#include <elf.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Core/Exception.h"
#include "Engine/Modules/SharedObjectImage.h"
#include "Engine/Storage/File.h"

using namespace Corvel;

namespace {

std::vector<std::uint8_t> SampleBytes()
{
    return File::ReadAllBytes(std::string(CORVEL_BINARY_DIR) + "/lib/GameBase.so");
}

// Views the start of the buffer as the ELF header, so assignments change the image itself. The
// buffer must hold at least the 64 header bytes, and the reference is invalid once the vector
// reallocates.
Elf64_Ehdr& Header(std::vector<std::uint8_t>& image)
{
    return *reinterpret_cast<Elf64_Ehdr*>(image.data());
}

} // namespace

TEST(SharedObjectImageTests, ReadsTheSonameAndRefusesDamagedImages)
{
    const std::vector<std::uint8_t> good = SampleBytes();
    EXPECT_EQ(SharedObjectImage::ReadSoname(good), "GameBase.so");

    struct Case
    {
        const char* What;
        std::function<void(std::vector<std::uint8_t>&)> Damage;
        const char* Message;
    };
    // The header offset of 2^64 - 9 tests for overflow: adding one 56-byte program header wraps
    // round to 47, which a plain end-of-file comparison would accept. The last case keeps the
    // program headers readable but cuts off the data they point to.
    const Case cases[] = {
        {"truncated header", [](auto& b) { b.resize(20); }, "no ELF header"},
        {"32-bit class", [](auto& b) { b[EI_CLASS] = ELFCLASS32; }, "not a 64-bit little-endian image"},
        {"an executable", [](auto& b) { Header(b).e_type = ET_EXEC; }, "not a shared object"},
        {"another machine", [](auto& b) { Header(b).e_machine = EM_RISCV; }, "built for another machine"},
        {"program headers past the end", [](auto& b) { Header(b).e_phoff = ~std::uint64_t{0} - 8; },
         "a header lies outside the image"},
        {"image cut after the program headers", [](auto& b) { b.resize(Header(b).e_phoff + Header(b).e_phnum * sizeof(Elf64_Phdr)); },
         "outside the image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // A fresh copy for each case, so damage does not add up.
        std::vector<std::uint8_t> image = good;
        c.Damage(image);
        try {
            (void)SharedObjectImage::ReadSoname(image);
            ADD_FAILURE() << "no exception";
        } catch (const FormatException& e) {
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
        }
    }
}
