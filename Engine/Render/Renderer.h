#pragma once
/// A renderer on a scene object: the material it draws with and its property-block overrides.
///
/// `GetSharedMaterial` is the material as assigned, possibly shared with other renderers (null when
/// none). `GetMaterial` is this renderer's own instance: the first call copies the shared material
/// (named "<name> (Instance)") and makes the copy the shared material, so changes to it touch this
/// renderer only; later calls return the same instance until another shared material is assigned.

#include <memory>

#include "Engine/Render/Material.h"
#include "Engine/Render/MaterialPropertyBlock.h"
#include "Engine/Scene/Component.h"

namespace Corvel {

class Renderer : public Component
{
public:
    [[nodiscard]] const std::shared_ptr<Material>& GetSharedMaterial() const noexcept { return m_SharedMaterial; }
    void SetSharedMaterial(std::shared_ptr<Material> material) noexcept { m_SharedMaterial = std::move(material); }
    /// This renderer's own material instance (see above); null while there is no shared material.
    [[nodiscard]] std::shared_ptr<Material> GetMaterial();
    /// Assigns a material as this renderer's own instance (no copy is made of it).
    void SetMaterial(std::shared_ptr<Material> material) noexcept;

    /// Replaces `properties`' values with a copy of this renderer's block (empty when it has none).
    void GetPropertyBlock(MaterialPropertyBlock& properties) const { properties = m_PropertyBlock; }
    /// Keeps a copy of `properties`; null removes the block.
    void SetPropertyBlock(const MaterialPropertyBlock* properties);
    [[nodiscard]] bool HasPropertyBlock() const noexcept { return !m_PropertyBlock.IsEmpty(); }

private:
    std::shared_ptr<Material> m_SharedMaterial;
    std::shared_ptr<Material> m_Instance; // the instance `GetMaterial` made or was given
    MaterialPropertyBlock m_PropertyBlock;
};

} // namespace Corvel
