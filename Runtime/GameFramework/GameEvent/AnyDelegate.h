#pragma once
/// Listener types of the event bus.
///
///     QEL::Action<>            a callback without arguments
///     QEL::Action<int, float>  a callback taking an int and a float
///     QEL::AnyDelegate         any delegate with its call signature erased; what listener lists store
///
/// An `AnyDelegate` remembers the signature it was made from, also as a number that is the same in
/// every code module of the process; the bus calls it only for sends whose argument types are exactly
/// those parameter types (`T` and `const T&` parameters count alike).
/// Two delegates are equal when their signatures are equal and they call the same thing
/// (`Corvel::Delegate` equality). Erasing and copying share the target and allocate nothing.

#include <atomic>
#include <cstdint>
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
        m_Core = handler.Core();
        m_Type = &typeid(R(std::remove_cvref_t<A>...));
        m_Generic = &CallGeneric<R, A...>;
        m_Signature = SignatureNumber<R(std::remove_cvref_t<A>...)>();
        m_Direct = PassesAlike<R, A...>() ? m_Signature : 0;
    }

    [[nodiscard]] bool IsNull() const noexcept { return m_Signature == 0; }
    explicit operator bool() const noexcept { return m_Signature != 0; }

    /// The erased signature, `R(P...)` with references and cv-qualifiers removed from the parameters;
    /// null for the null delegate.
    [[nodiscard]] const std::type_info* Signature() const noexcept { return m_Type; }

    /// True when this is a non-null delegate of signature `signature`.
    [[nodiscard]] bool Is(const std::type_info& signature) const noexcept
    {
        // type_info compares by name when the pointers differ (types seen by several shared objects).
        return m_Type && (m_Type == &signature || *m_Type == signature);
    }

    /// The signature a send of arguments of types `T...` reaches.
    template <class... T>
    [[nodiscard]] static const std::type_info& SignatureOf() noexcept
    {
        return typeid(void(std::remove_cvref_t<T>...));
    }

    /// The number of `Signature()` in this process, 0 for the null delegate. Equal numbers mean equal
    /// signatures, also for delegates made in different code modules.
    [[nodiscard]] std::uint32_t SignatureId() const noexcept { return m_Signature; }
    /// The number of the signature a send of arguments of types `T...` reaches; `NoSignature` while no
    /// delegate of that signature was ever made (then no listener matches). Allocates nothing.
    template <class... T>
    [[nodiscard]] static std::uint32_t SignatureIdOf() noexcept
    {
        return KnownSignatureNumber<void(std::remove_cvref_t<T>...)>();
    }
    static constexpr std::uint32_t NoSignature = 0xFFFFFFFFu;

    friend bool operator==(const AnyDelegate& a, const AnyDelegate& b) noexcept
    {
        return a.m_Signature == b.m_Signature && a.m_Core.Identity() == b.m_Core.Identity();
    }
    friend bool operator==(const AnyDelegate& a, std::nullptr_t) noexcept { return a.IsNull(); }

private:
    friend class EventDelegateData;

    // How a send passes `const P&` arguments, scalars by value and the rest by reference.
    template <class U>
    using Preferred = std::conditional_t<std::is_scalar_v<U>, U, const U&>;

    // True when a send of `remove_cvref_t<A>...` may call the core as `Call<void, Preferred<P>...>`:
    // no result and every parameter passed alike (no value copies of class arguments).
    template <class R, class... A>
    [[nodiscard]] static constexpr bool PassesAlike() noexcept
    {
        return std::is_void_v<R> && (std::is_same_v<Corvel::DelegateParam<A>,
                                                     Corvel::DelegateParam<Preferred<std::remove_cvref_t<A>>>> &&
                                     ...);
    }

    // Passes the send's argument to a parameter of type `A`: class values as copies.
    template <class A, class P>
    static decltype(auto) Pass(const P& arg)
    {
        if constexpr (std::is_reference_v<A> || std::is_scalar_v<A>)
            return (arg);
        else
            return A(arg);
    }

    // Calls a delegate of signature R(A...) with the arguments packed by a send.
    template <class R, class... A>
    static void CallGeneric(const Corvel::DelegateCore& core, const void* args)
    {
        using Pack = std::tuple<const std::remove_cvref_t<A>&...>;
        std::apply([&core](const auto&... a) { static_cast<void>(core.Call<R, A...>(Pass<A>(a)...)); },
                   *static_cast<const Pack*>(args));
    }

    // Numbers a signature once per process by its type's name (types local to one translation unit by
    // their identity), so that code modules loaded later get the same numbers. Thread-safe.
    static std::uint32_t RegisterSignature(const std::type_info& signature);
    // The number of a signature registered before, else `NoSignature`; allocates nothing.
    static std::uint32_t FindSignature(const std::type_info& signature) noexcept;

    // The cached number of `S` in this code module; 0 until known.
    template <class S>
    [[nodiscard]] static std::atomic<std::uint32_t>& SignatureSlot() noexcept
    {
        static constinit std::atomic<std::uint32_t> slot{0};
        return slot;
    }
    template <class S>
    [[nodiscard]] static std::uint32_t SignatureNumber()
    {
        std::uint32_t number = SignatureSlot<S>().load(std::memory_order_relaxed);
        if (number == 0) [[unlikely]] {
            number = RegisterSignature(typeid(S));
            SignatureSlot<S>().store(number, std::memory_order_relaxed);
        }
        return number;
    }
    template <class S>
    [[nodiscard]] static std::uint32_t KnownSignatureNumber() noexcept
    {
        std::uint32_t number = SignatureSlot<S>().load(std::memory_order_relaxed);
        if (number == 0) [[unlikely]] {
            number = FindSignature(typeid(S));
            if (number != NoSignature)
                SignatureSlot<S>().store(number, std::memory_order_relaxed);
        }
        return number;
    }

    // The signature's number, and the same number when a send calls the core directly (else 0); both 0
    // for the null delegate. First: what every send reads.
    std::uint32_t m_Direct = 0;
    std::uint32_t m_Signature = 0;
    Corvel::DelegateCore m_Core;
    const std::type_info* m_Type = nullptr;
    void (*m_Generic)(const Corvel::DelegateCore& core, const void* args) = nullptr;
};

} // namespace QEL
