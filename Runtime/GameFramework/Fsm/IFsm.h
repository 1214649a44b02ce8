#pragma once
/// The public view of a state machine of owner class T. Only a state changes its machine's state,
/// through `FsmState<T>::ChangeState`.

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "Engine/Core/Exception.h"
#include "Engine/Core/Type.h"
#include "GameFramework/Exception/GameFrameworkException.h"

namespace QEL {

template <class T>
class FsmState;

namespace internal {

template <class X>
struct IsSharedPtr : std::false_type
{};
template <class X>
struct IsSharedPtr<std::shared_ptr<X>> : std::true_type
{
    using Element = X;
};

/// Text literals are held as `std::string`. Objects of registered classes are held as `shared_ptr<Corvel::Object>` so that a value stored as a
/// derived class reads back as its base.
template <class TData>
constexpr bool IsObjectPointer = [] {
    if constexpr (IsSharedPtr<TData>::value)
        return std::is_base_of_v<Corvel::Object, typename IsSharedPtr<TData>::Element>;
    else
        return false;
}();

template <class TData>
constexpr bool IsNullable = std::is_pointer_v<TData> || std::is_null_pointer_v<TData> || IsSharedPtr<TData>::value;

template <class TData>
std::any ToFsmData(TData&& data)
{
    using D = std::decay_t<TData>;
    if constexpr (std::is_array_v<std::remove_reference_t<TData>>)
        return std::any(std::string(data));
    else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>)
        return std::any(data != nullptr ? std::string(data) : std::string());
    else if constexpr (IsObjectPointer<D>)
        return std::any(std::shared_ptr<Corvel::Object>(std::forward<TData>(data)));
    else
        return std::any(std::forward<TData>(data));
}

/// The stored value as TData: an absent value reads as null for pointers, a value of another type or
/// an absent plain value is an invalid cast.
template <class TData>
TData FromFsmData(const std::any* value)
{
    if (value == nullptr || !value->has_value()) {
        if constexpr (IsNullable<TData>)
            return TData{};
        else
            throw Corvel::InvalidCastException("Object reference not set to an instance of an object.");
    }
    if constexpr (IsObjectPointer<TData>) {
        using E = typename IsSharedPtr<TData>::Element;
        if (const auto* object = std::any_cast<std::shared_ptr<Corvel::Object>>(value)) {
            if (*object == nullptr)
                return nullptr;
            if (auto cast = std::dynamic_pointer_cast<E>(*object))
                return cast;
        }
        throw Corvel::InvalidCastException("Specified cast is not valid.");
    } else {
        if (const auto* typed = std::any_cast<TData>(value))
            return *typed;
        throw Corvel::InvalidCastException("Specified cast is not valid.");
    }
}

inline void CheckFsmDataName(const std::string& name)
{
    if (name.empty())
        throw GameFrameworkException("Data name is invalid.");
}

} // namespace internal

template <class T>
class IFsm
{
public:
    using StateList = std::vector<std::shared_ptr<FsmState<T>>>;

    virtual ~IFsm() = default;

    [[nodiscard]] virtual const std::string& Name() const = 0;
    [[nodiscard]] virtual std::string FullName() const = 0;
    [[nodiscard]] virtual T* Owner() const = 0;
    [[nodiscard]] virtual int FsmStateCount() const = 0;
    [[nodiscard]] virtual bool IsRunning() const = 0;
    [[nodiscard]] virtual bool IsDestroyed() const = 0;
    /// The current state, null while not running.
    [[nodiscard]] virtual FsmState<T>* CurrentState() const = 0;
    [[nodiscard]] virtual float CurrentStateTime() const = 0;

    /// Enters the first state; does not wait for its entry.
    template <class TState>
    void Start()
    {
        static_assert(std::is_base_of_v<FsmState<T>, TState>, "a state derives from FsmState<T>");
        StartState(Corvel::TypeOf<TState>());
    }
    /// The Type form: a null type throws "State type is invalid.", a class that is not a state of T
    /// "State type '{0}' is invalid.".
    virtual void Start(const Corvel::Type* stateType) = 0;

    template <class TState>
    [[nodiscard]] bool HasState() const
    {
        static_assert(std::is_base_of_v<FsmState<T>, TState>, "a state derives from FsmState<T>");
        return FindState(Corvel::TypeOf<TState>()) != nullptr;
    }
    [[nodiscard]] virtual bool HasState(const Corvel::Type* stateType) const = 0;

    template <class TState>
    [[nodiscard]] TState* GetState() const
    {
        static_assert(std::is_base_of_v<FsmState<T>, TState>, "a state derives from FsmState<T>");
        return static_cast<TState*>(FindState(Corvel::TypeOf<TState>()));
    }
    [[nodiscard]] virtual FsmState<T>* GetState(const Corvel::Type* stateType) const = 0;

    /// The states in the order given to `Create`; a new list per call.
    [[nodiscard]] virtual StateList GetAllStates() const = 0;
    /// Empties `results`, then fills it; null throws "Results is invalid.".
    virtual void GetAllStates(StateList* results) const = 0;

    /// Data store; every operation rejects an empty name with "Data name is invalid.".
    [[nodiscard]] virtual bool HasData(const std::string& name) const = 0;
    /// The stored value as TData. A value of another type throws `InvalidCastException`; a missing
    /// entry reads as null for pointers and throws for plain values.
    template <class TData>
    [[nodiscard]] TData GetData(const std::string& name) const
    {
        internal::CheckFsmDataName(name);
        return internal::FromFsmData<TData>(FindData(name));
    }
    /// Adds or replaces the value (plain values are copied, objects referenced).
    template <class TData>
    void SetData(const std::string& name, TData&& data)
    {
        internal::CheckFsmDataName(name);
        StoreData(name, internal::ToFsmData(std::forward<TData>(data)));
    }
    /// True when an entry was removed.
    virtual bool RemoveData(const std::string& name) = 0;

protected:
    // Unchecked forms behind the templates.
    virtual void StartState(const Corvel::Type* stateType) = 0;
    [[nodiscard]] virtual FsmState<T>* FindState(const Corvel::Type* stateType) const = 0;
    [[nodiscard]] virtual const std::any* FindData(const std::string& name) const = 0;
    virtual void StoreData(const std::string& name, std::any data) = 0;
};

} // namespace QEL
