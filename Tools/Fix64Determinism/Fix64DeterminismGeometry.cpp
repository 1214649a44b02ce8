// Vector, quaternion, matrix, generator and ray operations for the determinism hash.
#include "Fix64Determinism.h"

#include "QELBattleEngine/Physic/QELRay.h"
#include "QELBattleEngine/QELFix64/Base/QELBounds.h"
#include "QELBattleEngine/QELFix64/Base/QELMatrix.h"
#include "QELBattleEngine/QELFix64/Base/QELMatrix4x4.h"
#include "QELBattleEngine/QELFix64/Base/QELQuaternion.h"
#include "QELBattleEngine/QELFix64/Base/QELVector4.h"
#include "QELBattleEngine/QELFix64/QELRandom.h"

namespace Fix64Determinism {

using namespace QEL;

namespace {

// Components within ±1000 (squared lengths stay inside the range).
QELFix64 Coordinate(SplitMix& rng)
{
    // The remainder covers a width of 2000 and the subtraction centres it: a remainder of 500
    // gives -500.
    return QELFix64::FromRaw(static_cast<int64_t>(rng.Next() % (2000ULL << 32)) - (1000LL << 32));
}

// Braces guarantee that x, y and z are drawn from left to right. As ordinary function arguments
// they could be evaluated in another order on another compiler, and the hash would differ.
QELVector3 Vec3(SplitMix& rng) { return {Coordinate(rng), Coordinate(rng), Coordinate(rng)}; }

void Add(Hasher& h, const QELVector2& v) { h.Add(v.x); h.Add(v.y); }
void Add(Hasher& h, const QELVector3& v) { h.Add(v.x); h.Add(v.y); h.Add(v.z); }
void Add(Hasher& h, const QELVector4& v) { h.Add(v.x); h.Add(v.y); h.Add(v.z); h.Add(v.w); }
void Add(Hasher& h, const QELQuaternion& q) { h.Add(q.x); h.Add(q.y); h.Add(q.z); h.Add(q.w); }
// The elements go in row by row; a changed order would change the hash even with equal matrices.
void Add(Hasher& h, const QELMatrix& m)
{
    for (QELFix64 v : {m.M11, m.M12, m.M13, m.M21, m.M22, m.M23, m.M31, m.M32, m.M33})
        h.Add(v);
}
void Add(Hasher& h, const QELMatrix4x4& m)
{
    for (QELFix64 v : {m.M11, m.M12, m.M13, m.M14, m.M21, m.M22, m.M23, m.M24, m.M31, m.M32, m.M33, m.M34, m.M41,
                       m.M42, m.M43, m.M44})
        h.Add(v);
}

} // namespace

// Does one round of the vector, rotation, matrix and ray operations on three random vectors and a
// factor from -1 to 1. It continues the hash and the random stream that Scalars left, so the order
// of lines matters here as well.
void Geometry(Hasher& h, SplitMix& rng)
{
    const QELVector3 a = Vec3(rng), b = Vec3(rng), c = Vec3(rng);
    const QELFix64 s = Unit(rng);
    Add(h, a + b);
    Add(h, QELVector3::Cross(a, b));
    h.Add(QELVector3::Dot(a, b));
    h.Add(a.magnitude());
    Add(h, a.normalized());
    Add(h, QELVector3::Normalize(b));
    Add(h, QELVector3::Lerp(a, b, s));
    Add(h, a / s);
    h.Add(QELVector3::Angle(a, b));
    h.Add(QELVector3::SignedAngle(a, b, c));
    Add(h, QELVector3::Project(a, b));
    // Abs keeps the turning step from being negative.
    Add(h, QELVector3::RotateTowards(a, b, QELFix64::Abs(s)));
    h.Add(QELVector3::CheckDistance(a, b, QELFix64(900), QELFix64(300)));

    const QELVector2 a2(a.x, a.y), b2(b.x, b.y);
    Add(h, QELVector2::Normalize(a2));
    h.Add(QELVector2::Angle(a2, b2));
    // Reflection is defined for a unit normal, hence the normalised b2.
    Add(h, QELVector2::Reflect(a2, b2.normalized()));
    Add(h, QELVector2::CatmullRom(a2, b2, a2, b2, s));
    Add(h, QELVector2::ClampMagnitude(a2, QELFix64(3)));

    const QELVector4 a4(a.x, a.y, a.z, s);
    Add(h, QELVector4::Normalize(a4));

    // The components of a serve as angles, so values up to ±1000 also exercise angles beyond a
    // full turn.
    const QELQuaternion q = QELQuaternion::Euler(a.x, a.y, a.z);
    // c is passed with its own length, unlike the matrix AngleAxis below, so the handling of an
    // axis that is not a unit vector enters the hash.
    const QELQuaternion r = QELQuaternion::AngleAxis(b.x, c);
    Add(h, q * r);
    Add(h, q * c);
    Add(h, QELQuaternion::Slerp(q, r, s));
    Add(h, QELQuaternion::Lerp(q, r, s));
    Add(h, QELQuaternion::RotateTowards(q, r, b.y));
    h.Add(QELQuaternion::Angle(q, r));
    Add(h, q.eulerAngles());
    Add(h, QELQuaternion::FromToRotation(a, b));
    Add(h, QELQuaternion::LookRotation(a, QELVector3::up));
    Add(h, QELMath::LookAt(a, b));
    Add(h, QELQuaternion::Inverse(q));

    const QELMatrix m = QELMatrix::CreateFromQuaternion(q);
    const QELMatrix n = QELMatrix::AngleAxis(s, c.normalized());
    Add(h, m * n);
    // Scaling the rotation by 3 raises its determinant from about 1 to about 27, so its inverse is
    // no longer simply the transpose.
    Add(h, QELMatrix::Inverse(QELMatrix::Multiply(m, QELFix64(3))));
    QELMatrix inverted;
    QELMatrix::Invert(n, inverted);
    Add(h, inverted);
    h.Add(m.Determinant());
    Add(h, m.eulerAngles());
    Add(h, QELQuaternion::CreateFromMatrix(n));
    Add(h, QELVector3::Transform(a, m));
    Add(h, QELMatrix::CreateRotationY(s));

    // Unequal scales make this more than a rotation and a shift: the determinant should come out
    // near 2 * 3 * 4 = 24.
    const QELMatrix4x4 t = QELMatrix4x4::TRS(a, q, QELVector3(2, 3, 4));
    Add(h, t * QELMatrix4x4::RotateX(s, b));
    Add(h, QELMatrix4x4::Inverse(t));
    h.Add(t.Determinant());
    Add(h, QELVector4::Transform(a, t));
    QELVector4 progressive = a4;
    // The same vector is input and output, so the result is right only if Transform reads all
    // components before it overwrites them.
    QELVector4::Transform(progressive, QELMatrix4x4::Scale(s, b), progressive);
    Add(h, progressive);

    // Abs keeps the size given to the bounds from being negative.
    const QELBounds bounds(a, QELVector3::Abs(b));
    h.Add(bounds.Contains(c));

    // Ray tests, the float 2D one included (no fused multiply-add: -ffp-contract=off).
    QELVector3 hit;
    // `hit` is hashed whether or not the ray meets the sphere, so the value it holds after a miss
    // is compared too.
    h.Add(QELRay::RayHitSphere(a, b.normalized(), c, QELFix64(100), hit));
    Add(h, hit);
    // Min and Max sort the corners per component, because b and c are in no particular order.
    h.Add(QELRay::RayHitAABB(QELRayAABB(a, b.normalized()), QELAABB(QELVector3::Min(b, c), QELVector3::Max(b, c))));
    h.Add(QELRay::RayHitTriangle(a, b.normalized(), c, QELVector3::zero, b, hit));
    Add(h, hit);
    const Corvel::Vector2 p0(a.x.AsFloat(), a.y.AsFloat()), p1(b.x.AsFloat(), b.y.AsFloat());
    // The third argument runs from -3000 to 3000 and so can be negative.
    const QELRayAABB_Vector2 segment(p0, p1, s.AsFloat() * 3000.0f);
    h.Add(segment.Direction.x);
    h.Add(segment.Direction.y);
    // The box begins at c and measures 300 by 200, so its corners are in order by construction.
    h.Add(QELRay::RayHitAABB_Vector2(segment, QELAABB_Vector2(Corvel::Vector2(c.x.AsFloat(), c.y.AsFloat()),
                                                              Corvel::Vector2(c.x.AsFloat() + 300.0f, c.y.AsFloat() + 200.0f))));

    // The generator, seeded from the stream.
    QELRandom random(static_cast<int32_t>(rng.Next()));
    // Hasher has no overload for uint32_t, and without the cast the call would be ambiguous. The
    // calls below share one generator, so they must stay in this order.
    h.Add(static_cast<uint64_t>(random.NextUInt32()));
    h.Add(random.Next(-50, 50));
    // a.x can be greater than b.x, so reversed bounds are covered as well.
    h.Add(random.Next(a.x, b.x));
    h.Add(random.Next(-2.5f, 7.25f));
    Add(h, random.insideUniQELphere());
}

} // namespace Fix64Determinism
