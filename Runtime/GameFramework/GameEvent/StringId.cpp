/*
 * Interns event names as ints through two maps, one from name to id and one back. StringToHash
 * fills both when it first meets a name; HashToString only reads. The maps are built on first use,
 * so static initialisers in other files can already intern names.
 */
#include "GameFramework/GameEvent/StringId.h"

#include <cstdint>
#include <functional>
#include <unordered_map>

namespace QEL {

namespace {

// Being transparent, it lets the lookup take a string_view without building a std::string.
struct NameHash
{
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
};

struct Tables
{
    std::unordered_map<std::string, int, NameHash, std::equal_to<>> EventTypeHashMap;
    std::unordered_map<int, std::string> EventHashToStringMap;
    int _currentId = 0;
};

Tables& GetTables()
{
    static Tables s_tables;
    return s_tables;
}

} // namespace

int StringId::StringToHash(std::string_view val)
{
    Tables& tables = GetTables();
    if (const auto it = tables.EventTypeHashMap.find(val); it != tables.EventTypeHashMap.end())
        return it->second;
    // Wraps after INT_MAX names instead of overflowing.
    const int id = static_cast<int>(static_cast<std::uint32_t>(tables._currentId) + 1u);
    std::string name(val);
    // This map copies the name and must come first, because the next statement moves it away.
    tables.EventHashToStringMap.emplace(id, name);
    tables.EventTypeHashMap.emplace(std::move(name), id);
    tables._currentId = id;
    return id;
}

std::string StringId::HashToString(int hash)
{
    const Tables& tables = GetTables();
    const auto it = tables.EventHashToStringMap.find(hash);
    return it == tables.EventHashToStringMap.end() ? std::string() : it->second;
}

void StringId::Internal::Reset()
{
    Tables& tables = GetTables();
    tables.EventTypeHashMap.clear();
    tables.EventHashToStringMap.clear();
    tables._currentId = 0;
}

} // namespace QEL
