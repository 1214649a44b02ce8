#pragma once
/// Base of every pooled object: a wrapper around the real object (the target) that a pool spawns and
/// unspawns instead of creating and destroying targets. The subclass's `Release` disposes of the target.
///
///     class BulletObject : public QEL::ObjectBase
///     {
///     public:
///         static BulletObject* Create(Bullet* bullet)
///         {
///             auto* obj = QEL::MemoryPool::Acquire<BulletObject>();
///             obj->Initialize(bullet);
///             return obj;
///         }
///     protected:
///         void Release(bool isShutdown) override { delete static_cast<Bullet*>(Target()); }
///     };
///
/// Targets are identities: a pool finds its objects by the target's address.

#include <string>

#include "Engine/Core/Clock.h"
#include "Engine/Core/Type.h"
#include "GameFramework/MemoryPool/IMemory.h"

namespace QEL {

namespace internal {
template <class T>
class ObjectPool;
template <class T>
class PoolObject;
} // namespace internal

class ObjectBase : public Corvel::Object, public IMemory
{
public:
    using TimePoint = Corvel::Clock::TimePoint;

    ObjectBase() = default;
    ~ObjectBase() override = default;

    /// The name inside the pool; empty when the object has none.
    [[nodiscard]] const std::string& Name() const noexcept { return m_Name; }
    [[nodiscard]] Corvel::Object* Target() const noexcept { return m_Target; }
    /// A locked object is never released.
    [[nodiscard]] bool GetLocked() const noexcept { return m_Locked; }
    void SetLocked(bool locked) noexcept { m_Locked = locked; }
    /// Release order: lower values go first.
    [[nodiscard]] int GetPriority() const noexcept { return m_Priority; }
    void SetPriority(int priority) noexcept { m_Priority = priority; }
    /// The last spawn or unspawn, or the initialisation (UTC).
    [[nodiscard]] TimePoint LastUseTime() const noexcept { return m_LastUseTime; }

    /// False keeps the object from being released.
    [[nodiscard]] virtual bool CustomCanReleaseFlag() const { return true; }

    /// Back to the just-constructed state; called when the object returns to the memory pool.
    void Clear() override;

protected:
    template <class T>
    friend class internal::PoolObject;
    template <class T>
    friend class internal::ObjectPool;

    /// A null target throws "Target '{0}' is invalid." with the name; stamps `LastUseTime` with now.
    void Initialize(Corvel::Object* target) { Initialize(std::string(), target, false, 0); }
    void Initialize(const std::string& name, Corvel::Object* target) { Initialize(name, target, false, 0); }
    void Initialize(const std::string& name, Corvel::Object* target, bool locked)
    {
        Initialize(name, target, locked, 0);
    }
    void Initialize(const std::string& name, Corvel::Object* target, int priority)
    {
        Initialize(name, target, false, priority);
    }
    void Initialize(const std::string& name, Corvel::Object* target, bool locked, int priority);

    virtual void OnSpawn() {}
    virtual void OnUnspawn() {}
    /// Disposes of the target; `isShutdown` is true when the pool itself goes away.
    virtual void Release(bool isShutdown) = 0;

private:
    std::string m_Name;
    Corvel::Object* m_Target = nullptr;
    bool m_Locked = false;
    int m_Priority = 0;
    TimePoint m_LastUseTime{};
};

} // namespace QEL
