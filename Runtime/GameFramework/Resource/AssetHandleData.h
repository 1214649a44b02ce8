#pragma once
/// `AssetHandleData`: a pooled record of one loaded asset's handle and a free tag. The record owns its
/// handle: returning it to the memory pool (`Release`, which calls `Clear`) releases the handle.

#include <memory>
#include <string>

#include "Engine/Core/Type.h"
#include "Engine/Packages/PackageHandles.h"
#include "GameFramework/MemoryPool/IMemory.h"

namespace QEL {

class AssetHandleData final : public Corvel::Object, public IMemory
{
public:
    /// A record from the memory pool holding `handle` (which it owns from now on) and `tag`.
    [[nodiscard]] static AssetHandleData* Alloc(std::shared_ptr<Corvel::AssetHandle> handle, std::string tag);
    /// Returns the record to the memory pool, releasing its handle; null is ignored.
    static void Release(AssetHandleData* record);

    [[nodiscard]] const std::shared_ptr<Corvel::AssetHandle>& Handle() const noexcept { return m_Handle; }
    [[nodiscard]] const std::string& Tag() const noexcept { return m_Tag; }
    void Tag(std::string value) { m_Tag = std::move(value); }

    /// Releases the handle (when there is one), forgets it and empties the tag.
    void Clear() override;

private:
    std::shared_ptr<Corvel::AssetHandle> m_Handle;
    std::string m_Tag;
};

} // namespace QEL
