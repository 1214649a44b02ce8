#pragma once
/// Shader property names and their ids.

#include <string_view>

namespace Corvel {

class Shader
{
public:
    /// The id of a property name: the same name gives the same id for the process's lifetime, different
    /// names different ids.
    [[nodiscard]] static int PropertyToID(std::string_view name);
};

} // namespace Corvel
