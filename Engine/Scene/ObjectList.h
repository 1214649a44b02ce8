#pragma once
/// The ordered objects under one transform, or the scene's roots (engine use only). Taking an object
/// out leaves a hole, in constant time; the holes are closed before the list is next read by position,
/// or once they make up half of it, so that removing many objects costs constant time each.

#include <cstddef>
#include <memory>
#include <vector>

namespace Corvel {

class GameObject;

namespace internal {

class ObjectList
{
public:
    using Items = std::vector<std::unique_ptr<GameObject>>;
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    ObjectList();
    ~ObjectList();
    ObjectList(const ObjectList&) = delete;
    ObjectList& operator=(const ObjectList&) = delete;

    [[nodiscard]] std::size_t size() const noexcept { return m_Items.size() - m_Holes; }
    [[nodiscard]] bool empty() const noexcept { return size() == 0; }
    /// The object at `index` (below `size()`).
    [[nodiscard]] GameObject* operator[](std::size_t index) const;
    /// The position of `object`, or `npos` when it is not in this list.
    [[nodiscard]] std::size_t IndexOf(const GameObject* object) const;
    /// The objects in order.
    [[nodiscard]] const Items& View() const;

    void PushBack(std::unique_ptr<GameObject> object);
    /// Takes `object` out; null when it is not in this list.
    std::unique_ptr<GameObject> Take(const GameObject* object);
    /// Moves the object at `from` to `to` (both below `size()`), shifting the ones between.
    void Move(std::size_t from, std::size_t to);
    /// Every object in order; the list is left empty.
    [[nodiscard]] Items TakeAll();
    /// Destroys every object, in order.
    void Clear();

private:
    [[nodiscard]] bool Holds(const GameObject* object) const noexcept;
    void Close() const;

    mutable Items m_Items;           // holes are null
    mutable std::size_t m_Holes = 0;
};

} // namespace internal
} // namespace Corvel
