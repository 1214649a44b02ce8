#pragma once
/// What a code module registers when it is loaded: its classes, by dotted full name, and their public
/// static methods. A module defines its entry point with `CORVEL_MODULE_REGISTER`:
///
///     CORVEL_MODULE_REGISTER(registrar)
///     {
///         registrar.Class<GameLogic::GameApp>("GameApp").StaticMethod("Entrance", &GameLogic::GameApp::Entrance);
///         registrar.Class<Net::NetClient, Corvel::Object>("Net.NetClient");
///     }
///
/// Modules register through this function only, not through static initializers (`CORVEL_TYPE`): the
/// loader runs it after every check has passed, and undoes its registrations when it throws. Put a
/// module's classes in a C++ namespace of their own: classes of the same mangled name in two modules
/// would share one registry node.

#include <any>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Engine/Core/Exception.h"
#include "Engine/Core/Type.h"

namespace Corvel {

class ModuleRegistrar;

namespace internal {

/// Adapts `R()` or `R(std::span<const std::any>)` (R may be void) to the registry's static method form.
template <class F>
std::function<std::any(std::span<const std::any>)> MakeStaticMethod(std::string name, F fn)
{
    if constexpr (std::is_invocable_v<F&, std::span<const std::any>>) {
        using R = std::invoke_result_t<F&, std::span<const std::any>>;
        return [fn = std::move(fn)](std::span<const std::any> args) mutable -> std::any {
            if constexpr (std::is_void_v<R>) {
                fn(args);
                return {};
            } else {
                return std::any(fn(args));
            }
        };
    } else {
        static_assert(std::is_invocable_v<F&>, "a static method takes no arguments or std::span<const std::any>");
        using R = std::invoke_result_t<F&>;
        return [fn = std::move(fn), name = std::move(name)](std::span<const std::any> args) mutable -> std::any {
            if (!args.empty())
                throw ArgumentException("Static method '" + name + "' takes no arguments.", "args");
            if constexpr (std::is_void_v<R>) {
                fn();
                return {};
            } else {
                return std::any(fn());
            }
        };
    }
}

} // namespace internal

/// One class being registered; adds its static methods.
class ClassRegistration
{
public:
    /// Adds a public static method: a callable taking nothing or `std::span<const std::any>`.
    template <class F>
    ClassRegistration& StaticMethod(std::string name, F fn)
    {
        auto invoke = internal::MakeStaticMethod(name, std::move(fn));
        Type::AddStaticMethod(m_Type, StaticMethodInfo{std::move(name), std::move(invoke)});
        return *this;
    }
    [[nodiscard]] const Type* GetType() const noexcept { return m_Type; }

private:
    friend class ModuleRegistrar;
    explicit ClassRegistration(const Type* type) : m_Type(type) {}
    const Type* m_Type;
};

class ModuleRegistrar
{
public:
    explicit ModuleRegistrar(std::string moduleName) : m_ModuleName(std::move(moduleName)) {}
    ModuleRegistrar(const ModuleRegistrar&) = delete;
    ModuleRegistrar& operator=(const ModuleRegistrar&) = delete;

    /// The name of the module being registered.
    [[nodiscard]] const std::string& ModuleName() const noexcept { return m_ModuleName; }

    /// Registers class T (with its direct bases and interfaces) under a dotted full name. A name that is
    /// already registered throws `InvalidOperationException`: modules never replace classes.
    template <class T, class... Bases>
    ClassRegistration Class(std::string fullName)
    {
        return ClassRegistration(
            AddType(internal::MakeRegistration<T, Bases...>(std::move(fullName), TypeKind::Class, nullptr)));
    }
    /// Registers an interface under a dotted full name (same rule).
    template <class T, class... Bases>
    ClassRegistration Interface(std::string fullName)
    {
        return ClassRegistration(
            AddType(internal::MakeRegistration<T, Bases...>(std::move(fullName), TypeKind::Interface, nullptr)));
    }
    /// Registers a prepared registration (same rule); returns its node.
    const Type* AddType(Type::Registration registration);

    /// The classes registered so far, in registration order.
    [[nodiscard]] const std::vector<const Type*>& Types() const noexcept { return m_Types; }
    /// Unregisters everything registered so far (a registration that failed part-way).
    void Undo() noexcept;

private:
    std::string m_ModuleName;
    std::vector<const Type*> m_Types;
};

} // namespace Corvel

/// The symbol the loader calls once a module's image is verified and mapped.
#define CORVEL_MODULE_REGISTER_SYMBOL "corvel_module_register"

/// Defines a module's registration function; a brace-enclosed body using `registrar` follows.
#define CORVEL_MODULE_REGISTER(registrar)                                                               \
    extern "C" __attribute__((visibility("default"))) void corvel_module_register(                     \
        ::Corvel::ModuleRegistrar& registrar)
