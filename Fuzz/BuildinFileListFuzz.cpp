// Parses arbitrary text as the built-in file list: it is refused with FormatException, or its names are
// plain file names that write and parse back unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Engine/Core/Exception.h"
#include "Engine/Packages/BuildinFileList.h"
#include "Engine/Packages/PackageManifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const auto names = Corvel::BuildinFileList::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
        for (const std::string& name : names)
            if (!Corvel::PackageManifest::IsPlainFileName(name))
                std::abort();
        if (Corvel::BuildinFileList::Parse(Corvel::BuildinFileList::ToJson(names)) != names)
            std::abort();
    } catch (const Corvel::FormatException&) {
    }
    return 0;
}
