#pragma once
// A fixture for framework tests: a fresh engine (see EngineFixture) and empty framework registries,
// with every pluggable helper removed before and after each test.

#include "Tests/Support/EngineFixture.h"

namespace QELTest {

/// Empties the framework's static state: managers, module components, facade, helpers, memory pool.
void ResetFramework();

class FrameworkFixture : public CorvelTest::EngineFixture
{
protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace QELTest
