/*
 * Wraps engine calls on scene objects, components, random numbers, physics and input with uniform
 * argument checks, and adds recursive hierarchy walks and a regular-expression search. Object
 * arguments pass through `Require` or an explicit null-or-destroyed test before the engine sees
 * them, and class arguments through `RequireType`. The regex path converts pattern and input to
 * code points, matches on those and converts the groups back to UTF-8. No state is kept here,
 * though the random functions advance the engine's shared generator.
 */
#include "Utility/DCorvelUtil.h"

#include <functional>
#include <regex>

#include "Engine/Math/Random.h"
#include "Engine/Render/Material.h"
#include "GameFramework/Utility/UtilityConverter.h"
#include "GameFramework/Utility/UtilityText.h"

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

// A hit at any depth returns through every level at once, so later siblings are not visited. Null
// comes back only after the whole subtree has been searched. Recursion goes as deep as the
// hierarchy.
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

/// UTF-8 to code points (malformed input as U+FFFD), so that patterns work on characters, not bytes.
std::wstring ToCodePoints(std::string_view text)
{
    // Bytes arrive as UTF-16, low byte first, so each step of the loop joins two bytes into one
    // unit.
    const std::vector<std::uint8_t> utf16 = Utility::Encoding::Unicode()->GetBytes(text);
    std::wstring out;
    out.reserve(utf16.size() / 2);
    for (std::size_t i = 0; i + 1 < utf16.size(); i += 2) {
        char32_t unit = static_cast<char32_t>(utf16[i] | (utf16[i + 1] << 8));
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < utf16.size()) {
            const auto low = static_cast<char32_t>(utf16[i + 2] | (utf16[i + 3] << 8));
            if (low >= 0xDC00 && low < 0xE000) {
                // Joins a surrogate pair into one code point: D83D and DE00 give 0x10000 + 0xF400
                // + 0x200 = 0x1F600. The extra step of 2 skips the low half; a high half without a
                // partner is kept as it stands.
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        out.push_back(static_cast<wchar_t>(unit));
    }
    return out;
}

std::string ToUtf8(std::wstring_view text)
{
    std::string out;
    for (wchar_t c : text)
        Utility::TextInternal::AppendCodePoint(out, static_cast<char32_t>(c));
    return out;
}

} // namespace

Component* DCorvelUtil::AddHolonBehaviour(const Corvel::Type* type, GameObject* go)
{
    // The object is checked before the class, so when both are null the exception names "go".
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
    // A null transform throws inside `FindChild`, whereas a path that leads nowhere yields null.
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
    // Must precede the cast, since a negative int would turn into an enormous unsigned size.
    if (length < 0)
        throw Corvel::ArgumentOutOfRangeException("length");
    return static_cast<std::size_t>(length);
}

std::vector<Corvel::Object*> DCorvelUtil::CreateCorvelArray(const Corvel::Type* type, int length)
{
    RequireType(type);
    // The class is only checked for null; the elements are plain `Object` pointers whatever class
    // is passed.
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
    // Stops the build where wchar_t has 16 bits, as on Windows, because one element could not hold
    // every code point.
    static_assert(sizeof(wchar_t) == 4, "patterns are matched on code points");
    std::wregex regex;
    try {
        regex.assign(ToCodePoints(pattern), std::regex::ECMAScript);
    } catch (const std::regex_error& e) {
        throw Corvel::ArgumentException("Invalid pattern '" + std::string(pattern) + "': " + e.what(), "pattern");
    }
    // Sized from the pattern, not from the match, so callers can index any group even when nothing
    // matches. Pattern "(a)|(b)" on "b" gives "b", "", "b".
    std::vector<std::string> groups(regex.mark_count() + 1);
    // Needs to be a named variable that outlives the search: `match` holds iterators into this
    // string, not copies.
    const std::wstring text = ToCodePoints(input);
    std::wsmatch match;
    if (std::regex_search(text, match, regex))
        for (std::size_t i = 0; i < groups.size(); ++i)
            if (match[i].matched)
                groups[i] = ToUtf8(match[i].str());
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
    for (const Corvel::Touch& t : Corvel::Input::GetTouches())
        if (t.fingerId == fingerId) {
            touch = t;
            return true;
        }
    // Overwrites whatever the caller passed in, so no stale touch survives a failed lookup.
    touch = Corvel::Touch();
    return false;
}

int DCorvelUtil::GetHashCodeByString(std::string_view str)
{
    const auto h = static_cast<std::uint64_t>(std::hash<std::string_view>{}(str));
    // Folds the upper half into the lower so that all 64 bits affect the result, which may be
    // negative. Widening h first keeps the shift by 32 defined where size_t has only 32 bits.
    return static_cast<int>(static_cast<std::uint32_t>(h ^ (h >> 32)));
}

} // namespace QEL
