// Unpacks arbitrary bytes as a zip archive into a scratch folder, and checks after every input that
// nothing was written beside that folder.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Engine/Core/Exception.h"
#include "Utility/ZipWrapper.h"

namespace fs = std::filesystem;

namespace {

const fs::path& Sandbox()
{
    static const fs::path root = [] {
        const fs::path p = fs::temp_directory_path() / ("qel-zip-fuzz-" + std::to_string(::getpid()));
        fs::remove_all(p);
        fs::create_directories(p / "out");
        std::atexit([] { fs::remove_all(Sandbox()); });
        return p;
    }();
    return root;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fs::path& root = Sandbox();
    const fs::path out = root / "out";
    try {
        // The size picks a password (none, right, wrong) for encrypted seeds.
        const char* passwords[] = {"", "pw", "wrong"};
        const std::string password = passwords[size % 3];
        (void)QEL::ZipWrapper::UnzipFile(std::span<const std::uint8_t>(data, size), out.string(), password, nullptr);
    } catch (const Corvel::Exception&) {
    }
    // Only the output folder may exist in the sandbox.
    for (const fs::directory_entry& e : fs::directory_iterator(root))
        if (e.path() != out)
            std::abort();
    fs::remove_all(out);
    fs::create_directories(out);
    return 0;
}
