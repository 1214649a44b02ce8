#include "GameFramework/GameEvent/AnyDelegate.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace QEL {

namespace {

// The name the type_info object holds (Itanium C++ ABI: after the virtual table pointer); name() leaves
// out a leading '*'.
const char* StoredName(const std::type_info& type) noexcept
{
    const char* stored = nullptr;
    std::memcpy(&stored, reinterpret_cast<const unsigned char*>(&type) + sizeof(void*), sizeof stored);
    return stored;
}

struct NameHash
{
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
};

struct SignatureRegistry
{
    std::mutex Lock;
    // Types of the same name in every code module.
    std::unordered_map<std::string, std::uint32_t, NameHash, std::equal_to<>> ByName;
    // Types local to one translation unit (or of an unexpected type_info layout): by identity.
    std::unordered_map<const void*, std::uint32_t> Local;
    std::uint32_t Last = 0;
};

// Made with the first signature; never destroyed: delegates may be made while static destructors run.
std::atomic<SignatureRegistry*> s_Registry{nullptr};

SignatureRegistry& Registry()
{
    static SignatureRegistry* const registry = [] {
        auto* made = new SignatureRegistry();
        s_Registry.store(made, std::memory_order_release);
        return made;
    }();
    return *registry;
}

// The key of a signature: its name when it is shared across translation units, else its identity.
struct SignatureKey
{
    const char* Name = nullptr;
    const void* Identity = nullptr;
};

SignatureKey KeyOf(const std::type_info& signature) noexcept
{
    const char* name = signature.name();
    // g++ marks the names of types local to a translation unit with '*'; clang++ does not, so names
    // that involve an anonymous namespace count as local too. Those types equal only themselves.
    const bool local = StoredName(signature) != name || name[0] == '*' || std::strstr(name, "_GLOBAL__N") != nullptr;
    if (local)
        return {nullptr, &signature};
    return {name, nullptr};
}

} // namespace

std::uint32_t AnyDelegate::RegisterSignature(const std::type_info& signature)
{
    SignatureRegistry& registry = Registry();
    const SignatureKey key = KeyOf(signature);
    std::lock_guard lock(registry.Lock);
    const std::uint32_t next = registry.Last + 1;
    std::uint32_t number = 0;
    if (key.Name != nullptr)
        number = registry.ByName.try_emplace(key.Name, next).first->second;
    else
        number = registry.Local.try_emplace(key.Identity, next).first->second;
    if (number == next)
        registry.Last = next;
    return number;
}

std::uint32_t AnyDelegate::FindSignature(const std::type_info& signature) noexcept
{
    SignatureRegistry* made = s_Registry.load(std::memory_order_acquire);
    if (made == nullptr)
        return NoSignature;
    SignatureRegistry& registry = *made;
    const SignatureKey key = KeyOf(signature);
    std::lock_guard lock(registry.Lock);
    if (key.Name != nullptr) {
        const auto it = registry.ByName.find(std::string_view(key.Name));
        return it == registry.ByName.end() ? NoSignature : it->second;
    }
    const auto it = registry.Local.find(key.Identity);
    return it == registry.Local.end() ? NoSignature : it->second;
}

} // namespace QEL
