/*
 * Carries out the single bridge operation with a real effect at run time, passing its arguments
 * straight to the engine.
 */
#include "Extension/EditorExtUtil.h"

namespace QEL {

Corvel::GameObject* EditorExtUtil::Instantiate(const Corvel::GameObject* go, Corvel::Vector3 position,
                                               Corvel::Quaternion rotation, Corvel::Transform* parent)
{
    return Corvel::Instantiate(go, position, rotation, parent);
}

} // namespace QEL
