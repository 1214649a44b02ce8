#pragma once
/// A comparable callback, for listener lists that add and remove by equality:
///
///     Delegate<void(int)> a(&OnValue);                     // free function
///     Delegate<void(int)> b(this, &Panel::OnValue);        // object + member function (const or not)
///     Delegate<void(int)> c(this, 7, [this](int v) {...}); // functor with an explicit identity
///     Delegate<void(int)> d([](int v) {...});              // functor; equal only to its own copies
///
/// Two delegates are equal when they call the same thing: the same function; the same object and member
/// function; the same owner and key; or copies of one identity-less functor. Copying is cheap: function
/// and member forms allocate nothing, functor forms share their state. The identity never depends on
/// code addresses of template instances, so delegates made in a code module compare equal to those
/// made in the host.

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "Engine/Core/Exception.h"

namespace Corvel {

/// What a delegate calls, without the call signature: comparable across delegate types.
struct DelegateIdentity
{
    enum class Kind : std::uint8_t
    {
        Null,
        Function,
        Member,
        OwnedFunctor,
        Functor,
    };

    Kind Form = Kind::Null;
    /// The object, the owner, or the functor's shared state.
    const void* Target = nullptr;
    /// Function pointer or member-function pointer bytes; zero otherwise.
    unsigned char Method[2 * sizeof(void*)] = {};
    /// The explicit key of an owned functor.
    std::uint64_t Key = 0;

    friend bool operator==(const DelegateIdentity& a, const DelegateIdentity& b) noexcept
    {
        return a.Form == b.Form && a.Target == b.Target && a.Key == b.Key &&
               std::memcmp(a.Method, b.Method, sizeof(a.Method)) == 0;
    }
};

/// How a delegate of parameter `A` passes it to its target: scalars taken by value as `const A&`, so
/// that `void(int)` and `void(const int&)` delegates are called alike; other values as `A&&`.
template <class A>
using DelegateParam = std::conditional_t<std::is_scalar_v<A>, const A&, A&&>;

/// Passes a parameter on to the target as the delegate's signature would: scalars as values again.
/// `arg` is the named `DelegateParam<A>` parameter.
template <class A>
constexpr decltype(auto) ForwardParam(std::remove_reference_t<DelegateParam<A>>& arg) noexcept
{
    if constexpr (std::is_scalar_v<A>)
        return A(arg);
    else
        return static_cast<DelegateParam<A>>(arg);
}

template <class Signature>
class Delegate;

/// The part of a delegate that does not depend on its signature, for lists that hold delegates of
/// several signatures. `Call<R, Args...>` is valid only on the core of a `Delegate<R(Args...)>`, or of
/// one whose parameters pass alike (see `DelegateParam`).
class DelegateCore
{
public:
    /// What equality compares.
    [[nodiscard]] const DelegateIdentity& Identity() const noexcept { return m_Id; }
    /// True for the core of the null delegate.
    [[nodiscard]] bool IsNull() const noexcept { return m_Invoke == nullptr; }

    /// Calls the target; the core must not be null. One indirect call.
    template <class R, class... Args>
    R Call(DelegateParam<Args>... args) const
    {
        return reinterpret_cast<R (*)(const DelegateCore&, DelegateParam<Args>...)>(m_Invoke)(
            *this, std::forward<DelegateParam<Args>>(args)...);
    }

private:
    template <class Signature>
    friend class Delegate;

    DelegateIdentity m_Id;
    // R (*)(const DelegateCore&, DelegateParam<Args>...) of the delegate's signature.
    void (*m_Invoke)() = nullptr;
    std::shared_ptr<void> m_State;
};

template <class R, class... Args>
class Delegate<R(Args...)>
{
    using Invoker = R (*)(const DelegateCore&, DelegateParam<Args>...);

public:
    using Kind = DelegateIdentity::Kind;

    /// The null delegate.
    Delegate() noexcept = default;
    Delegate(std::nullptr_t) noexcept {}

    /// A free (or static member) function; a null pointer gives the null delegate.
    Delegate(R (*function)(Args...)) noexcept
    {
        if (!function)
            return;
        m_Core.m_Id.Form = Kind::Function;
        StoreMethod(m_Core, function);
        SetInvoker(&InvokeFunction);
    }

    /// A member function (of the object's class or a base) called on `object`; a null object or method
    /// gives the null delegate.
    template <class C, class B, std::enable_if_t<!std::is_const_v<C> && std::is_base_of_v<B, C>, int> = 0>
    Delegate(C* object, R (B::*method)(Args...)) noexcept
    {
        BindMember(static_cast<B*>(object), method);
    }
    template <class C, class B, std::enable_if_t<std::is_base_of_v<B, std::remove_const_t<C>>, int> = 0>
    Delegate(C* object, R (B::*method)(Args...) const) noexcept
    {
        BindMember(static_cast<const B*>(object), method);
    }

    /// A functor whose identity is (`owner`, `key`): equal to every delegate made with the same pair.
    template <class F, class = std::enable_if_t<std::is_invocable_r_v<R, std::decay_t<F>&, Args...>>>
    Delegate(const void* owner, std::uint64_t key, F&& functor)
    {
        BindFunctor(std::forward<F>(functor));
        m_Core.m_Id.Form = Kind::OwnedFunctor;
        m_Core.m_Id.Target = owner;
        m_Core.m_Id.Key = key;
    }

    /// A functor without an identity of its own: equal only to copies of this delegate.
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Delegate> &&
                                                !std::is_pointer_v<std::decay_t<F>> &&
                                                std::is_invocable_r_v<R, std::decay_t<F>&, Args...>>>
    explicit Delegate(F&& functor)
    {
        BindFunctor(std::forward<F>(functor));
        m_Core.m_Id.Form = Kind::Functor;
        m_Core.m_Id.Target = m_Core.m_State.get();
    }

    /// Calls the target; throws `InvalidOperationException` on the null delegate.
    R operator()(Args... args) const
    {
        if (m_Core.IsNull())
            throw InvalidOperationException("Delegate is null.");
        return m_Core.Call<R, Args...>(std::forward<Args>(args)...);
    }
    /// Same as the call operator.
    R Invoke(Args... args) const { return (*this)(std::forward<Args>(args)...); }

    /// True for the null delegate.
    [[nodiscard]] bool IsNull() const noexcept { return m_Core.IsNull(); }
    /// True unless null.
    explicit operator bool() const noexcept { return !m_Core.IsNull(); }
    /// The object of a member delegate, the owner of an owned functor, null otherwise.
    [[nodiscard]] const void* Target() const noexcept
    {
        const DelegateIdentity& id = m_Core.m_Id;
        return id.Form == Kind::Member || id.Form == Kind::OwnedFunctor ? id.Target : nullptr;
    }
    /// Which of the forms this delegate is.
    [[nodiscard]] Kind Form() const noexcept { return m_Core.m_Id.Form; }
    /// What equality compares; usable across delegate types.
    [[nodiscard]] const DelegateIdentity& Identity() const noexcept { return m_Core.m_Id; }
    /// The signature-free part, for lists of delegates of several signatures.
    [[nodiscard]] const DelegateCore& Core() const noexcept { return m_Core; }

    /// Equal when both call the same thing (see the top of this file).
    friend bool operator==(const Delegate& a, const Delegate& b) noexcept { return a.Identity() == b.Identity(); }
    friend bool operator==(const Delegate& a, std::nullptr_t) noexcept { return a.IsNull(); }

private:
    template <class P>
    static void StoreMethod(DelegateCore& core, P pointer) noexcept
    {
        static_assert(sizeof(P) <= sizeof(core.m_Id.Method), "pointer does not fit the delegate");
        std::memcpy(core.m_Id.Method, &pointer, sizeof(P));
    }
    template <class P>
    [[nodiscard]] static P LoadMethod(const DelegateCore& core) noexcept
    {
        P pointer;
        std::memcpy(&pointer, core.m_Id.Method, sizeof(P));
        return pointer;
    }
    void SetInvoker(Invoker invoker) noexcept { m_Core.m_Invoke = reinterpret_cast<void (*)()>(invoker); }

    template <class C, class M>
    void BindMember(C* object, M method) noexcept
    {
        if (!object || !method)
            return;
        m_Core.m_Id.Form = Kind::Member;
        m_Core.m_Id.Target = static_cast<const void*>(object);
        StoreMethod(m_Core, method);
        SetInvoker(&InvokeMember<C, M>);
    }

    template <class F>
    void BindFunctor(F&& functor)
    {
        using Fn = std::decay_t<F>;
        m_Core.m_State = std::make_shared<Fn>(std::forward<F>(functor));
        SetInvoker(&InvokeFunctor<Fn>);
    }

    static R InvokeFunction(const DelegateCore& d, DelegateParam<Args>... args)
    {
        return LoadMethod<R (*)(Args...)>(d)(ForwardParam<Args>(args)...);
    }

    template <class C, class M>
    static R InvokeMember(const DelegateCore& d, DelegateParam<Args>... args)
    {
        C* object = static_cast<C*>(const_cast<void*>(d.m_Id.Target));
        return (object->*LoadMethod<M>(d))(ForwardParam<Args>(args)...);
    }

    template <class Fn>
    static R InvokeFunctor(const DelegateCore& d, DelegateParam<Args>... args)
    {
        return std::invoke(*static_cast<Fn*>(d.m_State.get()), ForwardParam<Args>(args)...);
    }

    DelegateCore m_Core;
};

} // namespace Corvel
