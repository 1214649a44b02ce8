#include <gtest/gtest.h>

#include <dlfcn.h>

#include "Engine/Runtime/Application.h"
#include "Tests/Support/EngineFixture.h"

namespace {

using DisStripCodeTest = CorvelTest::EngineFixture;

} // namespace

TEST_F(DisStripCodeTest, SeparatelyBuiltModuleFindsTheEngineKindsInTheHost)
{
    void* module = ::dlopen(ENGINE_KINDS_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << ::dlerror();
    using Probe = int (*)();
    auto probe = reinterpret_cast<Probe>(::dlsym(module, "EngineKindsModuleProbe"));
    ASSERT_NE(probe, nullptr) << ::dlerror();
    EXPECT_EQ(probe(), 1);
    EXPECT_TRUE(Errors().empty());
    // Not closed: code of the module may still be referenced by the engine's type nodes.
}
