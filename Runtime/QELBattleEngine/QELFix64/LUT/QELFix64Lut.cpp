// The three lookup tables, generated at build time by Tools/Fix64Lut from correctly rounded
// sine, tangent and arc cosine (MPFR), so no platform maths library is involved.
#include "QELBattleEngine/QELFix64/Base/QELFix64.h"

namespace QEL {

const int64_t QELFix64::AcosLut[QELFix64::LUT_SIZE] = {
#include "QELFix64LutAcos.inc"
};
const int64_t QELFix64::SinLut[QELFix64::LUT_SIZE] = {
#include "QELFix64LutSin.inc"
};
const int64_t QELFix64::TanLut[QELFix64::LUT_SIZE] = {
#include "QELFix64LutTan.inc"
};

} // namespace QEL
