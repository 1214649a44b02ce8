/*
 * Gives a renderer its own material copy on first demand and stores its property overrides by
 * value.
 */
#include "Engine/Render/Renderer.h"

CORVEL_TYPE(Corvel::Renderer, "Corvel.Renderer", Corvel::Component)

namespace Corvel {

std::shared_ptr<Material> Renderer::GetMaterial()
{
    if (!m_SharedMaterial)
        return nullptr;
    // The two pointers differ after a new shared material is assigned, which triggers a fresh
    // copy.
    if (m_SharedMaterial != m_Instance) {
        auto instance = std::make_shared<Material>(*m_SharedMaterial);
        instance->SetName(m_SharedMaterial->GetName() + " (Instance)");
        m_Instance = instance;
        m_SharedMaterial = std::move(instance);
    }
    return m_Instance;
}

void Renderer::SetMaterial(std::shared_ptr<Material> material) noexcept
{
    // Setting both pointers makes GetMaterial return this material without copying it.
    m_Instance = material;
    m_SharedMaterial = std::move(material);
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock* properties)
{
    if (properties)
        m_PropertyBlock = *properties;
    else
        m_PropertyBlock.Clear();
}

} // namespace Corvel
