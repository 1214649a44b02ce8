#pragma once
/// Drawing one texture into another through a material's passes (CPU kernels).

namespace Corvel {

class Material;
class RenderTexture;
class Texture;

class Graphics
{
public:
    /// Draws `source` into every pixel of `dest` through `material`'s pass `pass`; −1 runs every pass
    /// in turn, each reading the previous one's result. Without a material it is a plain copy
    /// (resampled through the source's filter mode when the sizes differ). `source` may be `dest`.
    /// Throws `ArgumentNullException` for a null source or destination, `ArgumentOutOfRangeException`
    /// for a pass the shader does not have, `InvalidOperationException` for a material without a shader.
    static void Blit(const Texture* source, RenderTexture* dest, const Material* material = nullptr, int pass = -1);

    /// `size` down-sampled by 2 to the power `exponent`: size >> exponent, with the exponent clamped
    /// to 0..30 (a negative or oversized shift is undefined) and the result at least 1.
    [[nodiscard]] static int DownSampleSize(int size, int exponent) noexcept;
};

} // namespace Corvel
