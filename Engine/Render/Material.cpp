#include "Engine/Render/Material.h"

#include "Engine/Render/Shader.h"

namespace Corvel {

void Material::SetVector(std::string_view name, Vector4 value) { SetVector(Shader::PropertyToID(name), value); }

Vector4 Material::GetVector(int nameId) const
{
    const auto it = m_Vectors.find(nameId);
    return it == m_Vectors.end() ? Vector4() : it->second;
}

Vector4 Material::GetVector(std::string_view name) const { return GetVector(Shader::PropertyToID(name)); }

} // namespace Corvel
