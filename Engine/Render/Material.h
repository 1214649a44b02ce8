#pragma once
/// A material: the property values handed to a shader, keyed by property id (`Shader::PropertyToID`).

#include <string_view>
#include <unordered_map>

#include "Engine/Math/Vector.h"

namespace Corvel {

class Material
{
public:
    void SetVector(int nameId, Vector4 value) { m_Vectors[nameId] = value; }
    void SetVector(std::string_view name, Vector4 value);
    /// The vector property's value, zero when it was never set.
    [[nodiscard]] Vector4 GetVector(int nameId) const;
    [[nodiscard]] Vector4 GetVector(std::string_view name) const;
    [[nodiscard]] bool HasVector(int nameId) const { return m_Vectors.count(nameId) != 0; }

private:
    std::unordered_map<int, Vector4> m_Vectors;
};

} // namespace Corvel
