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
/// (`Corvel::Delegate` equality). Copies share their target and allocate nothing.

#include <atomic>
#include <cstdint>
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
        m_Signature = SignatureNumber<R(std::remove_cvref_t<A>...)>();
        m_Form = FormOf<A...>();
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
        if (a.m_Impl == b.m_Impl)
            return true;
        if (!a.m_Impl || !b.m_Impl)
            return false;
        return a.m_Signature == b.m_Signature && *a.m_Impl->Identity == *b.m_Impl->Identity;
    }
    friend bool operator==(const AnyDelegate& a, std::nullptr_t) noexcept { return a.IsNull(); }

private:
    friend class EventDelegateData;

    struct Impl
    {
        const std::type_info* Signature = nullptr;
        const Corvel::DelegateIdentity* Identity = nullptr; // the target's
        void (*Invoke)(const Impl& self, const void* args) = nullptr;
    };

    template <class R, class... A>
    struct Typed final : Impl
    {
        explicit Typed(const Corvel::Delegate<R(A...)>& handler) : Target(handler)
        {
            Signature = &typeid(R(std::remove_cvref_t<A>...));
            Identity = &Target.Identity();
            Invoke = &Call;
        }
        Typed(const Typed&) = delete; // Identity points into this object
        Typed& operator=(const Typed&) = delete;

        static void Call(const Impl& self, const void* args)
        {
            using Pack = std::tuple<const std::remove_cvref_t<A>&...>;
            const auto& target = static_cast<const Typed&>(self).Target;
            std::apply([&target](const auto&... a) { static_cast<void>(target(a...)); }, *static_cast<const Pack*>(args));
        }

        Corvel::Delegate<R(A...)> Target;
    };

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

    // How a listener takes its parameters P...: a send calls the first three forms directly, the
    // others through the erased call.
    enum Form : std::uint32_t
    {
        ByValue = 1,     // P...
        Mixed = 2,       // scalars by value, the rest by const reference
        ByReference = 3, // const P&...
        Other = 4,
    };
    template <class U>
    using Preferred = std::conditional_t<std::is_scalar_v<U>, U, const U&>;

    template <class... A>
    [[nodiscard]] static constexpr std::uint32_t FormOf() noexcept
    {
        if constexpr (std::is_same_v<void(A...), void(std::remove_cvref_t<A>...)>)
            return ByValue;
        else if constexpr (std::is_same_v<void(A...), void(Preferred<std::remove_cvref_t<A>>...)>)
            return Mixed;
        else if constexpr (std::is_same_v<void(A...), void(const std::remove_cvref_t<A>&...)>)
            return ByReference;
        else
            return Other;
    }

    // Calls a listener of signature `void(P...)` (the caller has checked) with the send's arguments.
    template <class... P>
    static void Call(const Impl& listener, std::uint32_t form, const void* pack, const P&... args)
    {
        static_assert(FormOf<P...>() == ByValue);
        switch (form) {
        case ByValue:
            static_cast<void>(static_cast<const Typed<void, P...>&>(listener).Target(args...));
            return;
        case Mixed:
            if constexpr (FormOf<Preferred<P>...>() == Mixed) {
                static_cast<void>(static_cast<const Typed<void, Preferred<P>...>&>(listener).Target(args...));
                return;
            }
            break;
        case ByReference:
            if constexpr (FormOf<const P&...>() == ByReference) {
                static_cast<void>(static_cast<const Typed<void, const P&...>&>(listener).Target(args...));
                return;
            }
            break;
        default:
            break;
        }
        listener.Invoke(listener, pack);
    }

    std::shared_ptr<const Impl> m_Impl;
    // The signature's number (0 for the null delegate) and the listener's parameter form.
    std::uint32_t m_Signature = 0;
    std::uint32_t m_Form = 0;
};

} // namespace QEL
