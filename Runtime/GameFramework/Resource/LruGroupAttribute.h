#pragma once
/// Declarations for game code that sizes LRU asset groups; nothing in the framework reads them.

#include <cstdint>

namespace QEL {

class LruGroupAttribute
{
public:
    explicit LruGroupAttribute(int capacity) noexcept : Capacity(capacity) {}
    int Capacity;
};

enum class LruGroupType : std::uint8_t
{
    GameActor = 0,
    SceneNode = 1,
    Sprite = 2,
};

} // namespace QEL
