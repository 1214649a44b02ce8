#pragma once
/// Engine objects (scene objects and components) and `Ref<T>`, the handle through which everything
/// outside the scene refers to them. A handle is a slot index and a generation: it reads as null once
/// its object is destroyed ("destroyed equals null"), even though the memory is reclaimed later.

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "Engine/Core/Type.h"

namespace Corvel {

class EngineObject;

namespace internal {

struct HandleSlot
{
    EngineObject* Object = nullptr;
    std::uint32_t Generation = 0;
    std::uint32_t NextFree = 0;
};

/// The table of live engine objects (main thread). Slot 0 is never used.
struct Handles
{
    static HandleSlot* s_Slots;
    [[nodiscard]] static bool IsAlive(std::uint32_t slot, std::uint32_t generation) noexcept
    {
        return slot != 0 && s_Slots[slot].Generation == generation && s_Slots[slot].Object != nullptr;
    }
    /// As `IsAlive`, for slot numbers from outside (bounds checked).
    [[nodiscard]] static bool IsAliveChecked(std::uint32_t slot, std::uint32_t generation) noexcept;
    static void Acquire(EngineObject* object, std::uint32_t& slot, std::uint32_t& generation);
    static void Release(std::uint32_t slot) noexcept;
};

[[noreturn]] void ThrowDestroyedAccess(const char* typeName);

} // namespace internal

/// Base of the scene's objects: an instance id and the liveness handle.
class EngineObject : public Object
{
public:
    EngineObject();
    ~EngineObject() override;
    EngineObject(const EngineObject&) = delete;
    EngineObject& operator=(const EngineObject&) = delete;

    /// A number unique to this object for the process's lifetime (never 0).
    [[nodiscard]] int GetInstanceID() const noexcept { return m_InstanceId; }
    /// True once the object has been destroyed (its handles read null).
    [[nodiscard]] bool IsDestroyed() const noexcept { return m_Slot == 0; }

    [[nodiscard]] std::uint32_t HandleSlot() const noexcept { return m_Slot; }
    [[nodiscard]] std::uint32_t HandleGeneration() const noexcept { return m_Generation; }

protected:
    /// Invalidates every handle of this object; the memory stays until the owner reclaims it.
    void ReleaseHandle() noexcept;

private:
    friend struct internal::Handles;
    std::uint32_t m_Slot = 0;
    std::uint32_t m_Generation = 0;
    int m_InstanceId = 0;
};

/// A handle of an engine object or of one of its interfaces; null once the object is destroyed.
/// Copying is free of allocation and atomics. Main thread only.
template <class T>
class Ref
{
public:
    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}
    Ref(T* object) noexcept { Assign(object); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>>>
    Ref(const Ref<U>& other) noexcept
    {
        Assign(static_cast<T*>(other.Get()));
    }

    /// The object, or null when it was destroyed (or never set).
    [[nodiscard]] T* Get() const noexcept
    {
        return internal::Handles::IsAlive(m_Slot, m_Generation) ? m_Ptr : nullptr;
    }
    /// Throws `InvalidOperationException` when the object is gone instead of dereferencing null.
    T* operator->() const
    {
        T* p = Get();
        if (!p)
            internal::ThrowDestroyedAccess(typeid(T).name());
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const noexcept { return Get() != nullptr; }

    /// Destroyed and null handles are equal; live handles are equal when they name the same object.
    template <class U>
    friend bool operator==(const Ref& a, const Ref<U>& b) noexcept
    {
        const bool aliveA = a.Get() != nullptr, aliveB = b.Get() != nullptr;
        if (!aliveA || !aliveB)
            return aliveA == aliveB;
        return a.m_Slot == b.SlotIndex();
    }
    friend bool operator==(const Ref& a, std::nullptr_t) noexcept { return a.Get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) noexcept { return a.Get() == b; }

    [[nodiscard]] std::uint32_t SlotIndex() const noexcept { return m_Slot; }
    [[nodiscard]] std::uint32_t Generation() const noexcept { return m_Generation; }

private:
    void Assign(T* object) noexcept
    {
        if (!object)
            return;
        const EngineObject* base;
        if constexpr (std::is_base_of_v<EngineObject, T>)
            base = object;
        else
            base = dynamic_cast<const EngineObject*>(object);
        if (!base || base->IsDestroyed())
            return;
        m_Slot = base->HandleSlot();
        m_Generation = base->HandleGeneration();
        m_Ptr = object;
    }

    std::uint32_t m_Slot = 0;
    std::uint32_t m_Generation = 0;
    T* m_Ptr = nullptr;
};

} // namespace Corvel
