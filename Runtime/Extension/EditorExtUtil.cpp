#include "Extension/EditorExtUtil.h"

namespace QEL {

Corvel::GameObject* EditorExtUtil::Instantiate(const Corvel::GameObject* go, Corvel::Vector3 position,
                                               Corvel::Quaternion rotation, Corvel::Transform* parent)
{
    if (!go || go->IsDestroyed())
        return nullptr;
    Corvel::GameObject* copy = Corvel::Instantiate(go, parent);
    copy->transform()->SetPosition(position);
    copy->transform()->SetRotation(rotation);
    return copy;
}

} // namespace QEL
