#pragma once
/// Listener types of the event bus.
///
///     QEL::Action<>            a callback without arguments
///     QEL::Action<int, float>  a callback taking an int and a float
///     QEL::AnyDelegate         any delegate with its call signature erased; what listener lists store
///
/// An `AnyDelegate` remembers the signature it was made from; the bus calls it only for sends whose
/// argument types are exactly those parameter types (`T` and `const T&` parameters count alike).
/// Two delegates are equal when their signatures are equal and they call the same thing
/// (`Corvel::Delegate` equality). Copies share their target and allocate nothing.

#include <memory>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "Engine/Core/Delegate.h"

namespace QEL {

/// A callback with the given parameter types and no result.
template <class... T>
using Action = Corvel::Delegate<void(T...)>;

class EventDelegateData;

class AnyDelegate
{
public:
    /// The null delegate: stored and compared like any other, never called.
    AnyDelegate() noexcept = default;
    AnyDelegate(std::nullptr_t) noexcept {}

    /// Erases the signature of `handler`; a null handler gives the null delegate. Parameters must be
    /// values or const references: every listener sees the sender's arguments unchanged.
    template <class R, class... A>
    AnyDelegate(const Corvel::Delegate<R(A...)>& handler)
    {
        static_assert(((!std::is_reference_v<A> || std::is_const_v<std::remove_reference_t<A>>) && ...),
                      "listener parameters must be values or const references");
        static_assert(((!std::is_rvalue_reference_v<A>) && ...), "listener parameters must not be rvalue references");
        if (handler.IsNull())
            return;
        m_Impl = std::make_shared<const Typed<R, A...>>(handler);
    }

    [[nodiscard]] bool IsNull() const noexcept { return m_Impl == nullptr; }
    explicit operator bool() const noexcept { return m_Impl != nullptr; }

    /// The erased signature, `R(P...)` with references and cv-qualifiers removed from the parameters;
    /// null for the null delegate.
    [[nodiscard]] const std::type_info* Signature() const noexcept { return m_Impl ? m_Impl->Signature : nullptr; }

    /// True when this is a non-null delegate of signature `signature`.
    [[nodiscard]] bool Is(const std::type_info& signature) const noexcept
    {
        // type_info compares by name when the pointers differ (types seen by several shared objects).
        return m_Impl && (m_Impl->Signature == &signature || *m_Impl->Signature == signature);
    }

    /// The signature a send of arguments of types `T...` reaches.
    template <class... T>
    [[nodiscard]] static const std::type_info& SignatureOf() noexcept
    {
        return typeid(void(std::remove_cvref_t<T>...));
    }

    friend bool operator==(const AnyDelegate& a, const AnyDelegate& b) noexcept
    {
        if (a.m_Impl == b.m_Impl)
            return true;
        if (!a.m_Impl || !b.m_Impl)
            return false;
        return (a.m_Impl->Signature == b.m_Impl->Signature || *a.m_Impl->Signature == *b.m_Impl->Signature) &&
               a.m_Impl->Identity == b.m_Impl->Identity;
    }
    friend bool operator==(const AnyDelegate& a, std::nullptr_t) noexcept { return a.IsNull(); }

private:
    friend class EventDelegateData;

    struct Impl
    {
        const std::type_info* Signature = nullptr;
        Corvel::DelegateIdentity Identity;
        void (*Invoke)(const Impl& self, const void* args) = nullptr;
    };

    template <class R, class... A>
    struct Typed final : Impl
    {
        explicit Typed(const Corvel::Delegate<R(A...)>& handler) : Target(handler)
        {
            Signature = &typeid(R(std::remove_cvref_t<A>...));
            Identity = handler.Identity();
            Invoke = &Call;
        }

        static void Call(const Impl& self, const void* args)
        {
            using Pack = std::tuple<const std::remove_cvref_t<A>&...>;
            const auto& target = static_cast<const Typed&>(self).Target;
            std::apply([&target](const auto&... a) { static_cast<void>(target(a...)); }, *static_cast<const Pack*>(args));
        }

        Corvel::Delegate<R(A...)> Target;
    };

    std::shared_ptr<const Impl> m_Impl;
};

} // namespace QEL
