#pragma once
/// A marker game code may put on its event interfaces (through a member of this type); nothing reads it.

namespace QEL {

enum class EEventGroup : int
{
    GroupUI = 0,
    GroupLogic = 1,
};

class EventInterface
{
public:
    explicit constexpr EventInterface(EEventGroup group) noexcept : _mGroup(group) {}

    EEventGroup _mGroup;
};

} // namespace QEL
