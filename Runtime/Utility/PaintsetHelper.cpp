/*
 * Owns the single shared property block as a function-local static, built on the first call, and
 * copies it from or to a renderer after rejecting a null one.
 */
#include "Utility/PaintsetHelper.h"

#include "Engine/Core/Exception.h"

namespace QEL {

Corvel::MaterialPropertyBlock& PaintsetHelper::GetPaintset()
{
    static Corvel::MaterialPropertyBlock paintset;
    return paintset;
}

void PaintsetHelper::GetPaintset(const Corvel::Renderer* renderer)
{
    if (!renderer)
        throw Corvel::ArgumentNullException("renderer");
    renderer->GetPropertyBlock(GetPaintset());
}

void PaintsetHelper::SetPaintset(Corvel::Renderer* renderer)
{
    if (!renderer)
        throw Corvel::ArgumentNullException("renderer");
    renderer->SetPropertyBlock(&GetPaintset());
}

} // namespace QEL
