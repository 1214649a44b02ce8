#pragma once
/// Named shader values by property id (`Shader::PropertyToID`): the store behind materials and material
/// property blocks. Each operation takes the id or the property's name.
///
/// A property holds one value at a time; setting it again replaces the value and its kind. Reads convert
/// between float and int (a float reads as int truncated toward zero, clamped to the int range, NaN as 0)
/// and between vector and colour. A property that is absent or of another kind reads as the kind's
/// default: 0, a zero vector, a transparent black colour, the identity matrix, null, an empty array.

#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "Engine/Math/Color.h"
#include "Engine/Math/Matrix4x4.h"
#include "Engine/Math/Vector.h"

namespace Corvel {

class ComputeBuffer;
class Texture;

class ShaderProperties
{
public:
    void SetFloat(int id, float value);
    void SetInt(int id, int value);
    void SetVector(int id, Vector4 value);
    void SetColor(int id, Color value);
    void SetMatrix(int id, const Matrix4x4& value);
    void SetTexture(int id, std::shared_ptr<Texture> value);
    void SetBuffer(int id, std::shared_ptr<ComputeBuffer> value);
    void SetFloatArray(int id, std::span<const float> values);
    void SetVectorArray(int id, std::span<const Vector4> values);
    void SetMatrixArray(int id, std::span<const Matrix4x4> values);

    [[nodiscard]] float GetFloat(int id) const noexcept;
    [[nodiscard]] int GetInt(int id) const noexcept;
    [[nodiscard]] Vector4 GetVector(int id) const noexcept;
    [[nodiscard]] Color GetColor(int id) const noexcept;
    [[nodiscard]] Matrix4x4 GetMatrix(int id) const noexcept;
    [[nodiscard]] std::shared_ptr<Texture> GetTexture(int id) const;
    [[nodiscard]] std::shared_ptr<ComputeBuffer> GetBuffer(int id) const;
    [[nodiscard]] std::vector<float> GetFloatArray(int id) const;
    [[nodiscard]] std::vector<Vector4> GetVectorArray(int id) const;
    [[nodiscard]] std::vector<Matrix4x4> GetMatrixArray(int id) const;
    /// Replace the list's contents with the array (cleared when there is none).
    void GetFloatArray(int id, std::vector<float>& values) const;
    void GetVectorArray(int id, std::vector<Vector4>& values) const;
    void GetMatrixArray(int id, std::vector<Matrix4x4>& values) const;

    [[nodiscard]] bool HasProperty(int id) const noexcept { return m_Values.contains(id); }
    /// True when the property holds a vector or colour.
    [[nodiscard]] bool HasVector(int id) const noexcept { return Find<Vector4>(id) != nullptr; }

    void SetFloat(std::string_view name, float value);
    void SetInt(std::string_view name, int value);
    void SetVector(std::string_view name, Vector4 value);
    void SetColor(std::string_view name, Color value);
    void SetMatrix(std::string_view name, const Matrix4x4& value);
    void SetTexture(std::string_view name, std::shared_ptr<Texture> value);
    void SetBuffer(std::string_view name, std::shared_ptr<ComputeBuffer> value);
    void SetFloatArray(std::string_view name, std::span<const float> values);
    void SetVectorArray(std::string_view name, std::span<const Vector4> values);
    void SetMatrixArray(std::string_view name, std::span<const Matrix4x4> values);
    [[nodiscard]] float GetFloat(std::string_view name) const;
    [[nodiscard]] int GetInt(std::string_view name) const;
    [[nodiscard]] Vector4 GetVector(std::string_view name) const;
    [[nodiscard]] Color GetColor(std::string_view name) const;
    [[nodiscard]] Matrix4x4 GetMatrix(std::string_view name) const;
    [[nodiscard]] std::shared_ptr<Texture> GetTexture(std::string_view name) const;
    [[nodiscard]] std::shared_ptr<ComputeBuffer> GetBuffer(std::string_view name) const;
    [[nodiscard]] std::vector<float> GetFloatArray(std::string_view name) const;
    [[nodiscard]] std::vector<Vector4> GetVectorArray(std::string_view name) const;
    [[nodiscard]] std::vector<Matrix4x4> GetMatrixArray(std::string_view name) const;
    void GetFloatArray(std::string_view name, std::vector<float>& values) const;
    void GetVectorArray(std::string_view name, std::vector<Vector4>& values) const;
    void GetMatrixArray(std::string_view name, std::vector<Matrix4x4>& values) const;
    [[nodiscard]] bool HasProperty(std::string_view name) const;

protected:
    /// Removes every value.
    void ClearProperties() noexcept { m_Values.clear(); }
    [[nodiscard]] bool HasNoProperties() const noexcept { return m_Values.empty(); }

private:
    using Value = std::variant<float, int, Vector4, Matrix4x4, std::shared_ptr<Texture>, std::shared_ptr<ComputeBuffer>,
                               std::vector<float>, std::vector<Vector4>, std::vector<Matrix4x4>>;
    template <class T>
    [[nodiscard]] const T* Find(int id) const noexcept
    {
        auto it = m_Values.find(id);
        return it == m_Values.end() ? nullptr : std::get_if<T>(&it->second);
    }

    std::unordered_map<int, Value> m_Values;
};

} // namespace Corvel
