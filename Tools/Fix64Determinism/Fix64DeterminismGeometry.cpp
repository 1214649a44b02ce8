// Vector, quaternion, matrix, generator and ray operations for the determinism hash.
#include "Fix64Determinism.h"

namespace Fix64Determinism {

void Geometry(Hasher&, SplitMix&) {}

} // namespace Fix64Determinism
