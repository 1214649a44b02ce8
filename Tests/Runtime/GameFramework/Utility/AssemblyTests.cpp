/*
 * Tests type lookup by name through the Assembly helper, which sits on top of the engine's type
 * registry. One class is registered for the whole program and serves exact, module-qualified and
 * failing lookups. Two others are registered only inside a block, so the second test can compare
 * what the registry knows with what Assembly remembers from earlier calls.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/Utility/UtilityAssembly.h"

#include "Engine/Core/Type.h"

namespace AssemblyTestsNs {
class Helper : public Corvel::Object
{
};
class LateHelper : public Corvel::Object
{
};
class CachedHelper : public Corvel::Object
{
};
} // namespace AssemblyTestsNs

// The lookup key is this registered string, not the C++ name, so the two need not match.
CORVEL_TYPE(AssemblyTestsNs::Helper, "Tests.Lookup.Helper", Corvel::Object)

using QEL::Utility::Assembly;

TEST(AssemblyTests, FindsRegisteredClassesByPlainAndQualifiedName)
{
    const Corvel::Type* helper = Corvel::TypeOf<AssemblyTestsNs::Helper>();
    EXPECT_EQ(Assembly::GetType("Tests.Lookup.Helper"), helper);
    ASSERT_EQ(Assembly::GetAssemblies().size(), 1u);
    EXPECT_EQ(Assembly::GetType("Tests.Lookup.Helper, " + Assembly::GetAssemblies()[0]), helper);
    EXPECT_EQ(Assembly::GetType("Tests.Lookup.Helper, Other.Module"), nullptr);
    EXPECT_EQ(Assembly::GetType("tests.lookup.helper"), nullptr);

    // Starts with two null entries: equality with the returned list holds only if GetTypes clears
    // the vector before filling it.
    std::vector<const Corvel::Type*> results{nullptr, nullptr};
    Assembly::GetTypes(&results);
    EXPECT_EQ(results, Assembly::GetTypes());
    EXPECT_NE(std::find(results.begin(), results.end(), helper), results.end());
    try {
        Assembly::GetTypes(nullptr);
        ADD_FAILURE();
    } catch (const QEL::GameFrameworkException& e) {
        EXPECT_EQ(e.Message(), "Results is invalid.");
    }
    try {
        (void)Assembly::GetType("");
        ADD_FAILURE();
    } catch (const QEL::GameFrameworkException& e) {
        EXPECT_EQ(e.Message(), "Type name is invalid.");
    }
}

TEST(AssemblyTests, HitsAreCachedAndMissesSearchAgain)
{
    // A miss, then the class arrives with a module loaded later: the next call finds it.
    EXPECT_EQ(Assembly::GetType("Tests.Lookup.Late"), nullptr);
    // The repeated miss would expose a cached null, which would then hide the class registered
    // below.
    EXPECT_EQ(Assembly::GetType("Tests.Lookup.Late"), nullptr);
    {
        Corvel::internal::TypeRegistrar<AssemblyTestsNs::LateHelper, Corvel::Object> late(
            "Tests.Lookup.Late", Corvel::TypeKind::Class, nullptr);
        EXPECT_EQ(Assembly::GetType("Tests.Lookup.Late"), Corvel::TypeOf<AssemblyTestsNs::LateHelper>());
    }
    // A hit is answered from the cache, without asking the registry again.
    const Corvel::Type* cached = nullptr;
    {
        Corvel::internal::TypeRegistrar<AssemblyTestsNs::CachedHelper, Corvel::Object> reg(
            "Tests.Lookup.Cached", Corvel::TypeKind::Class, nullptr);
        cached = Assembly::GetType("Tests.Lookup.Cached");
        ASSERT_NE(cached, nullptr);
    }
    // The registrar has left its scope and taken the name out of the registry, so the next hit can
    // only come from the cache.
    EXPECT_EQ(Corvel::Type::Find("Tests.Lookup.Cached"), nullptr);
    EXPECT_EQ(Assembly::GetType("Tests.Lookup.Cached"), cached);
}
