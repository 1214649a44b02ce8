#include "Utility/DCorvelUtil.h"

#include <functional>
#include <regex>

#include "Engine/Math/Random.h"
#include "Engine/Render/Material.h"

namespace QEL {

using Corvel::Component;
using Corvel::GameObject;
using Corvel::Transform;

namespace {

const Corvel::Type* RequireType(const Corvel::Type* type)
{
    if (!type)
        throw Corvel::ArgumentNullException("type");
    return type;
}

Transform* FindByName(Transform* t, std::string_view name)
{
    for (int i = 0; i < t->childCount(); ++i) {
        Transform* child = t->GetChild(i);
        if (child->GetName() == name)
            return child;
        if (Transform* found = FindByName(child, name))
            return found;
    }
    return nullptr;
}

void SetLayerDown(Transform* t, int layer)
{
    t->gameObject()->SetLayer(layer);
    for (int i = 0; i < t->childCount(); ++i)
        SetLayerDown(t->GetChild(i), layer);
}

} // namespace

Component* DCorvelUtil::AddHolonBehaviour(const Corvel::Type* type, GameObject* go)
{
    return Require(go, "go")->GetOrAddComponent(RequireType(type));
}

void DCorvelUtil::RmvHolonBehaviour(const Corvel::Type* type, GameObject* go)
{
    if (Component* component = Require(go, "go")->GetComponent(RequireType(type)))
        Corvel::Destroy(component);
}

Transform* DCorvelUtil::FindChild(Transform* transform, std::string_view path)
{
    return Require(transform, "transform")->Find(path);
}

Transform* DCorvelUtil::FindChildByName(Transform* transform, std::string_view name)
{
    if (!transform || transform->IsDestroyed())
        return nullptr;
    return FindByName(transform, name);
}

Component* DCorvelUtil::FindChildComponent(const Corvel::Type* type, Transform* transform, std::string_view path)
{
    RequireType(type);
    Transform* child = FindChild(transform, path);
    return child ? child->gameObject()->GetComponent(type) : nullptr;
}

void DCorvelUtil::SetLayer(GameObject* go, int layer)
{
    if (go && !go->IsDestroyed())
        SetLayerDown(go->transform(), layer);
}

void DCorvelUtil::SetLayer(Transform* transform, int layer)
{
    if (transform && !transform->IsDestroyed())
        SetLayerDown(transform, layer);
}

int DCorvelUtil::RandomRangeInt(int min, int max) { return Corvel::Random::Range(min, max); }
float DCorvelUtil::RandomRangeFloat(float min, float max) { return Corvel::Random::Range(min, max); }

Corvel::Vector2 DCorvelUtil::RandomInsideCircle(float radius)
{
    const Corvel::Vector2 p = Corvel::Random::insideUnitCircle();
    return {p.x * radius, p.y * radius};
}

std::size_t DCorvelUtil::CheckedLength(int length)
{
    if (length < 0)
        throw Corvel::ArgumentOutOfRangeException("length");
    return static_cast<std::size_t>(length);
}

std::vector<Corvel::Object*> DCorvelUtil::CreateCorvelArray(const Corvel::Type* type, int length)
{
    RequireType(type);
    return std::vector<Corvel::Object*>(CheckedLength(length), nullptr);
}

GameObject* DCorvelUtil::Instantiate(const GameObject* go)
{
    if (!go || go->IsDestroyed())
        return nullptr;
    return Corvel::Instantiate(go);
}

bool DCorvelUtil::Raycast(const Corvel::Ray& ray, Corvel::RaycastHit& hit, float maxDistance, int layerMask)
{
    return Corvel::Physics::Raycast(ray, hit, maxDistance, layerMask);
}

std::vector<std::string> DCorvelUtil::GetRegexMatchGroups(std::string_view pattern, std::string_view input)
{
    std::regex regex;
    try {
        regex.assign(pattern.begin(), pattern.end(), std::regex::ECMAScript);
    } catch (const std::regex_error& e) {
        throw Corvel::ArgumentException("Invalid pattern '" + std::string(pattern) + "': " + e.what(), "pattern");
    }
    std::vector<std::string> groups(regex.mark_count() + 1);
    std::match_results<std::string_view::const_iterator> match;
    if (std::regex_search(input.begin(), input.end(), match, regex))
        for (std::size_t i = 0; i < groups.size(); ++i)
            if (match[i].matched)
                groups[i] = match[i].str();
    return groups;
}

void DCorvelUtil::SetMaterialVector3(Corvel::Material* material, int nameId, Corvel::Vector3 val)
{
    if (!material)
        throw Corvel::ArgumentNullException("material");
    material->SetVector(nameId, Corvel::Vector4(val.x, val.y, val.z, 0.0f));
}

void DCorvelUtil::GetVectorData(Corvel::Vector3 val, float& x, float& y, float& z)
{
    x = val.x;
    y = val.y;
    z = val.z;
}

void DCorvelUtil::GetVector2Data(Corvel::Vector2 val, float& x, float& y)
{
    x = val.x;
    y = val.y;
}

bool DCorvelUtil::GetTouchByFingerId(int fingerId, Corvel::Touch& touch)
{
    for (const Corvel::Touch& t : Corvel::Input::touches())
        if (t.fingerId == fingerId) {
            touch = t;
            return true;
        }
    touch = Corvel::Touch();
    return false;
}

int DCorvelUtil::GetHashCodeByString(std::string_view str)
{
    const auto h = static_cast<std::uint64_t>(std::hash<std::string_view>{}(str));
    return static_cast<int>(static_cast<std::uint32_t>(h ^ (h >> 32)));
}

} // namespace QEL
