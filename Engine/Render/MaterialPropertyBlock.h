#pragma once
/// Per-renderer overrides of material values: a renderer keeps a copy of the block it was given
/// (`Renderer::SetPropertyBlock`) and hands a copy back (`Renderer::GetPropertyBlock`).

#include "Engine/Render/ShaderProperties.h"

namespace Corvel {

class MaterialPropertyBlock : public ShaderProperties
{
public:
    /// Removes every value.
    void Clear() noexcept { ClearProperties(); }
    [[nodiscard]] bool IsEmpty() const noexcept { return HasNoProperties(); }
};

} // namespace Corvel
