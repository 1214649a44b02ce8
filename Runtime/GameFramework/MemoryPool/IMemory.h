#pragma once
/// The contract of objects kept by `MemoryPool`. A poolable class that is also looked up by name lists
/// `QEL::IMemory` among its registered bases, so that the class-keyed pool forms accept it:
///
///     CORVEL_TYPE(QEL::FsmState, "QEL.FsmState", Corvel::Object, QEL::IMemory)

#include <concepts>
#include <type_traits>

namespace QEL {

class MemoryPool;

class IMemory
{
public:
    IMemory() noexcept = default;
    // Copies are new objects: the pool mark stays with the original.
    IMemory(const IMemory&) noexcept {}
    IMemory& operator=(const IMemory&) noexcept { return *this; }
    virtual ~IMemory() = default;

    /// Resets the object to its just-created state; called when it is given back to the pool.
    virtual void Clear() = 0;

private:
    friend class MemoryPool;
    // The pool's collection of this object's class, once the pool has seen the object.
    void* m_MemoryCollection = nullptr;
    // True while the object sits in its collection's queue; guarded by that collection's lock.
    bool m_InMemoryPool = false;
};

/// A class the generic pool forms accept: concrete, default-constructible, implementing `IMemory`.
template <class T>
concept MemoryType = std::derived_from<T, IMemory> && !std::is_abstract_v<T> && std::default_initializable<T>;

} // namespace QEL
