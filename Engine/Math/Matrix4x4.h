#pragma once
/// A 4 × 4 float matrix, column major (`m[column * 4 + row]`), as shaders take transforms.

#include <array>

namespace Corvel {

struct Matrix4x4
{
    std::array<float, 16> m{};

    static constexpr Matrix4x4 Zero() { return {}; }
    static constexpr Matrix4x4 Identity()
    {
        Matrix4x4 r;
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
        return r;
    }
    /// The element at `row`, `column` (0 to 3 each).
    [[nodiscard]] constexpr float Get(int row, int column) const { return m[static_cast<std::size_t>(column * 4 + row)]; }
    constexpr void Set(int row, int column, float value) { m[static_cast<std::size_t>(column * 4 + row)] = value; }

    friend constexpr bool operator==(const Matrix4x4& a, const Matrix4x4& b) { return a.m == b.m; }
};

} // namespace Corvel
