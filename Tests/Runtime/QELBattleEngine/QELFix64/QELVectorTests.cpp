// Vectors: by-reference forms against the by-value results (also aliased), the documented edge
// cases across the three types, and the Angle clamp.
#include "QELBattleEngine/QELFix64/Base/QELMatrix.h"
#include "QELBattleEngine/QELFix64/Base/QELMatrix4x4.h"
#include "QELBattleEngine/QELFix64/Base/QELQuaternion.h"
#include "QELBattleEngine/QELFix64/Base/QELVector4.h"
#include "QELBattleEngine/QELFix64/QELMath.h"
#include "QELBattleEngine/QELFix64/QELRandom.h"

#include "Engine/Core/Exception.h"
#include "Engine/Math/Vector.h"

#include <gtest/gtest.h>

using namespace QEL;

namespace {

// Takes the raw 64-bit value, which has 32 fraction bits, so R(1) is 2^-32, the smallest step, and
// not the number 1.
QELFix64 R(int64_t raw) { return QELFix64::FromRaw(raw); }

// Runs a by-reference form three ways (separate result, result aliasing the first input, result
// aliasing the second) and checks each against the by-value result.
template <typename T, typename ByValue, typename ByRef>
void CheckAliasing(const char* name, const T& a, const T& b, ByValue byValue, ByRef byRef)
{
    // This is the reference for the three runs below. It shows that the two forms agree, not that
    // the result is mathematically right.
    const T expected = byValue(a, b);
    T separate{};
    byRef(a, b, separate);
    EXPECT_TRUE(separate == expected) << name << " separate";
    // Works on a copy because a and b are const and the call overwrites its input. A form that
    // stores one component before it has read what the next one needs fails here.
    T first = a;
    byRef(first, b, first);
    EXPECT_TRUE(first == expected) << name << " result is the first input";
    // For forms with one input the lambdas ignore their second parameter, so this run then writes
    // over a result that already holds b. The old contents must not leak into the new ones.
    T second = b;
    byRef(a, second, second);
    EXPECT_TRUE(second == expected) << name << " result is the second input";
}

} // namespace

TEST(QELVectorTests, ByReferenceFormsGiveByValueResultsWhenAliased)
{
    // The signs differ per component so that Min and Max have to mix their inputs: Min gives (-3,
    // -2.25), with x from b2 and y from a2, and Max gives (1.5, 0.75).
    const QELVector2 a2(QELFix64(1.5), QELFix64(-2.25)), b2(QELFix64(-3), QELFix64(0.75));
    CheckAliasing<QELVector2>("V2 Add", a2, b2, [](auto& a, auto& b) { return QELVector2::Add(a, b); },
                              [](auto& a, auto& b, auto& r) { QELVector2::Add(a, b, r); });
    CheckAliasing<QELVector2>("V2 Subtract", a2, b2, [](auto& a, auto& b) { return QELVector2::Subtract(a, b); },
                              [](auto& a, auto& b, auto& r) { QELVector2::Subtract(a, b, r); });
    CheckAliasing<QELVector2>("V2 Multiply", a2, b2, [](auto& a, auto& b) { return QELVector2::Multiply(a, b); },
                              [](auto& a, auto& b, auto& r) { QELVector2::Multiply(a, b, r); });
    CheckAliasing<QELVector2>("V2 Min", a2, b2, [](auto& a, auto& b) { return QELVector2::Min(a, b); },
                              [](auto& a, auto& b, auto& r) { QELVector2::Min(a, b, r); });
    CheckAliasing<QELVector2>("V2 Max", a2, b2, [](auto& a, auto& b) { return QELVector2::Max(a, b); },
                              [](auto& a, auto& b, auto& r) { QELVector2::Max(a, b, r); });
    CheckAliasing<QELVector2>("V2 Reflect", a2, b2, [](auto& a, auto& b) { return QELVector2::Reflect(a, b); },
                              [](auto& a, auto& b, auto& r) { QELVector2::Reflect(a, b, r); });
    CheckAliasing<QELVector2>("V2 LerpUnclamped", a2, b2,
                              [](auto& a, auto& b) { return QELVector2::LerpUnclamped(a, b, QELFix64(0.3)); },
                              [](auto& a, auto& b, auto& r) { QELVector2::LerpUnclamped(a, b, QELFix64(0.3), r); });
    CheckAliasing<QELVector2>("V2 SmoothStep", a2, b2,
                              [](auto& a, auto& b) { return QELVector2::SmoothStep(a, b, QELFix64(0.3)); },
                              [](auto& a, auto& b, auto& r) { QELVector2::SmoothStep(a, b, QELFix64(0.3), r); });
    // Passing a and b twice makes the result alias two arguments at once: the first and fourth
    // when it is a, the second and third when it is b.
    CheckAliasing<QELVector2>("V2 Hermite", a2, b2,
                              [](auto& a, auto& b) { return QELVector2::Hermite(a, b, b, a, QELFix64(0.3)); },
                              [](auto& a, auto& b, auto& r) { QELVector2::Hermite(a, b, b, a, QELFix64(0.3), r); });
    CheckAliasing<QELVector2>("V2 CatmullRom", a2, b2,
                              [](auto& a, auto& b) { return QELVector2::CatmullRom(a, b, a, b, QELFix64(0.3)); },
                              [](auto& a, auto& b, auto& r) { QELVector2::CatmullRom(a, b, a, b, QELFix64(0.3), r); });
    CheckAliasing<QELVector2>("V2 Barycentric", a2, b2,
                              [](auto& a, auto& b) { return QELVector2::Barycentric(a, b, a, QELFix64(0.3), QELFix64(0.2)); },
                              [](auto& a, auto& b, auto& r) { QELVector2::Barycentric(a, b, a, QELFix64(0.3), QELFix64(0.2), r); });
    CheckAliasing<QELVector2>("V2 Normalize", a2, b2, [](auto& a, auto&) { return QELVector2::Normalize(a); },
                              [](auto& a, auto&, auto& r) { QELVector2::Normalize(a, r); });

    const QELVector3 a3(QELFix64(1.5), QELFix64(-2.25), QELFix64(4)), b3(QELFix64(-3), QELFix64(0.75), QELFix64(2));
    CheckAliasing<QELVector3>("V3 Add", a3, b3, [](auto& a, auto& b) { return QELVector3::Add(a, b); },
                              [](auto& a, auto& b, auto& r) { QELVector3::Add(a, b, r); });
    CheckAliasing<QELVector3>("V3 Subtract", a3, b3, [](auto& a, auto& b) { return QELVector3::Subtract(a, b); },
                              [](auto& a, auto& b, auto& r) { QELVector3::Subtract(a, b, r); });
    // Cross needs the other two components of both inputs for each component it makes, so storing
    // early is fatal. The right result is (-7.5, -15, -5.625); with x already overwritten by -7.5,
    // y would become 4 * -3 - (-7.5 * 2) = 3.
    CheckAliasing<QELVector3>("V3 Cross", a3, b3, [](auto& a, auto& b) { return QELVector3::Cross(a, b); },
                              [](auto& a, auto& b, auto& r) { QELVector3::Cross(a, b, r); });
    CheckAliasing<QELVector3>("V3 Min", a3, b3, [](auto& a, auto& b) { return QELVector3::Min(a, b); },
                              [](auto& a, auto& b, auto& r) { QELVector3::Min(a, b, r); });
    CheckAliasing<QELVector3>("V3 Max", a3, b3, [](auto& a, auto& b) { return QELVector3::Max(a, b); },
                              [](auto& a, auto& b, auto& r) { QELVector3::Max(a, b, r); });
    CheckAliasing<QELVector3>("V3 Negate", a3, b3, [](auto& a, auto&) { return QELVector3::Negate(a); },
                              [](auto& a, auto&, auto& r) { QELVector3::Negate(a, r); });
    CheckAliasing<QELVector3>("V3 Normalize", a3, b3, [](auto& a, auto&) { return QELVector3::Normalize(a); },
                              [](auto& a, auto&, auto& r) { QELVector3::Normalize(a, r); });
    // The factor b.x is -3 and lives inside the result in the third run. The expected y is -2.25 *
    // -3 = 6.75; reading the factor again after x was stored as -4.5 would give 10.125.
    CheckAliasing<QELVector3>("V3 Multiply", a3, b3, [](auto& a, auto& b) { return QELVector3::Multiply(a, b.x); },
                              [](auto& a, auto& b, auto& r) { QELVector3::Multiply(a, b.x, r); });
    CheckAliasing<QELVector3>("V3 Divide", a3, b3, [](auto& a, auto& b) { return QELVector3::Divide(a, b.y); },
                              [](auto& a, auto& b, auto& r) { QELVector3::Divide(a, b.y, r); });
    // Neither symmetric nor a rotation, so its transpose is neither itself nor its inverse, and a
    // transform that swaps rows and columns gives a different vector.
    const QELMatrix m3(QELFix64(1), QELFix64(2), QELFix64(3), QELFix64(-1), QELFix64(0.5), QELFix64(2),
                       QELFix64(0.25), QELFix64(-2), QELFix64(1));
    CheckAliasing<QELVector3>("V3 Transform", a3, b3, [&](auto& a, auto&) { return QELVector3::Transform(a, m3); },
                              [&](auto& a, auto&, auto& r) { QELVector3::Transform(a, m3, r); });
    QELVector3 transposed;
    QELVector3::TransposedTransform(a3, QELMatrix::Transpose(m3), transposed);
    EXPECT_EQ(transposed, QELVector3::Transform(a3, m3));
    QELVector3 selfTransposed = a3;
    QELVector3::TransposedTransform(selfTransposed, QELMatrix::Transpose(m3), selfTransposed);
    EXPECT_EQ(selfTransposed, transposed);

    const QELVector4 a4(QELFix64(1.5), QELFix64(-2.25), QELFix64(4), QELFix64(1)),
        b4(QELFix64(-3), QELFix64(0.75), QELFix64(2), QELFix64(-0.5));
    CheckAliasing<QELVector4>("V4 Add", a4, b4, [](auto& a, auto& b) { return QELVector4::Add(a, b); },
                              [](auto& a, auto& b, auto& r) { QELVector4::Add(a, b, r); });
    CheckAliasing<QELVector4>("V4 Min", a4, b4, [](auto& a, auto& b) { return QELVector4::Min(a, b); },
                              [](auto& a, auto& b, auto& r) { QELVector4::Min(a, b, r); });
    CheckAliasing<QELVector4>("V4 Normalize", a4, b4, [](auto& a, auto&) { return QELVector4::Normalize(a); },
                              [](auto& a, auto&, auto& r) { QELVector4::Normalize(a, r); });

    const QELQuaternion qa = QELQuaternion::Euler(QELFix64(10), QELFix64(20), QELFix64(30));
    const QELQuaternion qb = QELQuaternion::Euler(QELFix64(-40), QELFix64(5), QELFix64(60));
    CheckAliasing<QELQuaternion>("Q Multiply", qa, qb, [](auto& a, auto& b) { return QELQuaternion::Multiply(a, b); },
                                 [](auto& a, auto& b, auto& r) { QELQuaternion::Multiply(a, b, r); });
    CheckAliasing<QELQuaternion>("Q Add", qa, qb, [](auto& a, auto& b) { return QELQuaternion::Add(a, b); },
                                 [](auto& a, auto& b, auto& r) { QELQuaternion::Add(a, b, r); });
    CheckAliasing<QELQuaternion>("Q Subtract", qa, qb, [](auto& a, auto& b) { return QELQuaternion::Subtract(a, b); },
                                 [](auto& a, auto& b, auto& r) { QELQuaternion::Subtract(a, b, r); });
    CheckAliasing<QELQuaternion>("Q Scale", qa, qb, [](auto& a, auto& b) { return QELQuaternion::Multiply(a, b.w); },
                                 [](auto& a, auto& b, auto& r) { QELQuaternion::Multiply(a, b.w, r); });
    const QELMatrix ma = QELMatrix::CreateFromQuaternion(qa), mb = QELMatrix::CreateFromQuaternion(qb);
    CheckAliasing<QELMatrix>("M Multiply", ma, mb, [](auto& a, auto& b) { return QELMatrix::Multiply(a, b); },
                             [](auto& a, auto& b, auto& r) { QELMatrix::Multiply(a, b, r); });
    CheckAliasing<QELMatrix>("M Add", ma, mb, [](auto& a, auto& b) { return QELMatrix::Add(a, b); },
                             [](auto& a, auto& b, auto& r) { QELMatrix::Add(a, b, r); });
    CheckAliasing<QELMatrix>("M Inverse", ma, mb, [](auto& a, auto&) { return QELMatrix::Inverse(a); },
                             [](auto& a, auto&, auto& r) { QELMatrix::Inverse(a, r); });
    // The by-value lambda wraps the by-reference form with a local r that shares nothing with a,
    // so this compares the aliased call with the separate one. Absolute below is done the same
    // way.
    CheckAliasing<QELMatrix>("M Invert", ma, mb,
                             [](auto& a, auto&) { QELMatrix r; QELMatrix::Invert(a, r); return r; },
                             [](auto& a, auto&, auto& r) { QELMatrix::Invert(a, r); });
    CheckAliasing<QELMatrix>("M Absolute", ma, mb,
                             [](auto& a, auto&) { QELMatrix r; QELMath::Absolute(a, r); return r; },
                             [](auto& a, auto&, auto& r) { QELMath::Absolute(a, r); });
    const QELMatrix4x4 ta = QELMatrix4x4::Rotate(qa), tb = QELMatrix4x4::Rotate(qb);
    CheckAliasing<QELMatrix4x4>("M4 Add", ta, tb, [](auto& a, auto& b) { return QELMatrix4x4::Add(a, b); },
                                [](auto& a, auto& b, auto& r) { QELMatrix4x4::Add(a, b, r); });
    CheckAliasing<QELMatrix4x4>("M4 Inverse", ta, tb, [](auto& a, auto&) { return QELMatrix4x4::Inverse(a); },
                                [](auto& a, auto&, auto& r) { QELMatrix4x4::Inverse(a, r); });
    CheckAliasing<QELMatrix4x4>("M4 Scale", ta, tb, [](auto& a, auto& b) { return QELMatrix4x4::Multiply(a, b.M11); },
                                [](auto& a, auto& b, auto& r) { QELMatrix4x4::Multiply(a, b.M11, r); });

    // The 4-vector transform stores x, y, z, w as it goes: aliased, later rows read the new ones.
    const QELMatrix4x4 m4 = QELMatrix4x4::TRS(QELVector3(1, 2, 3), QELQuaternion::Euler(QELFix64(10), QELFix64(20), QELFix64(30)),
                                              QELVector3(2, 2, 2));
    QELVector4 progressive = a4;
    QELVector4::Transform(progressive, m4, progressive);
    QELVector4 expected = a4;
    // x is computed first and still sees four old components. From here on each row takes in what
    // was just stored: y uses the new x, z the new x and y, w the new x, y and z.
    expected.x = ((a4.x * m4.M11 + a4.y * m4.M12) + a4.z * m4.M13) + a4.w * m4.M14;
    expected.y = ((expected.x * m4.M21 + a4.y * m4.M22) + a4.z * m4.M23) + a4.w * m4.M24;
    expected.z = ((expected.x * m4.M31 + expected.y * m4.M32) + a4.z * m4.M33) + a4.w * m4.M34;
    expected.w = ((expected.x * m4.M41 + expected.y * m4.M42) + expected.z * m4.M43) + a4.w * m4.M44;
    EXPECT_EQ(progressive, expected);
    QELVector4 separate;
    // With a result of its own the call agrees with the by-value form. The inequality after it
    // shows that aliasing really changes the outcome for this matrix, so a caller who wants the
    // true transform must pass a separate vector.
    QELVector4::Transform(a4, m4, separate);
    EXPECT_EQ(separate, QELVector4::Transform(a4, m4));
    EXPECT_NE(separate, progressive);
}

// Records where the vector types, or the static and instance forms of one type, differ on the same
// input. Making them uniform would change these expected values, so a call cannot simply be moved
// from one form to another.
TEST(QELVectorTests, ZeroVectorsDivisionAndLerpAcrossTypes)
{
    // Normalizing zero.
    EXPECT_EQ(QELVector2::zero.normalized(), QELVector2::zero);
    EXPECT_EQ(QELVector4::zero.normalized(), QELVector4::zero);
    EXPECT_EQ(QELVector3::Normalize(QELVector3::zero), QELVector3::zero);
    // One raw step squared is 2^-64, far below the smallest step of 2^-32, so the squared length
    // comes out as zero although the vector is not zero.
    const QELVector3 tiny(R(1), QELFix64::Zero, QELFix64::Zero); // its square vanishes
    QELVector3 inPlace = tiny;
    inPlace.Normalize();
    EXPECT_EQ(inPlace, tiny);                          // instance form leaves it
    EXPECT_EQ(tiny.normalized(), tiny);
    EXPECT_EQ(QELVector3::Normalize(tiny), QELVector3::zero); // static forms give zero

    // Division by Zero.
    EXPECT_EQ(QELVector3(1, 2, 3) / QELFix64::Zero, QELVector3(1, 2, 3));
    // Same operands as the operator above, other result: for QELVector3 the / operator hands back
    // the vector untouched, while Divide gives zero. The / operator of QELVector4 below goes with
    // Divide.
    EXPECT_EQ(QELVector3::Divide(QELVector3(1, 2, 3), QELFix64::Zero), QELVector3::zero);
    EXPECT_EQ(QELVector4(1, 2, 3, 4) / QELFix64::Zero, QELVector4::zero);
    EXPECT_EQ(QELVector2::Divide(QELVector2(QELFix64(1), QELFix64(2)), QELFix64::Zero), QELVector2::zero);
    EXPECT_EQ(QELVector3(2, 4, 6) / QELFix64(2), QELVector3(1, 2, 3));

    // Lerp clamping: 2 and 3 clamp t, 4 does not; the 2D "unclamped" form clamps too.
    const QELVector2 a2(QELFix64(1), QELFix64(2)), b2(QELFix64(5), QELFix64(-2));
    // t = 2 is cut to 1 and yields b2. Without the cut the result would be (1 + 4 * 2, 2 - 4 * 2)
    // = (9, -6).
    EXPECT_EQ(QELVector2::Lerp(a2, b2, QELFix64(2)), b2);
    EXPECT_EQ(QELVector2::LerpUnclamped(a2, b2, QELFix64(2)), b2);
    EXPECT_EQ(QELVector2::Lerp(a2, b2, QELFix64(-1)), a2);
    const QELVector3 a3(1, 2, 3), b3(5, -2, 0);
    EXPECT_EQ(QELVector3::Lerp(a3, b3, QELFix64(2)), b3);
    const QELVector4 a4(1, 2, 3, 4), b4(5, -2, 0, 1);
    // Each component is a + (b - a) * 2: x is 1 + 4 * 2 = 9 and w is 4 - 3 * 2 = -2.
    EXPECT_EQ(QELVector4::Lerp(a4, b4, QELFix64(2)), QELVector4(9, -6, -3, -2)); // 2b − a

    EXPECT_EQ(QELVector4::Abs(QELVector4(-1, -2, -3, -4)), QELVector4(1, 2, 3, 4));
    // The input has length 5 and the limit is 10; the expected result is the unit vector times 10,
    // close to (6, 8). 0.6 is 2576980377.6 raw steps, cut to 2576980377, and ten times that is
    // 25769803770, six steps short of 6. In the same way 0.8 is cut to 3435973836 and y ends eight
    // steps short of 8.
    const QELVector2 clamped = QELVector2::ClampMagnitude(QELVector2(QELFix64(3), QELFix64(4)), QELFix64(10));
    EXPECT_EQ(clamped.x.RawValue(), 25769803770);
    EXPECT_EQ(clamped.y.RawValue(), 34359738360);
}

TEST(QELVectorTests, ProductsIndexerHashesAndText)
{
    // Mixed arguments take the number form: 0.5 is not truncated by the whole-number constructor.
    EXPECT_EQ(QELVector3(0.5, 1, 2).x, QELFix64::Half);
    EXPECT_EQ(QELVector4(1, 2.5, 3, 4).y, QELFix64(2.5));
    EXPECT_EQ(QELVector3(1, 2, 3).z.RawValue(), 3LL << 32);
    // Fixes the handedness, since swapping the factors would flip the sign. % is the same product
    // as an operator, while * between two vectors is the dot product, 4 + 10 + 18 = 32.
    EXPECT_EQ(QELVector3::Cross(QELVector3::right, QELVector3::up), QELVector3::forward);
    EXPECT_EQ(QELVector3::Cross(QELVector3::up, QELVector3::forward), QELVector3::right);
    EXPECT_EQ(QELVector3::right % QELVector3::up, QELVector3::forward);
    EXPECT_EQ(QELVector3(1, 2, 3) * QELVector3(4, 5, 6), QELFix64(32));

    QELVector3 v(1, 2, 3);
    v[2] = QELFix64(9);
    EXPECT_EQ(v[0], QELFix64(1));
    EXPECT_EQ(v.z, QELFix64(9));
    // Written out as try and catch because EXPECT_THROW checks the type alone, and the text held
    // as the parameter name matters here too.
    try
    {
        (void)v[3];
        ADD_FAILURE() << "no exception";
    }
    catch (const Corvel::ArgumentOutOfRangeException& e)
    {
        EXPECT_EQ(e.ParamName(), "Invalid index!");
    }
    EXPECT_THROW((void)v[-1], Corvel::ArgumentOutOfRangeException);

    EXPECT_EQ(QELVector2(QELFix64(1), QELFix64(2)).GetHashCode(), 0);
    // The raw value has 1 in its high half and 2 in its low half, and 3 holds the bits of both, so
    // whole and fractional part both count.
    EXPECT_EQ(QELVector3(R(0x100000002LL), QELFix64::Zero, QELFix64::Zero).GetHashCode(), 3);
    EXPECT_EQ(QELVector3(1, 2, 3).ToString(), "(1.000, 2.000, 3.000)");
    EXPECT_EQ(QELVector3(QELFix64(-0.0625), QELFix64(2.5), QELFix64(-3)).ToString(), "(-0.063, 2.500, -3.000)");
    EXPECT_EQ(QELVector2(QELFix64(0.25), QELFix64(-1.25)).ToString(), "(0.3, -1.3)"); // halves away from zero
    EXPECT_EQ(QELVector4(1, 2, 3, 4).ToString(), "(1.0, 2.0, 3.0, 4.0)");
    EXPECT_EQ(QELVector2(QELFix64(1), QELFix64(2)).ToQELVector(), QELVector3(1, 2, 0));
    // Going up to four components sets w to 1, and going back drops w without dividing by it: (1,
    // 2, 3, 4) gives (1, 2, 3), not (0.25, 0.5, 0.75).
    EXPECT_EQ(QELVector3(1, 2, 3).ToQELVector4(), QELVector4(1, 2, 3, 1));
    EXPECT_EQ(QELVector4(1, 2, 3, 4).ToQELVector3(), QELVector3(1, 2, 3));

    // Distance checks exit early on the squared components.
    const QELVector3 p(0, 0, 0), q(3, 4, 0);
    // p and q are 5 apart, so the squares compared are 25 against 36 and then 25. The comparison
    // is strict: a distance equal to the range is neither less nor more.
    EXPECT_TRUE(QELVector3::CheckDistanceLessThanRange(p, q, QELFix64(6)));
    EXPECT_FALSE(QELVector3::CheckDistanceLessThanRange(p, q, QELFix64(5)));
    EXPECT_TRUE(QELVector3::CheckDistanceMoreThanRange(p, q, QELFix64(4)));
    EXPECT_FALSE(QELVector3::CheckDistanceMoreThanRange(p, q, QELFix64(5)));
    EXPECT_TRUE(QELVector3::CheckDistance(p, q, QELFix64(6), QELFix64(4)));
    EXPECT_FALSE(QELVector3::CheckDistance(p, q, QELFix64(6), QELFix64(5)));

    EXPECT_EQ(QELVector3(2, 0, 4).Invert(), QELVector3(QELFix64(0.5), QELFix64::Zero, QELFix64(0.25)));
    // The direction need not have unit length: the dot product 8 divided by the squared length 4
    // scales (0, 2, 0) by 2.
    EXPECT_EQ(QELVector3::Project(QELVector3(3, 4, 5), QELVector3(0, 2, 0)), QELVector3(0, 4, 0));
    // 1000 raw steps squared is 10^6 / 2^32 of a step, about 0.0002, so the squared length of the
    // direction vanishes and the projection is zero.
    EXPECT_EQ(QELVector3::Project(QELVector3(3, 4, 5), QELVector3(R(1000), 0, 0)), QELVector3::zero);
    EXPECT_EQ(QELVector3::ProjectOnPlane(QELVector3(3, 4, 5), QELVector3(0, 2, 0)), QELVector3(3, 0, 5));
    // RotateTowards: a step below Epsilon returns the target unchanged.
    const QELVector3 target(0, 5, 0);
    EXPECT_EQ(QELVector3::RotateTowards(QELVector3(1, 0, 0), target, QELFix64(0.0005)), target);
    // The result keeps the length of the starting vector, 1, and not that of the target, 5. The
    // tiny step above returns the target with its own length.
    EXPECT_NEAR(QELVector3::RotateTowards(QELVector3(1, 0, 0), target, QELFix64(45)).magnitude().AsDouble(), 1.0, 1e-4);
    // The sign comes from comparing the axis with right x up, which is forward. An axis at a right
    // angle to forward gives 0, though the vectors are 90 apart; back points against forward and
    // makes the angle negative.
    EXPECT_EQ(QELVector3::SignedAngle(QELVector3::right, QELVector3::up, QELVector3::right), QELFix64::Zero);
    EXPECT_LT(QELVector3::SignedAngle(QELVector3::right, QELVector3::up, QELVector3::back), QELFix64::Zero);

    QELVector3 s1(1, 2, 3), s2(4, 5, 6);
    QELVector3::Swap(s1, s2);
    EXPECT_EQ(s1, QELVector3(4, 5, 6));
    EXPECT_EQ(s2, QELVector3(1, 2, 3));
}

TEST(QELVectorTests, AngleOfAVectorWithItselfIsZero)
{
    // The normalized dot product often rounds above One; Angle clamps it instead of throwing.
    QELRandom random(12345);
    // Counts how often the case occurs, since a sample without it would pass and prove nothing
    // about the clamp.
    int roundedAboveOne = 0;
    for (int i = 0; i < 2000; ++i)
    {
        // Random directions with a fraction: raw steps of 2^-16 over [-100, 100).
        auto component = [&] { return QELFix64::FromRaw((static_cast<int64_t>(random.Next()) << 16) % (100LL << 32)); };
        const QELVector2 v2(component(), component());
        const QELVector3 v3(v2.x, v2.y, component());
        // Components are multiples of 2^16 raw steps, and (2^16)^2 / 2^32 is one whole step, so a
        // nonzero v2 does not lose its squared length to rounding. The skip covers v3 too, which
        // shares x and y.
        if (v2.LengthSquared() == QELFix64::Zero)
            continue; // the zero vector has no direction (its Angle is 90)
        const QELVector2 n2 = v2.normalized();
        roundedAboveOne += QELVector2::Dot(n2, n2) > QELFix64::One;
        QELFix64 a2, a3;
        ASSERT_NO_THROW(a2 = QELVector2::Angle(v2, v2)) << v2.ToString();
        ASSERT_NO_THROW(a3 = QELVector3::Angle(v3, v3)) << v3.ToString();
        // Dot products that round below One leave a small angle, so the bound is not zero. The
        // inverse cosine is steep there: one step of 2^-32 short of One already gives about 0.0012
        // degrees.
        EXPECT_LT(a2, QELFix64(0.5));
        EXPECT_LT(a3, QELFix64(0.5));
    }
    EXPECT_GT(roundedAboveOne, 100); // the case the clamp is for
    EXPECT_NEAR(QELVector2::Angle(QELVector2::right, QELVector2::up).AsDouble(), 90.0, 0.01);
    EXPECT_NEAR(QELVector3::Angle(QELVector3::right, QELVector3::left).AsDouble(), 180.0, 0.01);
}

TEST(QELVectorTests, EngineConversions)
{
    const Corvel::Vector3 f(0.1f, -2.5f, 1e20f);
    const QELVector3 v = QELMath::ToQELVector3(f);
    // 0.1f is 13421773 / 2^27, so times 2^32 it is exactly 13421773 * 32 = 429496736. The decimal
    // 0.1 would come to 429496729.6 instead.
    EXPECT_EQ(v.x.RawValue(), 429496736);
    EXPECT_EQ(v.y, QELFix64(-2.5));
    // 1e20f is far beyond the largest value, about 2.1 * 10^9, and is held at MAX instead of
    // wrapping.
    EXPECT_EQ(v.z.RawValue(), QELFix64::MAX);
    // 0.1f survives the way there and back because its raw value has 24 significant bits, which a
    // float holds without loss.
    const Corvel::Vector3 back = QELMath::ToVector3(QELVector3(QELFix64(0.5), QELFix64(-3), QELFix64(0.1f)));
    EXPECT_EQ(back, Corvel::Vector3(0.5f, -3.0f, 0.1f));
    const QELQuaternion q = QELMath::ToQELQuaternion(Corvel::Quaternion(0.5f, 0.5f, -0.5f, 0.5f));
    EXPECT_EQ(q, QELQuaternion(QELFix64::Half, QELFix64::Half, -QELFix64::Half, QELFix64::Half));
    EXPECT_EQ(QELMath::ToQuaternion(QELQuaternion::identity), Corvel::Quaternion::Identity());
}
