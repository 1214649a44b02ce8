// Fixed-point geometry against the same formulas in float: Vector3 dot, cross, normalize,
// quaternion × vector, 4×4 × 4×4, ray against box and triangle.
#include "QELBattleEngine/Physic/QELRay.h"
#include "QELBattleEngine/QELFix64/Base/QELMatrix4x4.h"
#include "QELBattleEngine/QELFix64/Base/QELQuaternion.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

using namespace QEL;

namespace {

// Times geometry operations in two number formats: the engine's fixed-point types, and the plain
// float structs and functions below. One seeded data set holds matching values in both formats; it
// is built on first use and only read afterwards. Run passes each index of that set to a lambda
// and counts one item per call, so the two formats compare by items per second. The matrix pair
// has its own loops around a single product, and the box pair prepares its ray data before Run to
// keep that work untimed.
constexpr std::size_t kCount = 1024;

struct F3 { float x, y, z; };
struct F4 { float x, y, z, w; };
struct F44 { float m[16]; };

// The grouping fixes the order of the float sums: products of 1e8, -1e8 and 1 give 1 this way, but
// 0 if the last two were added first.
inline float Dot(F3 a, F3 b) { return (a.x * b.x + a.y * b.y) + a.z * b.z; }
inline F3 Cross(F3 a, F3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline F3 Normalize(F3 v)
{
    const float s = Dot(v, v);
    // A zero vector is returned unchanged, since 1 / sqrt(0) would turn its components into NaN.
    if (s == 0.0f)
        return v;
    const float f = 1.0f / std::sqrt(s);
    return {v.x * f, v.y * f, v.z * f};
}
// Multiplies v by the matrix expanded from q, which must have unit length for the 1 - (...)
// diagonal to hold. With q = (0, 0, 0.7071, 0.7071) and v = (1, 0, 0), zz and wz are about 1,
// giving (0, 1, 0).
inline F3 Rotate(F4 q, F3 v)
{
    const float a = q.x * 2, b = q.y * 2, c = q.z * 2;
    const float xx = q.x * a, yy = q.y * b, zz = q.z * c, xy = q.x * b, xz = q.x * c, yz = q.y * c;
    const float wx = q.w * a, wy = q.w * b, wz = q.w * c;
    return {((1 - (yy + zz)) * v.x + (xy - wz) * v.y) + (xz + wy) * v.z,
            ((xy + wz) * v.x + (1 - (xx + zz)) * v.y) + (yz - wx) * v.z,
            ((xz - wy) * v.x + (yz + wx) * v.y) + (1 - (xx + yy)) * v.z};
}
// Matrices are row-major: row i, column j is m[4 * i + j], so row 1, column 2 is m[6].
inline F44 Mul(const F44& a, const F44& b)
{
    F44 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[4 * i + j] = ((a.m[4 * i] * b.m[j] + a.m[4 * i + 1] * b.m[4 + j]) + a.m[4 * i + 2] * b.m[8 + j]) +
                             a.m[4 * i + 3] * b.m[12 + j];
    return r;
}
// Narrows [tMin, tMax] axis by axis to the part of the ray inside the box. From (-20, 0, 0) along
// +x against a box of ±10, x gives 10 to 30 and y and z pass by position, so it hits.
inline bool RayBox(F3 o, F3 inv, F3 dir, F3 mn, F3 mx)
{
    // Starting tMin at 0 rejects a box wholly behind the origin: its tMax turns negative and drops
    // below tMin.
    float tMin = 0, tMax = 3.4e38f;
    const float os[] = {o.x, o.y, o.z}, is[] = {inv.x, inv.y, inv.z}, ds[] = {dir.x, dir.y, dir.z};
    const float mins[] = {mn.x, mn.y, mn.z}, maxs[] = {mx.x, mx.y, mx.z};
    for (int i = 0; i < 3; ++i)
    {
        // A ray parallel to this pair of faces is decided by position alone; its inverse is
        // infinite, and an origin exactly on a face would give 0 * infinity, a NaN.
        if (ds[i] == 0)
        {
            if (os[i] < mins[i] || os[i] > maxs[i])
                return false;
            continue;
        }
        const float t1 = (mins[i] - os[i]) * is[i], t2 = (maxs[i] - os[i]) * is[i];
        tMin = std::max(tMin, is[i] < 0 ? t2 : t1);
        tMax = std::min(tMax, is[i] < 0 ? t1 : t2);
        if (tMin > tMax)
            return false;
    }
    return tMax >= 0;
}
// Solves o + t*d = v1 + u*e1 + v*e2 and returns t, or -1 for a miss. With o = (10, 10, 0), d = (0,
// 0, 1) and the triangle used below, det is -1600, u and v are 0.25, and it returns 5. The sign of
// det is not tested, so both faces count.
inline float RayTriangle(F3 o, F3 d, F3 v1, F3 v2, F3 v3)
{
    const F3 e1{v2.x - v1.x, v2.y - v1.y, v2.z - v1.z}, e2{v3.x - v1.x, v3.y - v1.y, v3.z - v1.z};
    const F3 s{o.x - v1.x, o.y - v1.y, o.z - v1.z};
    const F3 p = Cross(d, e2), q = Cross(s, e1);
    const float det = Dot(p, e1);
    // Zero means that the ray is parallel to the triangle's plane or that the triangle has no
    // area.
    if (det == 0)
        return -1;
    const float f = 1 / det, t = f * Dot(q, e2), u = f * Dot(p, s), v = f * Dot(q, d);
    return (t >= 0 && u >= 0 && v >= 0 && (1 - u) - v >= 0) ? t : -1;
}

struct Data
{
    std::vector<QELVector3> a, b;
    std::vector<F3> fa, fb;
    std::vector<QELQuaternion> q;
    std::vector<F4> fq;
    Data()
    {
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> dist(-100.0f, 100.0f);
        for (std::size_t i = 0; i < kCount; ++i)
        {
            const F3 x{dist(rng), dist(rng), dist(rng)}, y{dist(rng), dist(rng), dist(rng)};
            fa.push_back(x);
            fb.push_back(y);
            a.emplace_back(QELFix64(x.x), QELFix64(x.y), QELFix64(x.z));
            b.emplace_back(QELFix64(y.x), QELFix64(y.y), QELFix64(y.z));
            // The float quaternion is read back from this fixed-point one, not computed again, so
            // both formats rotate by the same values up to conversion.
            QELQuaternion r = QELQuaternion::Euler(QELFix64(x.x), QELFix64(x.y), QELFix64(x.z));
            q.push_back(r);
            fq.push_back({r.x.AsFloat(), r.y.AsFloat(), r.z.AsFloat(), r.w.AsFloat()});
        }
    }
};

const Data& D()
{
    static const Data d;
    return d;
}

template <typename Fn>
void Run(benchmark::State& state, Fn fn)
{
    for (auto _ : state)
        for (std::size_t i = 0; i < kCount; ++i)
            benchmark::DoNotOptimize(fn(i));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kCount));
}

void BM_Dot_Fix64(benchmark::State& s) { Run(s, [](std::size_t i) { return QELVector3::Dot(D().a[i], D().b[i]); }); }
void BM_Dot_Float(benchmark::State& s) { Run(s, [](std::size_t i) { return Dot(D().fa[i], D().fb[i]); }); }
void BM_Cross_Fix64(benchmark::State& s) { Run(s, [](std::size_t i) { return QELVector3::Cross(D().a[i], D().b[i]); }); }
void BM_Cross_Float(benchmark::State& s) { Run(s, [](std::size_t i) { return Cross(D().fa[i], D().fb[i]); }); }
void BM_Normalize_Fix64(benchmark::State& s) { Run(s, [](std::size_t i) { return QELVector3::Normalize(D().a[i]); }); }
void BM_Normalize_Float(benchmark::State& s) { Run(s, [](std::size_t i) { return Normalize(D().fa[i]); }); }
void BM_QuatRotate_Fix64(benchmark::State& s) { Run(s, [](std::size_t i) { return D().q[i] * D().b[i]; }); }
void BM_QuatRotate_Float(benchmark::State& s) { Run(s, [](std::size_t i) { return Rotate(D().fq[i], D().fb[i]); }); }

void BM_Mat4Mul_Fix64(benchmark::State& s)
{
    const QELMatrix4x4 m = QELMatrix4x4::TRS(D().a[0], D().q[1], QELVector3(2, 3, 4));
    const QELMatrix4x4 n = QELMatrix4x4::TRS(D().a[2], D().q[3], QELVector3(1, 2, 1));
    for (auto _ : s)
        benchmark::DoNotOptimize(m * n);
    s.SetItemsProcessed(s.iterations());
}
void BM_Mat4Mul_Float(benchmark::State& s)
{
    F44 m, n;
    for (int k = 0; k < 16; ++k)
    {
        m.m[k] = static_cast<float>(k) * 0.5f;
        n.m[k] = static_cast<float>(16 - k) * 0.25f;
    }
    for (auto _ : s)
    {
        // Exposing the address of m makes the compiler assume its contents may change, so the
        // product cannot be computed once and reused.
        benchmark::DoNotOptimize(&m);
        benchmark::DoNotOptimize(Mul(m, n));
    }
    s.SetItemsProcessed(s.iterations());
}

void BM_RayBox_Fix64(benchmark::State& s)
{
    const QELAABB box(QELVector3(-10, -10, -10), QELVector3(10, 10, 10));
    std::vector<QELRayAABB> rays;
    for (std::size_t i = 0; i < kCount; ++i)
        rays.emplace_back(D().a[i], QELVector3::Normalize(D().b[i]));
    Run(s, [&](std::size_t i) { return QELRay::RayHitAABB(rays[i], box); });
}
void BM_RayBox_Float(benchmark::State& s)
{
    std::vector<F3> dirs, invs;
    for (std::size_t i = 0; i < kCount; ++i)
    {
        const F3 d = Normalize(D().fb[i]);
        dirs.push_back(d);
        // A zero component becomes infinity here; RayBox tests the direction first and never
        // multiplies by it.
        invs.push_back({1 / d.x, 1 / d.y, 1 / d.z});
    }
    Run(s, [&](std::size_t i) { return RayBox(D().fa[i], invs[i], dirs[i], F3{-10, -10, -10}, F3{10, 10, 10}); });
}
void BM_RayTriangle_Fix64(benchmark::State& s)
{
    QELVector3 hit;
    Run(s, [&](std::size_t i) {
        return QELRay::RayHitTriangle(D().a[i], D().b[i], QELVector3(0, 0, 5), QELVector3(40, 0, 5), QELVector3(0, 40, 5), hit);
    });
}
void BM_RayTriangle_Float(benchmark::State& s)
{
    // The direction is not normalized, so t counts lengths of fb[i], not units of distance.
    Run(s, [](std::size_t i) { return RayTriangle(D().fa[i], D().fb[i], F3{0, 0, 5}, F3{40, 0, 5}, F3{0, 40, 5}); });
}

} // namespace

BENCHMARK(BM_Dot_Fix64);
BENCHMARK(BM_Dot_Float);
BENCHMARK(BM_Cross_Fix64);
BENCHMARK(BM_Cross_Float);
BENCHMARK(BM_Normalize_Fix64);
BENCHMARK(BM_Normalize_Float);
BENCHMARK(BM_QuatRotate_Fix64);
BENCHMARK(BM_QuatRotate_Float);
BENCHMARK(BM_Mat4Mul_Fix64);
BENCHMARK(BM_Mat4Mul_Float);
BENCHMARK(BM_RayBox_Fix64);
BENCHMARK(BM_RayBox_Float);
BENCHMARK(BM_RayTriangle_Fix64);
BENCHMARK(BM_RayTriangle_Float);
