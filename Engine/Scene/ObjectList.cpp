/*
 * Keeps an owning list of objects in step with the m_Place that each object carries, so a lookup
 * needs no search. Take leaves nulls behind, and reads by position call Close first, after which
 * each place is the true index.
 */
#include "Engine/Scene/ObjectList.h"

#include <algorithm>

#include "Engine/Scene/GameObject.h"

namespace Corvel::internal {

ObjectList::ObjectList() = default;
ObjectList::~ObjectList() = default;

bool ObjectList::Holds(const GameObject* object) const noexcept
{
    // The place may be stale or refer to another list, so it counts only if that entry really is
    // this object.
    return object && object->m_Place < m_Items.size() && m_Items[object->m_Place].get() == object;
}

void ObjectList::Close() const
{
    if (m_Holes == 0)
        return;
    std::size_t j = 0;
    for (std::size_t i = 0; i < m_Items.size(); ++i)
        if (m_Items[i]) {
            if (i != j)
                m_Items[j] = std::move(m_Items[i]);
            m_Items[j]->m_Place = j;
            ++j;
        }
    m_Items.resize(j);
    m_Holes = 0;
}

GameObject* ObjectList::operator[](std::size_t index) const
{
    Close();
    return m_Items[index].get();
}

std::size_t ObjectList::IndexOf(const GameObject* object) const
{
    if (!Holds(object))
        return npos;
    Close();
    return object->m_Place;
}

const ObjectList::Items& ObjectList::View() const
{
    Close();
    return m_Items;
}

void ObjectList::PushBack(std::unique_ptr<GameObject> object)
{
    // The raw size, holes included, is the right place here; Close shifts it down later.
    object->m_Place = m_Items.size();
    m_Items.push_back(std::move(object));
}

std::unique_ptr<GameObject> ObjectList::Take(const GameObject* object)
{
    if (!Holds(object))
        return nullptr;
    std::unique_ptr<GameObject> owned = std::move(m_Items[object->m_Place]);
    ++m_Holes;
    // Trailing holes go at once: taking C and then B out of A, B, C leaves A and no holes.
    while (!m_Items.empty() && !m_Items.back()) {
        m_Items.pop_back();
        --m_Holes;
    }
    if (m_Holes * 2 > m_Items.size())
        Close();
    return owned;
}

void ObjectList::Move(std::size_t from, std::size_t to)
{
    Close();
    if (from == to)
        return;
    const auto first = m_Items.begin();
    if (to > from)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else
        std::rotate(first + to, first + from, first + from + 1);
    for (std::size_t i = std::min(from, to); i <= std::max(from, to); ++i)
        m_Items[i]->m_Place = i;
}

ObjectList::Items ObjectList::TakeAll()
{
    Close();
    Items out;
    out.swap(m_Items);
    return out;
}

void ObjectList::Clear()
{
    // The list is emptied first, so the destructors find no half-cleared list.
    Items dead = TakeAll();
    dead.clear();
}

} // namespace Corvel::internal
