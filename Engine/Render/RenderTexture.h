#pragma once
/// Render textures: the images blits draw into. Short-lived ones come from a pool of temporaries:
/// `GetTemporary` hands out a released texture of the same size, depth and format when there is one,
/// and `ReleaseTemporary` gives it back (its pixels are then undefined for the next user). The pool is
/// the main thread's.

#include <memory>

#include "Engine/Render/Texture.h"

namespace Corvel {

enum class RenderTextureFormat
{
    /// 8-bit red, green, blue and alpha.
    ARGB32 = 0,
    /// 32-bit float red, green, blue and alpha.
    ARGBFloat = 11,
    /// Packed unsigned float red, green and blue without alpha (stored here as floats: values below 0
    /// read 0 and alpha reads 1).
    RGB111110Float = 22,
    /// The platform's default colour format (ARGB32).
    Default = 7,
};

class RenderTexture : public Texture
{
public:
    /// A render texture of its own (not pooled); throws `ArgumentException` for a size outside
    /// 1..`MaxSize`. `depth` is the depth buffer's bits (0, 16, 24 or 32; no depth is stored).
    RenderTexture(int width, int height, int depth = 0, RenderTextureFormat format = RenderTextureFormat::Default);

    [[nodiscard]] RenderTextureFormat GetFormat() const noexcept { return m_Format; }
    [[nodiscard]] int GetDepth() const noexcept { return m_Depth; }
    /// True while this texture is a temporary handed out and not yet released.
    [[nodiscard]] bool IsTemporaryInUse() const noexcept { return m_InUse; }

    /// A pooled texture of this size, depth and format, with bilinear filtering. Throws
    /// `ArgumentException` for a size outside 1..`MaxSize`, `ArgumentOutOfRangeException` for a depth
    /// other than 0, 16, 24 or 32.
    [[nodiscard]] static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depthBuffer = 0,
                                                                     RenderTextureFormat format = RenderTextureFormat::Default);
    [[nodiscard]] static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, RenderTextureFormat format)
    {
        return GetTemporary(width, height, 0, format);
    }
    /// Returns a temporary to the pool. Null does nothing; a texture that is no temporary in use (never
    /// pooled, or already released) is logged as an error and left alone, so it is never handed out twice.
    static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);
    /// Temporaries handed out and not yet released.
    [[nodiscard]] static int GetLiveTemporaryCount() noexcept;
    /// Released temporaries kept for reuse.
    [[nodiscard]] static int GetPooledTemporaryCount() noexcept;
    /// Most released temporaries the pool keeps; releasing more drops the oldest.
    static constexpr int MaxPooled = 16;

    struct Internal
    {
        /// Forgets every temporary, live or pooled (the live count reads 0).
        static void Reset() noexcept;
    };

private:
    RenderTextureFormat m_Format;
    int m_Depth = 0;
    bool m_Temporary = false;
    bool m_InUse = false;
    unsigned m_PoolEpoch = 0; // the pool generation that handed it out
};

} // namespace Corvel
