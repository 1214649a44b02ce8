/*
 * Copies an object's state at one moment into private fields that only accessors expose. It holds
 * no pointer to the object, so it stays readable after that object is released.
 */
#pragma once
/// A snapshot of one pooled object, for display.

#include <string>
#include <utility>

#include "Engine/Core/Clock.h"

namespace QEL {

class ObjectInfo
{
public:
    // Taken by value and moved, so a temporary name costs no string copy.
    ObjectInfo(std::string name, bool locked, bool customCanReleaseFlag, int priority,
               Corvel::Clock::TimePoint lastUseTime, int spawnCount)
        : m_Name(std::move(name)), m_Locked(locked), m_CustomCanReleaseFlag(customCanReleaseFlag),
          m_Priority(priority), m_LastUseTime(lastUseTime), m_SpawnCount(spawnCount)
    {
    }

    [[nodiscard]] const std::string& Name() const noexcept { return m_Name; }
    [[nodiscard]] bool Locked() const noexcept { return m_Locked; }
    [[nodiscard]] bool CustomCanReleaseFlag() const noexcept { return m_CustomCanReleaseFlag; }
    [[nodiscard]] int Priority() const noexcept { return m_Priority; }
    [[nodiscard]] Corvel::Clock::TimePoint LastUseTime() const noexcept { return m_LastUseTime; }
    // Derived from the count rather than stored: 2 spawns give true, 0 gives false.
    [[nodiscard]] bool IsInUse() const noexcept { return m_SpawnCount > 0; }
    [[nodiscard]] int SpawnCount() const noexcept { return m_SpawnCount; }

private:
    std::string m_Name;
    // No default values here, so the constructor must set every field.
    bool m_Locked;
    bool m_CustomCanReleaseFlag;
    int m_Priority;
    Corvel::Clock::TimePoint m_LastUseTime;
    int m_SpawnCount;
};

} // namespace QEL
