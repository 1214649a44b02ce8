/*
 * Keeps typed shader values in one map from property id to a variant, `m_Values`. A setter
 * overwrites the id's whole entry, so the last write decides both the value and its kind. A getter
 * asks `Find` for the kind it wants and falls back when the id is absent or holds something else.
 * The overloads that take a name turn it into an id with `Shader::PropertyToID` and forward to the
 * id versions, so both routes reach the same entry.
 */
#include "Engine/Render/ShaderProperties.h"

#include <cmath>
#include <limits>

#include "Engine/Render/ComputeBuffer.h"
#include "Engine/Render/Shader.h"
#include "Engine/Render/Texture.h"

namespace Corvel {

namespace {

// Converting NaN or an out-of-range float to int is undefined in C++, so those inputs are answered
// before the cast.
int ToInt(float value) noexcept
{
    // NaN compares false with both bounds below and would otherwise reach the cast.
    if (std::isnan(value))
        return 0;
    // 2^31 is exactly representable; anything at or beyond it (or below -2^31) saturates.
    if (value >= 2147483648.0f)
        return std::numeric_limits<int>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int>::min();
    // Drops the fraction: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<int>(value);
}

} // namespace

// `operator[]` creates the entry for a new id, and the assignment switches the variant to the
// assigned kind: after `SetFloat(7, 1.5f)` then `SetInt(7, 2)` only the int 2 remains.
void ShaderProperties::SetFloat(int id, float value) { m_Values[id] = value; }
void ShaderProperties::SetInt(int id, int value) { m_Values[id] = value; }
void ShaderProperties::SetVector(int id, Vector4 value) { m_Values[id] = value; }
// The variant has no colour kind, so a colour is kept as (r, g, b, a) in a `Vector4`. That is why
// `GetVector` can read it and `HasVector` is true for it.
void ShaderProperties::SetColor(int id, Color value) { m_Values[id] = Vector4(value.r, value.g, value.b, value.a); }
void ShaderProperties::SetMatrix(int id, const Matrix4x4& value) { m_Values[id] = value; }
// The entry shares ownership of the texture until it is overwritten or cleared. A null pointer is
// stored as a value too: `HasProperty` is then true while `GetTexture` returns null.
void ShaderProperties::SetTexture(int id, std::shared_ptr<Texture> value) { m_Values[id] = std::move(value); }
void ShaderProperties::SetBuffer(int id, std::shared_ptr<ComputeBuffer> value) { m_Values[id] = std::move(value); }
// The elements are copied, so the caller's memory need not outlive the call. An empty span still
// creates a property, holding an empty array.
void ShaderProperties::SetFloatArray(int id, std::span<const float> values)
{
    m_Values[id] = std::vector<float>(values.begin(), values.end());
}
void ShaderProperties::SetVectorArray(int id, std::span<const Vector4> values)
{
    m_Values[id] = std::vector<Vector4>(values.begin(), values.end());
}
void ShaderProperties::SetMatrixArray(int id, std::span<const Matrix4x4> values)
{
    m_Values[id] = std::vector<Matrix4x4>(values.begin(), values.end());
}

// The variant holds one kind, so at most one of the two lookups succeeds. Ints beyond 2^24 may be
// rounded: 16777217 reads as 16777216.
float ShaderProperties::GetFloat(int id) const noexcept
{
    if (const float* f = Find<float>(id))
        return *f;
    if (const int* i = Find<int>(id))
        return static_cast<float>(*i);
    return 0.0f;
}

// A stored int is returned directly, without a detour through float, so large values stay exact.
int ShaderProperties::GetInt(int id) const noexcept
{
    if (const int* i = Find<int>(id))
        return *i;
    if (const float* f = Find<float>(id))
        return ToInt(*f);
    return 0;
}

// Only a stored vector or colour counts: a float or int is not widened into a vector.
Vector4 ShaderProperties::GetVector(int id) const noexcept
{
    const Vector4* v = Find<Vector4>(id);
    return v ? *v : Vector4();
}

Color ShaderProperties::GetColor(int id) const noexcept
{
    const Vector4 v = GetVector(id);
    return {v.x, v.y, v.z, v.w};
}

// The fallback is the identity, not zero, so multiplying by an unset matrix changes nothing.
Matrix4x4 ShaderProperties::GetMatrix(int id) const noexcept
{
    const Matrix4x4* m = Find<Matrix4x4>(id);
    return m ? *m : Matrix4x4::Identity();
}

// The returned pointer is a share of its own, so the texture stays alive for the caller even if
// the property is replaced afterwards.
std::shared_ptr<Texture> ShaderProperties::GetTexture(int id) const
{
    const auto* t = Find<std::shared_ptr<Texture>>(id);
    return t ? *t : nullptr;
}

std::shared_ptr<ComputeBuffer> ShaderProperties::GetBuffer(int id) const
{
    const auto* b = Find<std::shared_ptr<ComputeBuffer>>(id);
    return b ? *b : nullptr;
}

// Returns a copy, so later writes to the property do not show in it.
std::vector<float> ShaderProperties::GetFloatArray(int id) const
{
    const auto* a = Find<std::vector<float>>(id);
    return a ? *a : std::vector<float>();
}

std::vector<Vector4> ShaderProperties::GetVectorArray(int id) const
{
    const auto* a = Find<std::vector<Vector4>>(id);
    return a ? *a : std::vector<Vector4>();
}

std::vector<Matrix4x4> ShaderProperties::GetMatrixArray(int id) const
{
    const auto* a = Find<std::vector<Matrix4x4>>(id);
    return a ? *a : std::vector<Matrix4x4>();
}

// The caller's vector is assigned from a fresh copy, so its old elements are gone and pointers or
// iterators into them must not be used afterwards.
void ShaderProperties::GetFloatArray(int id, std::vector<float>& values) const { values = GetFloatArray(id); }
void ShaderProperties::GetVectorArray(int id, std::vector<Vector4>& values) const { values = GetVectorArray(id); }
void ShaderProperties::GetMatrixArray(int id, std::vector<Matrix4x4>& values) const { values = GetMatrixArray(id); }

// ---- by name ----------------------------------------------------------------------------------

void ShaderProperties::SetFloat(std::string_view name, float value) { SetFloat(Shader::PropertyToID(name), value); }
// Each call by name looks up the id again. Ids are stable for the whole process, so code that
// touches a property often can keep the id and use the id overload.
void ShaderProperties::SetInt(std::string_view name, int value) { SetInt(Shader::PropertyToID(name), value); }
void ShaderProperties::SetVector(std::string_view name, Vector4 value) { SetVector(Shader::PropertyToID(name), value); }
void ShaderProperties::SetColor(std::string_view name, Color value) { SetColor(Shader::PropertyToID(name), value); }
void ShaderProperties::SetMatrix(std::string_view name, const Matrix4x4& value)
{
    SetMatrix(Shader::PropertyToID(name), value);
}
// The pointer is moved through both calls, so ownership passes into the map without an extra
// share.
void ShaderProperties::SetTexture(std::string_view name, std::shared_ptr<Texture> value)
{
    SetTexture(Shader::PropertyToID(name), std::move(value));
}
void ShaderProperties::SetBuffer(std::string_view name, std::shared_ptr<ComputeBuffer> value)
{
    SetBuffer(Shader::PropertyToID(name), std::move(value));
}
// The span is only passed along; the single copy of the elements is made by the id overload.
void ShaderProperties::SetFloatArray(std::string_view name, std::span<const float> values)
{
    SetFloatArray(Shader::PropertyToID(name), values);
}
void ShaderProperties::SetVectorArray(std::string_view name, std::span<const Vector4> values)
{
    SetVectorArray(Shader::PropertyToID(name), values);
}
void ShaderProperties::SetMatrixArray(std::string_view name, std::span<const Matrix4x4> values)
{
    SetMatrixArray(Shader::PropertyToID(name), values);
}
// Unlike `GetFloat(int)`, this is not `noexcept`, because `PropertyToID` makes no such promise.
float ShaderProperties::GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }
int ShaderProperties::GetInt(std::string_view name) const { return GetInt(Shader::PropertyToID(name)); }
Vector4 ShaderProperties::GetVector(std::string_view name) const { return GetVector(Shader::PropertyToID(name)); }
Color ShaderProperties::GetColor(std::string_view name) const { return GetColor(Shader::PropertyToID(name)); }
Matrix4x4 ShaderProperties::GetMatrix(std::string_view name) const { return GetMatrix(Shader::PropertyToID(name)); }
std::shared_ptr<Texture> ShaderProperties::GetTexture(std::string_view name) const
{
    return GetTexture(Shader::PropertyToID(name));
}
std::shared_ptr<ComputeBuffer> ShaderProperties::GetBuffer(std::string_view name) const
{
    return GetBuffer(Shader::PropertyToID(name));
}
std::vector<float> ShaderProperties::GetFloatArray(std::string_view name) const
{
    return GetFloatArray(Shader::PropertyToID(name));
}
std::vector<Vector4> ShaderProperties::GetVectorArray(std::string_view name) const
{
    return GetVectorArray(Shader::PropertyToID(name));
}
std::vector<Matrix4x4> ShaderProperties::GetMatrixArray(std::string_view name) const
{
    return GetMatrixArray(Shader::PropertyToID(name));
}
void ShaderProperties::GetFloatArray(std::string_view name, std::vector<float>& values) const
{
    GetFloatArray(Shader::PropertyToID(name), values);
}
void ShaderProperties::GetVectorArray(std::string_view name, std::vector<Vector4>& values) const
{
    GetVectorArray(Shader::PropertyToID(name), values);
}
void ShaderProperties::GetMatrixArray(std::string_view name, std::vector<Matrix4x4>& values) const
{
    GetMatrixArray(Shader::PropertyToID(name), values);
}
// Tells only that some value is stored, whatever its kind: for a matrix property this is true
// while `GetFloat` returns 0.
bool ShaderProperties::HasProperty(std::string_view name) const { return HasProperty(Shader::PropertyToID(name)); }

} // namespace Corvel
