#include "GameFramework/Utility/UtilityBit.h"

// Bit is header-only; this unit checks the header compiles on its own.
static_assert(QEL::Utility::Bit::HasBit(std::int64_t{5}, 2));
