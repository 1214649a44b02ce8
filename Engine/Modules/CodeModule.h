#pragma once
/// Code modules: shared objects that register classes and static methods by full name. A downloaded
/// module is loaded from its bytes, which must match the SHA-256 the signed package manifest gives for
/// them; modules built into the process join the same registry. Modules are never unloaded.
///
///     const CodeModule& logic = CodeModule::LoadFromBytes("GameLogic", bytes, manifestSha256);
///     const Type* app = logic.GetType("GameApp");
///     app->FindStaticMethod("Entrance")->Invoke(args);
///
/// A module named N is a shared object whose DT_SONAME is "N.so" (glibc keys loaded objects by soname,
/// so each module carries its own), exporting `corvel_module_register` (see ModuleRegistrar.h). It
/// links against the engine and framework libraries only, never against another module: modules reach
/// each other through the class registry, so they load in any order.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/Exception.h"
#include "Engine/Modules/ModuleRegistrar.h"

namespace Corvel {

class Type;

/// A code module that was refused: its bytes, image or registration failed a check.
CORVEL_DECLARE_EXCEPTION(CodeModuleException, Exception, "Corvel.CodeModuleException")

class CodeModule
{
public:
    using RegisterFunction = void (*)(ModuleRegistrar&);

    /// Loads a module from its image. In order: the SHA-256 of the exact bytes must equal
    /// `expectedSha256` (64 hex digits), else `CodeModuleException` and nothing is created; a name
    /// already in the registry throws `InvalidOperationException`; the image's soname must be
    /// name + ".so". The bytes then go into a sealed memory file (checked again there) that is mapped
    /// with every symbol bound at once, and the module's registration function runs; a registration
    /// that throws is undone and the load fails. The module joins the registry last, so `All` lists
    /// modules in the order their loads completed. Names are 1 to 64 of A-Z a-z 0-9 . _ -.
    static const CodeModule& LoadFromBytes(std::string name, std::span<const std::uint8_t> bytes,
                                           std::string_view expectedSha256);
    /// Adds a module that is part of the process (linked in), calling its registration function; the
    /// same naming and registration rules apply.
    static const CodeModule& AddInProcess(std::string name, RegisterFunction registerFunction);

    /// Supplementary metadata for modules compiled into the application. Native modules need none, so
    /// this only validates it: empty bytes throw `FormatException`; anything else is accepted.
    static void RegisterMetadata(std::span<const std::uint8_t> bytes);

    /// Every module in the process, in the order they were added.
    [[nodiscard]] static std::vector<const CodeModule*> All();
    /// The module of this name, or null.
    [[nodiscard]] static const CodeModule* Find(std::string_view name);

    [[nodiscard]] const std::string& Name() const noexcept { return m_Name; }
    /// True for a module linked into the process, false for one loaded from bytes.
    [[nodiscard]] bool IsInProcess() const noexcept { return m_InProcess; }
    /// The classes this module registered, in registration order.
    [[nodiscard]] const std::vector<const Type*>& GetTypes() const noexcept { return m_Types; }
    /// The class of this full name that this module registered, or null.
    [[nodiscard]] const Type* GetType(std::string_view fullName) const noexcept;
    [[nodiscard]] std::string ToString() const { return m_Name; }

    CodeModule(const CodeModule&) = delete;
    CodeModule& operator=(const CodeModule&) = delete;

private:
    friend struct CodeModuleAccess;
    CodeModule() = default;

    std::string m_Name;
    bool m_InProcess = false;
    std::vector<const Type*> m_Types;
    void* m_Handle = nullptr; // the dlopen handle (kept: never closed)
    int m_ImageFd = -1;       // the sealed memory file (kept open: its /proc path names the mapped object)
};

} // namespace Corvel
