/*
 * Refuses a null shader and keeps the enabled keywords as a list without duplicates, searched
 * linearly.
 */
#include "Engine/Render/Material.h"

#include <algorithm>

#include "Engine/Core/Exception.h"
#include "Engine/Render/Shader.h"

CORVEL_TYPE(Corvel::Material, "Corvel.Material")

namespace Corvel {

Material::Material(std::shared_ptr<Shader> shader)
{
    // Must run first: it throws for null before the name is read through the pointer.
    SetShader(std::move(shader));
    m_Name = m_Shader->GetName();
    m_Loaded.SetName(m_Name);
}

void Material::SetShader(std::shared_ptr<Shader> shader)
{
    if (!shader)
        throw ArgumentNullException("shader");
    m_Shader = std::move(shader);
}

int Material::GetPassCount() const noexcept { return m_Shader ? m_Shader->GetPassCount() : 0; }

void Material::EnableKeyword(std::string_view keyword)
{
    // Enabling twice adds nothing; a keyword disabled and enabled again moves to the end.
    if (!IsKeywordEnabled(keyword))
        m_Keywords.emplace_back(keyword);
}

void Material::DisableKeyword(std::string_view keyword) { std::erase(m_Keywords, keyword); }

bool Material::IsKeywordEnabled(std::string_view keyword) const noexcept
{
    return std::find(m_Keywords.begin(), m_Keywords.end(), keyword) != m_Keywords.end();
}

} // namespace Corvel
