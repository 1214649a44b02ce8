/*
 * Fills a pooled wrapper for use and blanks it again, so that one instance can serve several
 * targets in turn.
 */
#include "GameFramework/ObjectPool/ObjectBase.h"

#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/Utility/UtilityText.h"

CORVEL_TYPE(QEL::ObjectBase, "QEL.ObjectBase", Corvel::Object, QEL::IMemory)

namespace QEL {

void ObjectBase::Initialize(const std::string& name, Corvel::Object* target, bool locked, int priority)
{
    // Checked before any assignment, so a throw leaves the fields untouched.
    if (target == nullptr)
        throw GameFrameworkException(Utility::Text::Format("Target '{0}' is invalid.", name));
    m_Name = name;
    m_Target = target;
    m_Locked = locked;
    m_Priority = priority;
    m_LastUseTime = Corvel::Clock::UtcNow();
}

void ObjectBase::Clear()
{
    m_Name.clear();
    // Only forgets the pointer; disposing of the target is `Release`'s job.
    m_Target = nullptr;
    m_Locked = false;
    m_Priority = 0;
    m_LastUseTime = TimePoint{};
}

} // namespace QEL
