#pragma once
/// Gives a module component its helper component: a custom one placed in the scene, a copy of a custom
/// template, or a new component of a class named by its full name.

#include <string_view>

#include "Engine/Core/Type.h"
#include "Engine/Scene/GameObject.h"
#include "GameFramework/Utility/UtilityAssembly.h"

namespace QEL {

class Helper
{
public:
    template <class T>
    [[nodiscard]] static T* CreateHelper(std::string_view helperTypeName, T* customHelper)
    {
        return CreateHelper<T>(helperTypeName, customHelper, 0);
    }

    /// With an empty name: null for no custom helper, the custom helper itself when it lies in the scene
    /// and `index` ≤ 0, else a copy of it. With a name: a new component of that class on a new, empty,
    /// unnamed scene object, or null when the class is unknown or not a T (nothing is created then).
    template <class T>
    [[nodiscard]] static T* CreateHelper(std::string_view helperTypeName, T* customHelper, int index)
    {
        static_assert(std::is_base_of_v<Corvel::Component, T>, "a helper is a component");
        if (helperTypeName.empty()) {
            if (customHelper == nullptr || customHelper->IsDestroyed())
                return nullptr;
            if (customHelper->gameObject()->IsInScene() && index <= 0)
                return customHelper;
            return Corvel::Instantiate(customHelper);
        }
        const Corvel::Type* type = Utility::Assembly::GetType(helperTypeName);
        if (type == nullptr || !Corvel::TypeOf<T>()->IsAssignableFrom(type) || !type->CanCreateInstance())
            return nullptr;
        Corvel::GameObject* object = Corvel::GameObject::Create("");
        return dynamic_cast<T*>(object->AddComponent(type));
    }
};

} // namespace QEL
