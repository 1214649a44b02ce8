/*
 * Fronts one process-wide material property block with static functions, so code can change shader
 * values per renderer without owning a block. CopyPaintset and Done move the whole block between a
 * renderer and the shared one, while the setters and getters in between touch only the shared one.
 * A setter therefore has no effect on a renderer until the block is written back. Leaving out the
 * copy at the start sends along whatever an earlier caller left in the block.
 */
#pragma once
/// One material property block shared by every caller, with static forwarders to read and write it.
/// The usual sequence is `CopyPaintset(renderer)`, setters, `Done(renderer)`; since the block is shared,
/// one such sequence must finish before the next begins. Every value operation takes the property's
/// name or its id (`Corvel::Shader::PropertyToID`); array setters take a list or an array as a span.
/// Main thread only.

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "Engine/Render/ComputeBuffer.h"
#include "Engine/Render/MaterialPropertyBlock.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/Texture.h"

namespace QEL {

// Holds no data members; each forwarder fetches the block through GetPaintset(), which keeps its
// creation on first use in one place.
class PaintsetHelper
{
public:
    // The members are all static, so an instance would have no use.
    PaintsetHelper() = delete;

    /// The shared block, made on first use.
    static Corvel::MaterialPropertyBlock& GetPaintset();
    /// Reads the renderer's block into the shared one; throws `ArgumentNullException` for null.
    static void GetPaintset(const Corvel::Renderer* renderer);
    // Forwards to GetPaintset(renderer), including its exception for null.
    static void CopyPaintset(const Corvel::Renderer* renderer) { GetPaintset(renderer); }
    /// Writes the shared block to the renderer; throws `ArgumentNullException` for null.
    static void SetPaintset(Corvel::Renderer* renderer);
    // Last step of a sequence: without it the new values stay in the shared block and the renderer
    // keeps its old ones. The block is not cleared here, so its values remain until a later copy,
    // setter or Clear changes them.
    static void Done(Corvel::Renderer* renderer) { SetPaintset(renderer); }
    /// Removes every value of the shared block.
    static void Clear() { GetPaintset().Clear(); }

    // The argument type picks the overload: text selects this group, an int selects the group
    // keyed by id further down.
    static void SetFloat(std::string_view name, float value) { GetPaintset().SetFloat(name, value); }
    static void SetInt(std::string_view name, int value) { GetPaintset().SetInt(name, value); }
    static void SetVector(std::string_view name, Corvel::Vector4 value) { GetPaintset().SetVector(name, value); }
    static void SetColor(std::string_view name, Corvel::Color value) { GetPaintset().SetColor(name, value); }
    static void SetMatrix(std::string_view name, const Corvel::Matrix4x4& value)
    {
        GetPaintset().SetMatrix(name, value);
    }
    // The pointer is taken by value and moved on, so a caller can give up its reference with
    // std::move or keep its own by passing a copy.
    static void SetTexture(std::string_view name, std::shared_ptr<Corvel::Texture> value)
    {
        GetPaintset().SetTexture(name, std::move(value));
    }
    static void SetBuffer(std::string_view name, std::shared_ptr<Corvel::ComputeBuffer> value)
    {
        GetPaintset().SetBuffer(name, std::move(value));
    }
    // The span only views the caller's elements, so calling this makes no copy of a vector or
    // array; the elements must stay valid during the call.
    static void SetFloatArray(std::string_view name, std::span<const float> values)
    {
        GetPaintset().SetFloatArray(name, values);
    }
    static void SetVectorArray(std::string_view name, std::span<const Corvel::Vector4> values)
    {
        GetPaintset().SetVectorArray(name, values);
    }
    static void SetMatrixArray(std::string_view name, std::span<const Corvel::Matrix4x4> values)
    {
        GetPaintset().SetMatrixArray(name, values);
    }
    // An id can be looked up once and kept, which spares passing the name on each update.
    static void SetFloat(int id, float value) { GetPaintset().SetFloat(id, value); }
    static void SetInt(int id, int value) { GetPaintset().SetInt(id, value); }
    static void SetVector(int id, Corvel::Vector4 value) { GetPaintset().SetVector(id, value); }
    static void SetColor(int id, Corvel::Color value) { GetPaintset().SetColor(id, value); }
    static void SetMatrix(int id, const Corvel::Matrix4x4& value) { GetPaintset().SetMatrix(id, value); }
    static void SetTexture(int id, std::shared_ptr<Corvel::Texture> value)
    {
        GetPaintset().SetTexture(id, std::move(value));
    }
    static void SetBuffer(int id, std::shared_ptr<Corvel::ComputeBuffer> value)
    {
        GetPaintset().SetBuffer(id, std::move(value));
    }
    static void SetFloatArray(int id, std::span<const float> values) { GetPaintset().SetFloatArray(id, values); }
    static void SetVectorArray(int id, std::span<const Corvel::Vector4> values)
    {
        GetPaintset().SetVectorArray(id, values);
    }
    static void SetMatrixArray(int id, std::span<const Corvel::Matrix4x4> values)
    {
        GetPaintset().SetMatrixArray(id, values);
    }

    // Getters read the shared block, not a renderer, so CopyPaintset must come first when a
    // renderer's current value is wanted.
    [[nodiscard]] static float GetFloat(std::string_view name) { return GetPaintset().GetFloat(name); }
    [[nodiscard]] static int GetInt(std::string_view name) { return GetPaintset().GetInt(name); }
    [[nodiscard]] static Corvel::Vector4 GetVector(std::string_view name) { return GetPaintset().GetVector(name); }
    [[nodiscard]] static Corvel::Color GetColor(std::string_view name) { return GetPaintset().GetColor(name); }
    [[nodiscard]] static Corvel::Matrix4x4 GetMatrix(std::string_view name) { return GetPaintset().GetMatrix(name); }
    // The returned shared_ptr keeps the texture alive for as long as the caller holds it, even
    // after Clear.
    [[nodiscard]] static std::shared_ptr<Corvel::Texture> GetTexture(std::string_view name)
    {
        return GetPaintset().GetTexture(name);
    }
    // Returns a vector of its own to the caller; the overloads that take a vector reference work
    // on one the caller supplies and can reuse.
    [[nodiscard]] static std::vector<float> GetFloatArray(std::string_view name)
    {
        return GetPaintset().GetFloatArray(name);
    }
    [[nodiscard]] static std::vector<Corvel::Vector4> GetVectorArray(std::string_view name)
    {
        return GetPaintset().GetVectorArray(name);
    }
    [[nodiscard]] static std::vector<Corvel::Matrix4x4> GetMatrixArray(std::string_view name)
    {
        return GetPaintset().GetMatrixArray(name);
    }
    static void GetFloatArray(std::string_view name, std::vector<float>& values)
    {
        GetPaintset().GetFloatArray(name, values);
    }
    static void GetVectorArray(std::string_view name, std::vector<Corvel::Vector4>& values)
    {
        GetPaintset().GetVectorArray(name, values);
    }
    static void GetMatrixArray(std::string_view name, std::vector<Corvel::Matrix4x4>& values)
    {
        GetPaintset().GetMatrixArray(name, values);
    }
    // From here on the int is the property's id, not an index into an array.
    [[nodiscard]] static float GetFloat(int id) { return GetPaintset().GetFloat(id); }
    [[nodiscard]] static int GetInt(int id) { return GetPaintset().GetInt(id); }
    [[nodiscard]] static Corvel::Vector4 GetVector(int id) { return GetPaintset().GetVector(id); }
    [[nodiscard]] static Corvel::Color GetColor(int id) { return GetPaintset().GetColor(id); }
    [[nodiscard]] static Corvel::Matrix4x4 GetMatrix(int id) { return GetPaintset().GetMatrix(id); }
    [[nodiscard]] static std::shared_ptr<Corvel::Texture> GetTexture(int id) { return GetPaintset().GetTexture(id); }
    [[nodiscard]] static std::vector<float> GetFloatArray(int id) { return GetPaintset().GetFloatArray(id); }
    [[nodiscard]] static std::vector<Corvel::Vector4> GetVectorArray(int id)
    {
        return GetPaintset().GetVectorArray(id);
    }
    [[nodiscard]] static std::vector<Corvel::Matrix4x4> GetMatrixArray(int id)
    {
        return GetPaintset().GetMatrixArray(id);
    }
    static void GetFloatArray(int id, std::vector<float>& values) { GetPaintset().GetFloatArray(id, values); }
    static void GetVectorArray(int id, std::vector<Corvel::Vector4>& values)
    {
        GetPaintset().GetVectorArray(id, values);
    }
    static void GetMatrixArray(int id, std::vector<Corvel::Matrix4x4>& values)
    {
        GetPaintset().GetMatrixArray(id, values);
    }
};

} // namespace QEL
