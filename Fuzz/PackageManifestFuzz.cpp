// Parses arbitrary text as a package manifest: it is refused with FormatException, or accepted, in which
// case its written form parses back to the same manifest and every bundle file name is a plain name.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Engine/Core/Exception.h"
#include "Engine/Packages/PackageManifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const Corvel::PackageManifest m =
            Corvel::PackageManifest::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
        for (const Corvel::PackageBundleRecord& b : m.Bundles)
            if (!Corvel::PackageManifest::IsPlainFileName(b.FileName) || b.FileName.find('/') != std::string::npos)
                std::abort();
        const std::string text = m.ToJson();
        if (Corvel::PackageManifest::Parse(text).ToJson() != text)
            std::abort();
    } catch (const Corvel::FormatException&) {
    }
    return 0;
}
