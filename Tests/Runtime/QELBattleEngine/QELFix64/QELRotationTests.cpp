// Quaternion, matrices and bounds: rotations against double-precision references, every
// CreateFromMatrix branch, both inverses against exact rationals, the by-reference forms that store
// as they go, and the mended Angle / LookAt / FromToRotation.
#include "QELBattleEngine/QELFix64/Base/QELBounds.h"
#include "QELBattleEngine/QELFix64/Base/QELMatrix.h"
#include "QELBattleEngine/QELFix64/Base/QELMatrix4x4.h"
#include "QELBattleEngine/QELFix64/Base/QELQuaternion.h"
#include "QELBattleEngine/QELFix64/Base/QELVector4.h"
#include "QELBattleEngine/QELFix64/QELMath.h"
#include "QELBattleEngine/QELFix64/QELRandom.h"

#include "GeometryGolden.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace QEL;

namespace {

// Builds a value from its raw 64-bit form, where 1.0 is 2^32; R(1) is therefore the smallest
// positive step.
QELFix64 R(int64_t raw) { return QELFix64::FromRaw(raw); }

// Draws four components between −0.5 and 0.5 and normalizes them. The length is 1 only up to
// fixed-point rounding, and the angle test depends on that small error.
QELQuaternion RandomUnitQuaternion(QELRandom& random)
{
    QELQuaternion q(random.NextQELFix64() - QELFix64::Half, random.NextQELFix64() - QELFix64::Half,
                    random.NextQELFix64() - QELFix64::Half, random.NextQELFix64() - QELFix64::Half);
    q.Normalize();
    return q;
}

// Compares in double precision with an absolute tolerance. EXPECT_NEAR does not stop at a failure,
// so one call can report all three components.
void ExpectNear(const QELVector3& v, double x, double y, double z, double tolerance, const char* what)
{
    EXPECT_NEAR(v.x.AsDouble(), x, tolerance) << what;
    EXPECT_NEAR(v.y.AsDouble(), y, tolerance) << what;
    EXPECT_NEAR(v.z.AsDouble(), z, tolerance) << what;
}

// Same sign convention as the quaternion's Euler angles, in double precision.
void EulerReference(double xDeg, double yDeg, double zDeg, double out[3])
{
    const double d = M_PI / 180.0;
    // Quaternion components use half angles: y feeds cy and sy, x feeds cp and sp, z feeds cr and
    // sr.
    const double cy = std::cos(yDeg * d / 2), sy = std::sin(yDeg * d / 2);
    const double cp = std::cos(xDeg * d / 2), sp = std::sin(xDeg * d / 2);
    const double cr = std::cos(zDeg * d / 2), sr = std::sin(zDeg * d / 2);
    const double x = cy * sp * cr + sy * cp * sr, y = sy * cp * cr - cy * sp * sr;
    const double z = cy * cp * sr - sy * sp * cr, w = cy * cp * cr + sy * sp * sr;
    // p and q are rotation matrix entries written out from the quaternion, as are s, t and u
    // below; the angles are read back from these.
    const double p = -2 * (y * y + z * z) + 1, q = 2 * (x * y - w * z);
    // Rounding can push the sine just past 1 in magnitude, where asin would return NaN.
    const double s = std::clamp(-2 * (x * z + w * y), -1.0, 1.0);
    const double t = 2 * (y * z - w * x), u = -2 * (x * x + y * y) + 1;
    out[0] = -std::atan2(t, u) / d;
    out[1] = -std::asin(s) / d;
    // The minus signs undo the sign of the matrix entries. For (0, 0, 179), q is −sin 179° and p
    // is cos 179°, so atan2 gives −179 and the result is 179.
    out[2] = -std::atan2(q, p) / d;
}

} // namespace

TEST(QELRotationTests, QuaternionBasics)
{
    const QELVector3 v(QELFix64(1.5), QELFix64(-2), QELFix64(7));
    EXPECT_EQ(QELQuaternion::identity * v, v);
    EXPECT_EQ(v * QELQuaternion::identity, v);
    const QELQuaternion q = QELQuaternion::Euler(QELFix64(10), QELFix64(20), QELFix64(30));
    EXPECT_EQ(q * QELQuaternion::identity, q);
    EXPECT_EQ(QELQuaternion::identity.eulerAngles(), QELVector3::zero);
    // A default-constructed quaternion must come back unchanged from Inverse, and from Normalize
    // below.
    EXPECT_EQ(QELQuaternion::Inverse(QELQuaternion()), QELQuaternion());
    QELQuaternion zero;
    zero.Normalize();
    EXPECT_EQ(zero, QELQuaternion());

    // 90 degrees about y turns forward into right (left-handed, y up).
    const QELQuaternion yaw = QELQuaternion::AngleAxis(QELFix64(90), QELVector3::up);
    ExpectNear(yaw * QELVector3::forward, 1, 0, 0, 1e-4, "AngleAxis");
    ExpectNear(QELQuaternion::Euler(QELFix64(0), QELFix64(90), QELFix64(0)) * QELVector3::forward, 1, 0, 0, 1e-4, "Euler");

    // Product by reference reads all inputs first.
    QELQuaternion a = q, b = yaw;
    // Here the result overwrites the left operand, and in the next pair the right one, so aliasing
    // is covered in both positions.
    QELQuaternion::Multiply(a, b, a);
    EXPECT_EQ(a, q * yaw);
    QELQuaternion::Multiply(q, b, b);
    EXPECT_EQ(b, q * yaw);

    // Slerp clamps t and takes the short way; RotateTowards with a full turn returns the target.
    EXPECT_EQ(QELQuaternion::Slerp(q, yaw, QELFix64(-1)), QELQuaternion::Slerp(q, yaw, QELFix64::Zero));
    // Negating all four components gives the same rotation. Its dot product with q is negative, so
    // RotateTowards has to flip the sign, and the expected result is the target times −1.
    const QELQuaternion negated(-yaw.x, -yaw.y, -yaw.z, -yaw.w);
    EXPECT_EQ(QELQuaternion::RotateTowards(q, negated, QELFix64(360)), QELQuaternion::Multiply(negated, QELFix64(-1)));
    EXPECT_EQ(QELQuaternion::RotateTowards(q, yaw, QELFix64(360)), yaw);
    // Nearly equal rotations blend linearly without normalizing.
    EXPECT_EQ(QELQuaternion::Slerp(q, q, QELFix64::Half), QELQuaternion::Multiply(QELQuaternion::Multiply(q, QELFix64::Half) + QELQuaternion::Multiply(q, QELFix64::Half), QELFix64::One));
    EXPECT_EQ(q.ToString(), QELQuaternion(q.x, q.y, q.z, q.w).ToString());
    EXPECT_EQ(QELQuaternion::identity.ToString(), "(0.0, 0.0, 0.0, 1.0)");
}

TEST(QELRotationTests, AngleOfARotationWithItselfIsZero)
{
    QELRandom random(31);
    int aboveOne = 0;
    for (int i = 0; i < 1000; ++i)
    {
        const QELQuaternion q = RandomUnitQuaternion(random);
        // Counts how often rounding lifts w above 1, where an arc cosine has no value. The check
        // after the loop proves that the sample really reaches this case; without it the loop
        // could pass with nothing to clamp.
        aboveOne += (q * QELQuaternion::Inverse(q)).w > QELFix64::One;
        QELFix64 angle;
        ASSERT_NO_THROW(angle = QELQuaternion::Angle(q, q)) << q.ToString();
        // The bound is loose because the arc cosine is very steep near 1: a half angle of 0.25
        // degrees already corresponds to a cosine only about 0.0000095 below 1.
        EXPECT_LT(angle, QELFix64(0.5));
    }
    EXPECT_GT(aboveOne, 100); // the case the clamp is for
    const QELQuaternion a = QELQuaternion::Euler(QELFix64(0), QELFix64(30), QELFix64(0));
    const QELQuaternion b = QELQuaternion::Euler(QELFix64(0), QELFix64(100), QELFix64(0));
    // Both turns are about y, so the angle is simply 100 − 30.
    EXPECT_NEAR(QELQuaternion::Angle(a, b).AsDouble(), 70.0, 0.05);
    const QELQuaternion c = QELQuaternion::Euler(QELFix64(0), QELFix64(-120), QELFix64(0));
    EXPECT_NEAR(QELQuaternion::Angle(b, c).AsDouble(), 140.0, 0.05); // 220 reported as 360 − 220
}

TEST(QELRotationTests, EulerAnglesRoundTrip)
{
    const double angles[][3] = {{10, 20, 30}, {-45, 60, 5}, {80, -170, 90}, {0, 0, 179}, {-89, 1, -1}, {33, 33, 33}};
    for (const auto& e : angles)
    {
        const QELQuaternion q = QELQuaternion::Euler(QELFix64(e[0]), QELFix64(e[1]), QELFix64(e[2]));
        double want[3];
        // The angles read back need not be the ones put in. The y angle comes from an arc sine and
        // stays within ±90, so an input of −170 returns as a different triple. The comparison is
        // therefore with the reference and not with e.
        EulerReference(e[0], e[1], e[2], want);
        // The approximate Atan2 is good to about 0.005 rad (0.3 degrees).
        ExpectNear(q.eulerAngles(), want[0], want[1], want[2], 0.33, "eulerAngles");
        // The same rotation taken through a matrix must yield the same z angle, with slightly more
        // tolerance for the extra conversion.
        const QELMatrix m = QELMatrix::CreateFromQuaternion(q);
        EXPECT_NEAR(m.eulerAngles().z.AsDouble(), want[2], 0.35);
    }
}

// Each case is built to reach one branch of CreateFromMatrix, and the test checks the diagonal of
// the matrix first. If a changed case moved to another branch, that check would fail instead of
// leaving a branch silently untested.
TEST(QELRotationTests, CreateFromMatrixEveryBranch)
{
    // trace > 0; then M11, M22 and M33 largest (half-turns about x, y and z, slightly tilted).
    const QELQuaternion cases[] = {
        QELQuaternion::Euler(QELFix64(10), QELFix64(20), QELFix64(30)),
        QELQuaternion::AngleAxis(QELFix64(175), QELVector3(QELFix64(1), QELFix64(0.1), QELFix64(0.05))),
        QELQuaternion::AngleAxis(QELFix64(175), QELVector3(QELFix64(0.1), QELFix64(1), QELFix64(0.05))),
        QELQuaternion::AngleAxis(QELFix64(175), QELVector3(QELFix64(0.05), QELFix64(0.1), QELFix64(1))),
    };
    const char* names[] = {"trace", "M11", "M22", "M33"};
    for (int i = 0; i < 4; ++i)
    {
        const QELMatrix m = QELMatrix::CreateFromQuaternion(cases[i]);
        // A rotation by an angle has trace 1 + 2·cos(angle). At 175 degrees this is about −0.99,
        // so the last three cases skip the trace branch, while the first has a trace of about 2.6.
        const bool traceBranch = m.Trace() > QELFix64::Zero;
        EXPECT_EQ(traceBranch, i == 0) << names[i];
        // Entry i is the condition that belongs to case i. M11 wins ties through >=, while M22 and
        // M33 must be strictly largest.
        const bool branchOk[] = {true, m.M11 >= m.M22 && m.M11 >= m.M33, m.M22 > m.M11 && m.M22 > m.M33,
                                 m.M33 > m.M11 && m.M33 > m.M22};
        EXPECT_TRUE(branchOk[i]) << names[i];
        QELQuaternion back;
        QELQuaternion::CreateFromMatrix(m, back);
        // The conversion may return either q or −q, which are the same rotation, so the signs are
        // aligned before the components are compared.
        const double sign = QELQuaternion::Dot(back, cases[i]) < QELFix64::Zero ? -1 : 1;
        EXPECT_NEAR(sign * back.x.AsDouble(), cases[i].x.AsDouble(), 1e-4) << names[i];
        EXPECT_NEAR(sign * back.y.AsDouble(), cases[i].y.AsDouble(), 1e-4) << names[i];
        EXPECT_NEAR(sign * back.z.AsDouble(), cases[i].z.AsDouble(), 1e-4) << names[i];
        EXPECT_NEAR(sign * back.w.AsDouble(), cases[i].w.AsDouble(), 1e-4) << names[i];
        // The quaternion rotation and the row-vector matrix agree.
        const QELVector3 v(1, 2, 3);
        const QELVector3 byQ = cases[i] * v, byM = QELVector3::Transform(v, m);
        ExpectNear(byM, byQ.x.AsDouble(), byQ.y.AsDouble(), byQ.z.AsDouble(), 1e-4, names[i]);
    }
}

TEST(QELRotationTests, LookRotationFromToRotationAndLookAt)
{
    // LookAt(current, target) looks along the normalized displacement: a unit quaternion.
    const QELQuaternion look = QELMath::LookAt(QELVector3(1, 1, 1), QELVector3(4, 1, 5));
    // The dot product of a quaternion with itself is its squared length.
    EXPECT_NEAR(QELQuaternion::Dot(look, look).AsDouble(), 1.0, 1e-4);
    // The displacement is (3, 0, 4) with length 5, so forward must turn into (0.6, 0, 0.8).
    ExpectNear(look * QELVector3::forward, 0.6, 0, 0.8, 1e-4, "LookAt");
    EXPECT_EQ(QELMath::GetDir(QELVector3(1, 1, 1), QELVector3(4, 1, 5)), QELVector3(3, 0, 4).normalized());

    // FromToRotation: lengths of 216 make |from|²·|to|² leave the 64-bit range.
    const QELVector3 from(216, 0, 0), to(0, 216, 0);
    QELQuaternion q;
    // 216² is 46656, and 46656² is 2176782336, just above the integer limit of 2^31. Whole lengths
    // of 215 still fit: 46225² is 2136750625.
    ASSERT_NO_THROW(q = QELQuaternion::FromToRotation(from, to));
    ExpectNear(q * QELVector3::right, 0, 1, 0, 1e-4, "FromToRotation long");
    EXPECT_NEAR(QELQuaternion::Dot(q, q).AsDouble(), 1.0, 1e-6);
    // Here |from|² is 900000000 and fits by itself, but multiplied by 9 it gives 8100000000, which
    // does not. Unequal lengths thus reach the overflow case too.
    const QELVector3 far(24000, 18000, 0), near(0, 0, -3); // 30000 × 3
    ExpectNear(QELQuaternion::FromToRotation(far, near) * QELVector3(QELFix64(0.8), QELFix64(0.6), QELFix64(0)), 0, 0, -1,
               1e-4, "FromToRotation 30000 × 3");
    // Where the product fits, the result is the plain formula's.
    const QELVector3 f2(3, 0, 0), t2(0, 0, 2);
    // The cross product supplies x, y and z, and the dot product plus the product of the lengths
    // supplies w. For these vectors that is (0, −6, 0) and 0 + √36 = 6, which normalizes to about
    // (0, −0.707, 0, 0.707), a turn of −90 degrees about y.
    QELQuaternion expected(QELVector3::Cross(f2, t2).x, QELVector3::Cross(f2, t2).y, QELVector3::Cross(f2, t2).z,
                           QELVector3::Dot(f2, t2) + QELFix64::Sqrt(f2.sqrMagnitude() * t2.sqrMagnitude()));
    expected.Normalize();
    // The comparison is exact, so whatever is done for long vectors must not change a single bit
    // where the product fits.
    EXPECT_EQ(QELQuaternion::FromToRotation(f2, t2), expected);
    QELQuaternion set;
    set.SetFromToRotation(f2, t2);
    EXPECT_EQ(set, expected);
}

TEST(QELRotationTests, InversesAgainstExactRationals)
{
    for (const auto& c : GeometryGolden::Inverses3)
    {
        // The golden matrices hold raw values in row order, while their inverses are compared as
        // doubles.
        const QELMatrix m(R(c.m[0]), R(c.m[1]), R(c.m[2]), R(c.m[3]), R(c.m[4]), R(c.m[5]), R(c.m[6]), R(c.m[7]), R(c.m[8]));
        QELMatrix inverse, inverted;
        QELMatrix::Inverse(m, inverse);
        QELMatrix::Invert(m, inverted);
        // The pointer tables list the fields in the row order of c.inv; a swapped pair would
        // compare the wrong entries.
        const QELFix64* fields[] = {&inverse.M11, &inverse.M12, &inverse.M13, &inverse.M21, &inverse.M22,
                                    &inverse.M23, &inverse.M31, &inverse.M32, &inverse.M33};
        const QELFix64* fields2[] = {&inverted.M11, &inverted.M12, &inverted.M13, &inverted.M21, &inverted.M22,
                                     &inverted.M23, &inverted.M31, &inverted.M32, &inverted.M33};
        for (int k = 0; k < 9; ++k)
        {
            // The tolerance is 2e-6 for entries up to 0.02 and grows in proportion beyond that: an
            // entry of 3 gives 150 · 2e-6 = 3e-4. Invert is allowed ten times as much.
            const double tol = 2e-6 * std::max(1.0, std::fabs(c.inv[k]) * 50);
            EXPECT_NEAR(fields[k]->AsDouble(), c.inv[k], tol) << "Inverse entry " << k;
            EXPECT_NEAR(fields2[k]->AsDouble(), c.inv[k], tol * 10) << "Invert entry " << k;
        }
        // Aliased result.
        QELMatrix self = m;
        // Source and result are the same object, so Inverse must finish reading before it stores;
        // an early store would corrupt the later entries and break the exact equality.
        QELMatrix::Inverse(self, self);
        EXPECT_EQ(self, inverse);
    }
    for (const auto& c : GeometryGolden::Inverses4)
    {
        QELMatrix4x4 m;
        // Writing through this table fills the matrix in row order, matching the golden data.
        QELFix64* f[] = {&m.M11, &m.M12, &m.M13, &m.M14, &m.M21, &m.M22, &m.M23, &m.M24,
                         &m.M31, &m.M32, &m.M33, &m.M34, &m.M41, &m.M42, &m.M43, &m.M44};
        for (int k = 0; k < 16; ++k)
            *f[k] = R(c.m[k]);
        const QELMatrix4x4 inverse = QELMatrix4x4::Inverse(m);
        const QELFix64* g[] = {&inverse.M11, &inverse.M12, &inverse.M13, &inverse.M14, &inverse.M21, &inverse.M22,
                               &inverse.M23, &inverse.M24, &inverse.M31, &inverse.M32, &inverse.M33, &inverse.M34,
                               &inverse.M41, &inverse.M42, &inverse.M43, &inverse.M44};
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(g[k]->AsDouble(), c.inv[k], 2e-6 * std::max(1.0, std::fabs(c.inv[k]) * 50)) << "entry " << k;
        QELMatrix4x4 self = m;
        QELMatrix4x4::Inverse(self, self);
        EXPECT_EQ(self, inverse);
    }

    // Singular and identity matrices.
    const QELFix64 inf = QELFix64::PositiveInfinity;
    // A singular matrix does not throw: Inverse sets each entry to positive infinity, whereas
    // Invert below yields the zero matrix. Callers that test for singularity have to know which of
    // the two they use.
    EXPECT_EQ(QELMatrix::Inverse(QELMatrix::Zero), QELMatrix(inf, inf, inf, inf, inf, inf, inf, inf, inf));
    // Starting from the identity shows that Invert really writes its result for a singular input;
    // a zero start would hide a missing store.
    QELMatrix inverted = QELMatrix::Identity;
    QELMatrix::Invert(QELMatrix::Zero, inverted);
    EXPECT_EQ(inverted, QELMatrix::Zero);
    EXPECT_EQ(QELMatrix::Inverse(QELMatrix::Identity), QELMatrix::Identity);
    EXPECT_EQ(QELMatrix4x4::Inverse(QELMatrix4x4::Identity), QELMatrix4x4::Identity);
    const QELMatrix4x4 allInf = QELMatrix4x4::Inverse(QELMatrix4x4::Zero);
    EXPECT_EQ(allInf.M11, inf);
    EXPECT_EQ(allInf.M44, inf);
    EXPECT_EQ(allInf.M23, inf);
}

TEST(QELRotationTests, MatrixForms)
{
    const QELMatrix m(QELFix64(1), QELFix64(2), QELFix64(3), QELFix64(4), QELFix64(5), QELFix64(6), QELFix64(7),
                      QELFix64(8), QELFix64(9));
    EXPECT_EQ(QELMatrix::Identity * m, m);
    EXPECT_EQ(QELMatrix::Transpose(QELMatrix::Transpose(m)), m);
    // The by-reference transpose stores in row order: aliased, the upper entries copy the lower ones.
    QELMatrix t = m;
    // M12 receives the old M21, which is 4, and M21 then reads that new M12, so it stays 4. The
    // expected matrix is therefore symmetric and not a true transpose.
    QELMatrix::Transpose(t, t);
    EXPECT_EQ(t, QELMatrix(QELFix64(1), QELFix64(4), QELFix64(7), QELFix64(4), QELFix64(5), QELFix64(8), QELFix64(7),
                           QELFix64(8), QELFix64(9)));
    QELMatrix4x4 m4;
    QELFix64* f[] = {&m4.M11, &m4.M12, &m4.M13, &m4.M14, &m4.M21, &m4.M22, &m4.M23, &m4.M24,
                     &m4.M31, &m4.M32, &m4.M33, &m4.M34, &m4.M41, &m4.M42, &m4.M43, &m4.M44};
    for (int k = 0; k < 16; ++k)
        *f[k] = QELFix64(k + 1);
    QELMatrix4x4 t4 = m4;
    QELMatrix4x4::Transpose(t4, t4);
    EXPECT_EQ(t4.M12, QELFix64(5));
    EXPECT_EQ(t4.M21, QELFix64(5)); // stays: M12 was overwritten before M21 was stored
    EXPECT_EQ(QELMatrix4x4::Transpose(QELMatrix4x4::Transpose(m4)), m4);
    // The 4x4 by-reference product stores as it goes; by value it reads all inputs first.
    QELMatrix4x4 p = m4;
    // p is both left operand and result. M11 becomes 90 before M12 is computed, so M12 is 90·2 +
    // 12 + 30 + 56 = 278 instead of 100. The checks fix this store order, so reading all inputs
    // first would make them fail.
    QELMatrix4x4::Multiply(p, m4, p);
    const QELMatrix4x4 byValue = m4 * m4;
    EXPECT_EQ(p.M11, byValue.M11);
    EXPECT_EQ(p.M12, ((p.M11 * m4.M12 + m4.M12 * m4.M22) + m4.M13 * m4.M32) + m4.M14 * m4.M42);
    EXPECT_NE(p, byValue);
    QELMatrix4x4 separate;
    QELMatrix4x4::Multiply(m4, m4, separate);
    EXPECT_EQ(separate, byValue);

    QELVector3 turned;
    // The equality below is exact, so the sine and cosine of HalfPi must come out as exactly 1 and
    // 0.
    QELVector3::Transform(QELVector3::right, QELMatrix::CreateRotationZ(QELFix64::HalfPi), turned);
    EXPECT_EQ(turned, QELVector3::up);
    const QELMatrix4x4 tr = QELMatrix4x4::Translate(1, 2, 3);
    // Translate puts the offset in the fourth column, while the centered Scale and RotateZ below
    // put theirs in the fourth row. The tests hold both layouts as they are.
    EXPECT_EQ(tr.M14, QELFix64(1));
    EXPECT_EQ(tr.M24, QELFix64(2));
    EXPECT_EQ(tr.M34, QELFix64(3));
    const QELMatrix4x4 sc = QELMatrix4x4::Scale(QELFix64(2), QELFix64(2), QELFix64(2), QELVector3(1, 1, 1));
    // The offset is center · (1 − scale), here 1 · (1 − 2) = −1.
    EXPECT_EQ(sc.M41, QELFix64(-1));
    EXPECT_EQ(sc.M42, QELFix64(-1));
    EXPECT_EQ(sc.M43, QELFix64(-1));
    EXPECT_EQ(QELMatrix4x4::RotateZ(QELFix64(0.7), QELVector3::zero), QELMatrix4x4::RotateZ(QELFix64(0.7)));
    // With center (1, 0, 0), c = 0 and s = 1, the offsets are 1 · 1 + 0 = 1 and 0 − 1 = −1.
    const QELMatrix4x4 rz = QELMatrix4x4::RotateZ(QELFix64::HalfPi, QELVector3(1, 0, 0));
    EXPECT_EQ(rz.M41, QELFix64(1));  // center.x · (1 − c) + center.y · s
    EXPECT_EQ(rz.M42, QELFix64(-1)); // center.y · (1 − c) − center.x · s
    // 4x4 AngleAxis is the transpose of the quaternion rotation matrix (row- against column-vector).
    const QELMatrix4x4 axis = QELMatrix4x4::AngleAxis(QELFix64(0.5), QELVector3::up);
    // The matrix form takes radians and the quaternion form degrees, hence the Rad2Deg factor.
    const QELMatrix4x4 rot = QELMatrix4x4::Rotate(QELQuaternion::AngleAxis(QELFix64(0.5) * QELFix64::Rad2Deg, QELVector3::up));
    EXPECT_NEAR(axis.M13.AsDouble(), rot.M31.AsDouble(), 1e-4);
    EXPECT_NEAR(axis.M31.AsDouble(), rot.M13.AsDouble(), 1e-4);
    // Scaling comes first and takes (1, 1, 1) to (2, 2, 2); adding the translation then gives (3,
    // 4, 5), with w left at 1.
    const QELVector4 moved = QELVector4::Transform(QELVector3(1, 1, 1), QELMatrix4x4::TRS(QELVector3(1, 2, 3), QELQuaternion::identity, QELVector3(2, 2, 2)));
    EXPECT_EQ(moved, QELVector4(3, 4, 5, 1));

    // ToString prints raw values, so 1.0 appears as 2^32.
    EXPECT_EQ(QELMatrix::Identity.ToString(), "4294967296|0|0|0|4294967296|0|0|0|4294967296");
    EXPECT_EQ(QELMatrix4x4::Identity.ToString(),
              "4294967296|0|0|0|0|4294967296|0|0|0|0|4294967296|0|0|0|0|4294967296");
    // Changes one entry at a time by the smallest raw step, so a comparison that skipped a field
    // or allowed a tolerance would fail at that index.
    for (int k = 0; k < 16; ++k)
    {
        QELMatrix4x4 changed = m4;
        QELFix64* g[] = {&changed.M11, &changed.M12, &changed.M13, &changed.M14, &changed.M21, &changed.M22,
                         &changed.M23, &changed.M24, &changed.M31, &changed.M32, &changed.M33, &changed.M34,
                         &changed.M41, &changed.M42, &changed.M43, &changed.M44};
        *g[k] = *g[k] + R(1);
        EXPECT_FALSE(changed == m4) << k;
        EXPECT_TRUE(changed != m4) << k;
        EXPECT_FALSE(changed.Equals(m4)) << k;
    }
    QELMatrix absolute = QELMatrix::Multiply(m, QELFix64(-1));
    // Input and output are the same matrix, so Absolute must also work in place.
    QELMath::Absolute(absolute, absolute);
    EXPECT_EQ(absolute, m);
    EXPECT_EQ(m - m, QELMatrix::Zero);
    EXPECT_EQ(m.Trace(), QELFix64(15));
    // The rows are linearly dependent: 1·(45 − 48) − 2·(36 − 42) + 3·(32 − 35) = −3 + 12 − 9 = 0,
    // exact because the values are whole.
    EXPECT_EQ(m.Determinant(), QELFix64::Zero);
}

TEST(QELRotationTests, BoundsAreClosed)
{
    // The second argument is the full size and not the half extent, so a size of 2 around the
    // origin reaches from −1 to 1.
    const QELBounds b(QELVector3(0, 0, 0), QELVector3(2, 2, 2));
    EXPECT_EQ(b.Max, QELVector3(1, 1, 1));
    EXPECT_EQ(b.Min, QELVector3(-1, -1, -1));
    EXPECT_TRUE(b.Contains(QELVector3(1, 1, 1)));
    EXPECT_TRUE(b.Contains(QELVector3(-1, 0, 1)));
    // One raw step beyond the face is the nearest point outside, so this fails if Contains has any
    // slack.
    EXPECT_FALSE(b.Contains(QELVector3(QELFix64::One + R(1), QELFix64::Zero, QELFix64::Zero)));
    EXPECT_FALSE(b.Contains(QELVector3(0, 0, 2)));
}
