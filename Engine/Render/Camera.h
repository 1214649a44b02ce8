#pragma once
/// A camera on a scene object: it draws the layers its culling mask selects while it is enabled.
///
/// Image effects: components on the camera's object that implement `IFrameImageHandler` receive the
/// image the camera rendered and write what is shown (`RenderImage`).

#include <cstdint>

#include "Engine/Scene/Component.h"

namespace Corvel {

class RenderTexture;
class Texture;

/// A component that post-processes its camera's image: it must fill `destination` (a plain copy when
/// it has nothing to add). `source` and `destination` are of the camera's size.
class IFrameImageHandler
{
public:
    virtual ~IFrameImageHandler() = default;
    virtual void OnFrameImage(const Texture& source, RenderTexture& destination) = 0;
};

class Camera : public Component
{
public:
    /// Bit n selects layer n (0..31); -1 (default) selects every layer, 0 none.
    [[nodiscard]] std::int32_t GetCullingMask() const noexcept { return m_CullingMask; }
    void SetCullingMask(std::int32_t mask) noexcept { m_CullingMask = mask; }
    /// True when the culling mask selects `layer`; false for layers outside 0..31.
    [[nodiscard]] bool DrawsLayer(int layer) const noexcept;

    /// Finishes a frame whose rendered image is `image`: runs the image effects of the camera's object
    /// (active and enabled components, in order, each reading the previous one's result through a
    /// pooled temporary) into `target`, or copies `image` there when there is none. False, leaving
    /// `target` alone, while the camera is not active and enabled. `image` and `target` must be of
    /// one size; throws `ArgumentException` otherwise.
    bool RenderImage(const Texture& image, RenderTexture& target);

private:
    CORVEL_REFLECT(Camera)
    std::int32_t m_CullingMask = -1;
};

} // namespace Corvel
