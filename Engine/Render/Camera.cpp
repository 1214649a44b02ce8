/*
 * Decides which layers a camera draws and passes its finished image through the image effects on
 * its object. `RenderImage` collects the usable effects first, then chains them from `image` to
 * `target` through temporaries. With three effects, the first writes T1, the second reads T1 and
 * writes T2, and the third reads T2 and writes `target`.
 */
#include "Engine/Render/Camera.h"

#include <memory>
#include <utility>
#include <vector>

#include "Engine/Core/Exception.h"
#include "Engine/Render/Graphics.h"
#include "Engine/Render/RenderTexture.h"
#include "Engine/Scene/GameObject.h"

CORVEL_TYPE_FIELDS(Corvel::Camera, "Corvel.Camera", Corvel::Component)
{
    fields.Add("cullingMask", &Corvel::Camera::m_CullingMask);
}

namespace Corvel {

bool Camera::DrawsLayer(int layer) const noexcept
{
    if (layer < 0 || layer > 31)
        return false;
    return (static_cast<std::uint32_t>(m_CullingMask) >> layer & 1u) != 0;
}

bool Camera::RenderImage(const Texture& image, RenderTexture& target)
{
    if (!IsActiveAndEnabled())
        return false;
    if (image.GetWidth() != target.GetWidth() || image.GetHeight() != target.GetHeight())
        throw ArgumentException("The camera image and its target differ in size.");
    std::vector<IFrameImageHandler*> effects;
    // The handlers are found by interface, so a cast across to `Component` is needed to read their
    // active state.
    for (IFrameImageHandler* h : gameObject()->GetComponents<IFrameImageHandler>())
        if (auto* c = dynamic_cast<Component*>(h); c && c->IsActiveAndEnabled())
            effects.push_back(h);
    if (effects.empty()) {
        Graphics::Blit(&image, &target);
        return true;
    }
    // Each effect but the last writes a temporary the next one reads.
    std::shared_ptr<RenderTexture> previous, next;
    try {
        for (std::size_t i = 0; i < effects.size(); ++i) {
            const Texture& source = previous ? *previous : image;
            if (i + 1 == effects.size()) {
                effects[i]->OnFrameImage(source, target);
                break;
            }
            next = RenderTexture::GetTemporary(target.GetWidth(), target.GetHeight(), 0, target.GetFormat());
            effects[i]->OnFrameImage(source, *next);
            // The old source may go back only after the effect has read it; at most two
            // temporaries are held at once.
            RenderTexture::ReleaseTemporary(previous);
            // Clearing `next` leaves each temporary with one owner, so the handler below cannot
            // release it twice.
            previous = std::exchange(next, nullptr);
        }
    } catch (...) {
        RenderTexture::ReleaseTemporary(next);
        RenderTexture::ReleaseTemporary(previous);
        throw;
    }
    RenderTexture::ReleaseTemporary(previous);
    return true;
}

} // namespace Corvel
