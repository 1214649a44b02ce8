/*
 * Provides small value types whose arithmetic returns new values and whose equality is exact,
 * component by component. Quaternions act on Vector3 through operator*, and LookRotation builds
 * one by deriving three perpendicular axes with Cross and Normalized and converting that matrix.
 * The rotation code relies on unit length but does not enforce it.
 */
#pragma once
/// The engine's float vector and quaternion types (positions, rotations, scales, UI geometry).

#include <cmath>

namespace Corvel {

struct Vector2
{
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    friend constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
    friend constexpr bool operator==(Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }
};

struct Vector3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vector3 Zero() { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 One() { return {1.0f, 1.0f, 1.0f}; }

    friend constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr bool operator==(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

    static constexpr Vector3 Up() { return {0.0f, 1.0f, 0.0f}; }
    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The order of the operands sets the sign: x cross y gives +z, and y cross x gives -z.
    static constexpr Vector3 Cross(Vector3 a, Vector3 b)
    {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    /// Length.
    [[nodiscard]] float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    /// This vector divided by its length when the length exceeds 0.00001, else the zero vector.
    [[nodiscard]] Vector3 Normalized() const
    {
        // The threshold avoids dividing by a length near zero. LookRotation compares the result
        // with Zero() to detect directions it cannot use, so the fallback must stay exactly zero.
        const float m = Magnitude();
        return m > 1e-5f ? Vector3(x / m, y / m, z / m) : Zero();
    }
};

struct Vector4
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    friend constexpr bool operator==(Vector4 a, Vector4 b)
    {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }
};

/// Rotation as a unit quaternion (x, y, z, w).
struct Quaternion
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    // The default is the identity, not all zeros, so an unset rotation leaves vectors unchanged.
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quaternion Identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    // Composes two rotations: (a * b) * v turns v by b first and then by a, so swapping the
    // operands generally changes the result.
    friend constexpr Quaternion operator*(Quaternion a, Quaternion b)
    {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    /// Rotates a vector.
    friend constexpr Vector3 operator*(Quaternion q, Vector3 v)
    {
        // Expands the quaternion into its rotation matrix, which holds only for unit length. A
        // quarter turn about y, (0, 0.7071, 0, 0.7071), has yy = 1 and wy = 1, so (0, 0, 1)
        // becomes (1, 0, 0).
        const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
        const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
        const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
        const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
        return {(1.0f - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
                (xy + wz) * v.x + (1.0f - (xx + zz)) * v.y + (yz - wx) * v.z,
                (xz - wy) * v.x + (yz + wx) * v.y + (1.0f - (xx + yy)) * v.z};
    }
    // Compares components, not rotations: q and -q turn vectors identically but are unequal here.
    friend constexpr bool operator==(Quaternion a, Quaternion b)
    {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }

    /// The rotation that turns the forward axis (0, 0, 1) along `forward` with its up axis as close to
    /// `upwards` as possible. A zero `forward` gives the identity; for a `forward` parallel to `upwards`
    /// some right axis perpendicular to it is chosen.
    [[nodiscard]] static Quaternion LookRotation(Vector3 forward, Vector3 upwards = Vector3::Up())
    {
        const Vector3 f = forward.Normalized();
        if (f == Vector3::Zero())
            return Identity();
        // With upwards (0, 1, 0) and f (0, 0, 1) this gives (1, 0, 0), the right axis of the
        // identity.
        Vector3 r = Vector3::Cross(upwards, f).Normalized();
        // The cross product also vanishes when upwards itself is zero, so that case takes the same
        // fallback.
        if (r == Vector3::Zero()) {
            // Picks a helper axis well away from f, so that the second cross product cannot vanish
            // too. For f = (0, 1, 0) the helper is the x axis and r becomes (0, 0, 1).
            const Vector3 other = std::fabs(f.x) < 0.9f ? Vector3(1.0f, 0.0f, 0.0f) : Vector3(0.0f, 1.0f, 0.0f);
            r = Vector3::Cross(other, f).Normalized();
        }
        // Both inputs are unit length and perpendicular, so u needs no normalizing.
        const Vector3 u = Vector3::Cross(f, r);
        // Columns r, u, f of the rotation matrix, turned into a quaternion.
        const float m00 = r.x, m01 = u.x, m02 = f.x;
        const float m10 = r.y, m11 = u.y, m12 = f.y;
        const float m20 = r.z, m21 = u.z, m22 = f.z;
        const float trace = m00 + m11 + m22;
        Quaternion q;
        // Each branch first derives a component that is at least about one half in size, with s
        // equal to four times it, so the divisions never use an s near zero. Here that component
        // is w: the identity has trace 3, s = 4 and w = 1.
        if (trace > 0.0f) {
            const float s = std::sqrt(trace + 1.0f) * 2.0f;
            q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
        } else if (m00 > m11 && m00 > m22) {
            const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
            q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
        } else if (m11 > m22) {
            // Looking along (0, 0, -1) lands here: m00 = -1, m11 = 1 and m22 = -1 give s = 4 and
            // the quaternion (0, 1, 0, 0), a half turn about y.
            const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
            q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
        } else {
            const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
            q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
        }
        return q;
    }
};

} // namespace Corvel
