/*
 * Brings code modules into the process and records them for its lifetime. LoadFromBytes verifies
 * an image's digest, copies it to a sealed memory file, maps it with dlopen and looks up its
 * registration function; AddInProcess is handed such a function directly. Both end in Complete,
 * which runs the registration and lists the module only if that succeeds. The load lock is held
 * from the duplicate check until the module is listed, whereas the list lock is held only for
 * short scans and the final insertion.
 */
#include "Engine/Modules/CodeModule.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "Engine/Modules/SharedObjectImage.h"
#include "Engine/Packages/PackageManifest.h"
#include "Engine/Packages/Sha256.h"

namespace Corvel {

// Gathers the direct writes to a CodeModule's members, so the free functions below can build and
// fill one.
struct CodeModuleAccess
{
    static std::unique_ptr<CodeModule> Make(std::string name, bool inProcess)
    {
        auto module = std::unique_ptr<CodeModule>(new CodeModule());
        module->m_Name = std::move(name);
        module->m_InProcess = inProcess;
        return module;
    }
    static void SetImage(CodeModule& module, void* handle, int fd)
    {
        module.m_Handle = handle;
        module.m_ImageFd = fd;
    }
    static void* Handle(const CodeModule& module) { return module.m_Handle; }
    static void SetTypes(CodeModule& module, std::vector<const Type*> types) { module.m_Types = std::move(types); }
};

namespace {

struct Registry
{
    std::recursive_mutex LoadMutex; // one load at a time; a registration function may add a module
    // Taken after LoadMutex where both are needed, and never held while a registration function
    // runs. It is not recursive, so calling Find or All with it held would deadlock.
    std::mutex Mutex;               // the list
    // Held by pointer so that growing the vector does not move the modules: the references and
    // pointers handed out stay valid.
    std::vector<std::unique_ptr<CodeModule>> Modules;
};

// Never destroyed: modules stay mapped until the process ends, and so do their records.
Registry& TheRegistry()
{
    alignas(Registry) static unsigned char storage[sizeof(Registry)];
    // Placement new into static storage means no destructor runs at exit, and the static
    // initializer makes a concurrent first call construct it once.
    static Registry* registry = new (storage) Registry();
    return *registry;
}

void CheckName(const std::string& name)
{
    if (!PackageManifest::IsValidName(name))
        throw ArgumentException("A code module name is 1 to 64 of A-Z a-z 0-9 . _ -; '" + name + "' is not.", "name");
}

// The answer holds only while the caller has LoadMutex; without it another thread could add the
// same name right after the check.
void CheckNotLoaded(const std::string& name)
{
    if (CodeModule::Find(name) != nullptr)
        throw InvalidOperationException("Code module '" + name + "' is already loaded; a module is loaded once.");
}

std::string HexOf(std::span<const std::uint8_t> bytes)
{
    Sha256 sha;
    sha.Update(bytes);
    return Sha256::ToHex(sha.Final());
}

std::string Errno(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

// A sealed anonymous file holding exactly `bytes`; its digest is checked again after sealing, so
// the image that gets mapped is the one that was verified.
int SealedImage(const std::string& name, std::span<const std::uint8_t> bytes, const std::string& expectedHex)
{
    // Without MFD_ALLOW_SEALING the seals below would be refused. MFD_CLOEXEC keeps the descriptor
    // out of programs started with exec.
    const int fd = ::memfd_create(("corvel-module-" + name).c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        throw CodeModuleException("Code module '" + name + "': " + Errno("memfd_create"));
    try {
        // write may accept only part of the data: if 4096 of 10000 bytes go through, the next call
        // starts at offset 4096. An interrupted call is simply repeated.
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                throw CodeModuleException("Code module '" + name + "': " + Errno("writing its image"));
            done += static_cast<std::size_t>(n);
        }
        // Sealing has to follow the last write. F_SEAL_SEAL also locks the set of seals, so the
        // size and content checked below can no longer change.
        if (::fcntl(fd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0)
            throw CodeModuleException("Code module '" + name + "': " + Errno("sealing its image"));
        struct stat st{};
        if (::fstat(fd, &st) != 0 || static_cast<std::uint64_t>(st.st_size) != bytes.size())
            throw CodeModuleException("Code module '" + name + "': its sealed image has the wrong size.");
        void* view = ::mmap(nullptr, bytes.size(), PROT_READ, MAP_PRIVATE, fd, 0);
        if (view == MAP_FAILED)
            throw CodeModuleException("Code module '" + name + "': " + Errno("reading its sealed image"));
        const std::string sealedHex = HexOf({static_cast<const std::uint8_t*>(view), bytes.size()});
        ::munmap(view, bytes.size());
        if (sealedHex != expectedHex)
            throw CodeModuleException("Code module '" + name + "': its sealed image does not match its SHA-256.");
    } catch (...) {
        ::close(fd);
        throw;
    }
    // The caller now owns the descriptor; the failures after its creation have closed it.
    return fd;
}

// Runs the module's registration and adds it to the list; a registration that throws is undone.
const CodeModule& Complete(std::unique_ptr<CodeModule> module, CodeModule::RegisterFunction registerFunction)
{
    ModuleRegistrar registrar(module->Name());
    try {
        registerFunction(registrar);
    } catch (...) {
        // Withdraws what the registrar recorded before the failure is reported, so no part of a
        // failed module stays registered.
        registrar.Undo();
        std::string reason = "an unknown error";
        try {
            // Rethrows the exception being handled just to sort it by type and read its message.
            throw;
        } catch (const std::exception& e) {
            reason = e.what();
        } catch (...) {
        }
        // The inner handlers have finished, so current_exception is again the one the registration
        // threw, and it travels along as the cause.
        throw CodeModuleException("Code module '" + module->Name() + "' failed to register: " + reason,
                                  std::current_exception());
    }
    // The types are set before the module joins the list, so another thread that finds it sees
    // them complete.
    CodeModuleAccess::SetTypes(*module, registrar.Types());
    Registry& r = TheRegistry();
    std::lock_guard lock(r.Mutex);
    r.Modules.push_back(std::move(module));
    return *r.Modules.back();
}

} // namespace

const CodeModule& CodeModule::LoadFromBytes(std::string name, std::span<const std::uint8_t> bytes,
                                            std::string_view expectedSha256)
{
    // The name and digest checks need no shared state and run before the lock. Bytes with the
    // wrong digest are refused before anything parses or maps them.
    CheckName(name);
    const std::optional<Sha256::Digest> expected = Sha256::ParseHex(expectedSha256);
    if (!expected)
        throw ArgumentException("The expected SHA-256 of code module '" + name + "' is not 64 hex digits.",
                                "expectedSha256");
    // Both digests go through ToHex, so they are compared in the same spelling.
    const std::string expectedHex = Sha256::ToHex(*expected);
    const std::string actualHex = HexOf(bytes);
    if (actualHex != expectedHex)
        throw CodeModuleException("Code module '" + name + "' does not match its SHA-256 and was not loaded (expected " +
                                  expectedHex + ", got " + actualHex + ").");

    Registry& r = TheRegistry();
    std::lock_guard load(r.LoadMutex);
    CheckNotLoaded(name);
    const std::optional<std::string> soname = SharedObjectImage::ReadSoname(bytes);
    // An empty optional is unequal to every string, so an image without a soname is refused too. A
    // module named shop needs shop.so.
    if (soname != name + ".so")
        throw CodeModuleException("Code module '" + name + "' has the soname '" + soname.value_or("") +
                                  "'; a module named '" + name + "' must have the soname '" + name + ".so'.");

    const int fd = SealedImage(name, bytes, expectedHex);
    // Naming the descriptor makes dlopen map the sealed copy, not the caller's bytes. The
    // descriptor must be open at this point and is then kept with the module.
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    // RTLD_NOW resolves functions here, so a missing one fails the load instead of a later call.
    // RTLD_LOCAL keeps the module's symbols from serving later loads, and RTLD_NODELETE keeps it
    // mapped even after dlclose.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        const char* error = ::dlerror();
        ::close(fd);
        throw CodeModuleException("Code module '" + name + "' could not be loaded: " + (error ? error : "unknown error"));
    }
    {
        // The loader hands back an object it already has when it takes the image for a loaded one.
        std::lock_guard lock(r.Mutex);
        // A repeated dlopen of one object returns the same handle and raises its count. The
        // dlclose gives back that extra count, and only the new descriptor is closed, so the
        // earlier module is untouched.
        for (const auto& m : r.Modules)
            if (CodeModuleAccess::Handle(*m) == handle) {
                ::dlclose(handle);
                ::close(fd);
                throw CodeModuleException("Code module '" + name + "' resolved to the loaded module '" + m->Name() + "'.");
            }
    }
    // From here on the image stays mapped (it cannot be unloaded safely once its code may have run).
    auto registerFunction = reinterpret_cast<RegisterFunction>(::dlsym(handle, CORVEL_MODULE_REGISTER_SYMBOL));
    if (!registerFunction)
        throw CodeModuleException("Code module '" + name + "' exports no " CORVEL_MODULE_REGISTER_SYMBOL " function.");
    // The name is moved away here; later code must read it from the module.
    auto module = CodeModuleAccess::Make(std::move(name), false);
    CodeModuleAccess::SetImage(*module, handle, fd);
    return Complete(std::move(module), registerFunction);
}

const CodeModule& CodeModule::AddInProcess(std::string name, RegisterFunction registerFunction)
{
    CheckName(name);
    if (!registerFunction)
        throw ArgumentNullException("registerFunction");
    Registry& r = TheRegistry();
    // When a registration function calls this, its thread already holds the lock and enters it
    // again. The inner module is then listed before the outer one.
    std::lock_guard load(r.LoadMutex);
    CheckNotLoaded(name);
    return Complete(CodeModuleAccess::Make(std::move(name), true), registerFunction);
}

void CodeModule::RegisterMetadata(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        throw FormatException("Supplementary metadata is empty.");
}

// Returns a snapshot in the order registrations completed. Modules added later do not appear in
// it, but its pointers stay valid because nothing leaves the list.
std::vector<const CodeModule*> CodeModule::All()
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.Mutex);
    std::vector<const CodeModule*> out;
    out.reserve(r.Modules.size());
    for (const auto& m : r.Modules)
        out.push_back(m.get());
    return out;
}

// A module whose registration is still running is not found yet.
const CodeModule* CodeModule::Find(std::string_view name)
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.Mutex);
    for (const auto& m : r.Modules)
        if (m->Name() == name)
            return m.get();
    return nullptr;
}

const Type* CodeModule::GetType(std::string_view fullName) const noexcept
{
    // A type that is no longer registered is passed over even when its name matches, and the
    // search goes on.
    for (const Type* type : m_Types)
        if (type->FullName() == fullName && type->IsRegistered())
            return type;
    return nullptr;
}

} // namespace Corvel
