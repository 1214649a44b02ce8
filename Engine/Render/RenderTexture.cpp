/*
 * Creates render textures and recycles short-lived ones through one process-wide pool. A temporary
 * is counted as live when handed out, and its release moves it to the free list, where a later
 * request with the same size, depth and format finds it. Each temporary carries the pool's epoch
 * from its last hand-out, which lets a release after a reset be told apart from a current one.
 */
#include "Engine/Render/RenderTexture.h"

#include <algorithm>
#include <deque>

#include "Engine/Console/Console.h"
#include "Engine/Core/Exception.h"

CORVEL_TYPE(Corvel::RenderTexture, "Corvel.RenderTexture", Corvel::Texture)

namespace Corvel {

namespace {

bool IsFloatFormat(RenderTextureFormat format) noexcept
{
    return format == RenderTextureFormat::ARGBFloat || format == RenderTextureFormat::RGB111110Float;
}

// Default is replaced before a format is stored or compared, so a request for Default can reuse a
// pooled ARGB32 texture.
RenderTextureFormat Resolve(RenderTextureFormat format) noexcept
{
    return format == RenderTextureFormat::Default ? RenderTextureFormat::ARGB32 : format;
}

void ValidateDepth(int depth)
{
    if (depth != 0 && depth != 16 && depth != 24 && depth != 32)
        throw ArgumentOutOfRangeException("depthBuffer", "Depth buffer bits must be 0, 16, 24 or 32, not " +
                                                             std::to_string(depth) + ".");
}

/// The pool (main thread). Live temporaries are counted, not held: a texture its user drops without
/// releasing it is freed with its last reference and stays counted until `Internal::Reset`.
struct Pool
{
    std::deque<std::shared_ptr<RenderTexture>> Free; // oldest first
    int Live = 0;
    unsigned Epoch = 0; // advanced by Reset: older temporaries no longer count
};

Pool& P()
{
    static Pool pool;
    return pool;
}

} // namespace

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format)
    : Texture(width, height, IsFloatFormat(Resolve(format)), Resolve(format) != RenderTextureFormat::RGB111110Float),
      m_Format(Resolve(format)), m_Depth(depth)
{
    ValidateDepth(depth);
    m_Loaded.SetTypeName("RenderTexture");
}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depthBuffer,
                                                           RenderTextureFormat format)
{
    // Bad arguments are rejected before the pool is searched, so a throwing call changes neither
    // the free list nor the live count.
    ValidateSize(width, height);
    ValidateDepth(depthBuffer);
    format = Resolve(format);
    auto& pool = P();
    // The search starts at the oldest entry, so of several matches the one released longest ago is
    // reused.
    auto found = std::find_if(pool.Free.begin(), pool.Free.end(), [&](const auto& t) {
        return t->GetWidth() == width && t->GetHeight() == height && t->m_Depth == depthBuffer && t->m_Format == format;
    });
    std::shared_ptr<RenderTexture> texture;
    if (found != pool.Free.end()) {
        texture = *found;
        pool.Free.erase(found);
    } else {
        texture = std::make_shared<RenderTexture>(width, height, depthBuffer, format);
        // Set only here: this flag is what lets a texture be released into the pool.
        texture->m_Temporary = true;
    }
    // The previous user may have changed the filter mode, so it is set for reused textures as well
    // as new ones.
    texture->SetFilterMode(FilterMode::Bilinear);
    texture->m_InUse = true;
    texture->m_PoolEpoch = pool.Epoch;
    ++pool.Live;
    return texture;
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture)
{
    if (!texture)
        return;
    if (!texture->m_Temporary || !texture->m_InUse) {
        Console::LogError(std::string(texture->m_Temporary ? "A temporary render texture was released twice"
                                                           : "A render texture that is no temporary was released") +
                          " (" + std::to_string(texture->GetWidth()) + " x " + std::to_string(texture->GetHeight()) +
                          "); ignored.");
        return;
    }
    auto& pool = P();
    // Cleared before the epoch test, so a second release of a temporary from before a reset is
    // still reported.
    texture->m_InUse = false;
    // Reset already zeroed the count, so decrementing for an older temporary would make it
    // negative or cancel a newer one. The texture is not pooled either and is freed with its last
    // reference.
    if (texture->m_PoolEpoch != pool.Epoch)
        return;
    --pool.Live;
    pool.Free.push_back(texture);
    // A 17th free texture pushes out the one at the front, so the list stays at 16.
    if (pool.Free.size() > static_cast<std::size_t>(MaxPooled))
        pool.Free.pop_front();
}

int RenderTexture::GetLiveTemporaryCount() noexcept { return P().Live; }

int RenderTexture::GetPooledTemporaryCount() noexcept { return static_cast<int>(P().Free.size()); }

void RenderTexture::Internal::Reset() noexcept
{
    P().Free.clear();
    P().Live = 0;
    // Without a new epoch, temporaries still held by users would lower the zeroed count when
    // released.
    ++P().Epoch;
}

} // namespace Corvel
