#pragma once
// Pooled test objects: targets that print their name, and a wrapper that logs its hooks.

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Clock.h"
#include "GameFramework/GameFrameworkModuleSystem.h"
#include "GameFramework/MemoryPool/MemoryPool.h"
#include "GameFramework/ObjectPool/IObjectPoolManager.h"
#include "GameFramework/ObjectPool/ObjectBase.h"
#include "Tests/Support/FrameworkFixture.h"

namespace QELTest {

class Thing : public Corvel::Object
{
public:
    explicit Thing(std::string name) : m_Name(std::move(name)) {}
    [[nodiscard]] std::string ToString() const override { return "thing " + m_Name; }
    [[nodiscard]] const std::string& Label() const { return m_Name; }

private:
    std::string m_Name;
};

/// Hook calls in order: "spawn a", "unspawn a", "release a", "shutdown a" (a = the target's label).
inline std::vector<std::string>& PoolLog()
{
    static std::vector<std::string> log;
    return log;
}

class ThingObject : public QEL::ObjectBase
{
public:
    static ThingObject* Create(const std::string& name, Thing* target, int priority = 0, bool locked = false)
    {
        auto* obj = QEL::MemoryPool::Acquire<ThingObject>();
        obj->Initialize(name, target, locked, priority);
        return obj;
    }

    bool ReleaseFlag = true;
    /// Runs inside the wrapper's `Release`.
    std::function<void()> OnRelease;

    [[nodiscard]] bool CustomCanReleaseFlag() const override { return ReleaseFlag; }
    void Clear() override
    {
        ObjectBase::Clear();
        ReleaseFlag = true;
        OnRelease = nullptr;
    }

protected:
    void OnSpawn() override { PoolLog().push_back("spawn " + Label()); }
    void OnUnspawn() override { PoolLog().push_back("unspawn " + Label()); }
    void Release(bool isShutdown) override
    {
        PoolLog().push_back((isShutdown ? "shutdown " : "release ") + Label());
        if (OnRelease)
            OnRelease();
    }

private:
    [[nodiscard]] std::string Label() const { return static_cast<const Thing*>(Target())->Label(); }
};

/// A framework fixture with the wall clock frozen at `Now()`, and targets that live for the test.
class PoolFixture : public FrameworkFixture
{
protected:
    using Seconds = std::chrono::duration<double>;

    void SetUp() override
    {
        FrameworkFixture::SetUp();
        PoolLog().clear();
        Corvel::Clock::Internal::SetUtcNow(Now());
        m_Manager = QEL::GameFrameworkModuleSystem::GetModule<QEL::IObjectPoolManager>();
    }
    void TearDown() override
    {
        m_Manager.reset();
        FrameworkFixture::TearDown();
        Corvel::Clock::Internal::Reset();
    }

    static Corvel::Clock::TimePoint Now()
    {
        return Corvel::Clock::TimePoint(std::chrono::duration_cast<Corvel::Clock::TimePoint::duration>(
            std::chrono::seconds(1'800'000'000)));
    }
    /// Moves the frozen clock to `seconds` before `Now()` (negative: after).
    static void SetAge(double seconds)
    {
        Corvel::Clock::Internal::SetUtcNow(
            Now() - std::chrono::duration_cast<Corvel::Clock::TimePoint::duration>(Seconds(seconds)));
    }

    Thing* NewThing(const std::string& label) { return &m_Things.emplace_back(label); }
    /// A wrapper last used `age` seconds before `Now()`; the clock is back at `Now()` afterwards.
    ThingObject* NewObject(const std::string& label, double age = 0.0, int priority = 0, const std::string& name = "")
    {
        SetAge(age);
        ThingObject* obj = ThingObject::Create(name, NewThing(label), priority);
        SetAge(0.0);
        return obj;
    }

    std::deque<Thing> m_Things;
    std::shared_ptr<QEL::IObjectPoolManager> m_Manager;
};

} // namespace QELTest
