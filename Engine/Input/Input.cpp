#include "Engine/Input/Input.h"

#include "Engine/Core/Exception.h"

namespace Corvel {
namespace {

std::vector<Touch>& Touches()
{
    static std::vector<Touch> touches;
    return touches;
}

} // namespace

int Input::touchCount() noexcept { return static_cast<int>(Touches().size()); }

Touch Input::GetTouch(int index)
{
    if (index < 0 || index >= touchCount())
        throw ArgumentOutOfRangeException("index");
    return Touches()[static_cast<std::size_t>(index)];
}

const std::vector<Touch>& Input::touches() noexcept { return Touches(); }

void Input::Internal::SetTouches(std::vector<Touch> touches) { Touches() = std::move(touches); }
void Input::Internal::Reset() { Touches().clear(); }

} // namespace Corvel
