/*
 * Tests a key made of a runtime type and an optional name, as used in hashed containers. Equality,
 * hash and text form must agree: keys that compare equal hash alike, and the text is the type's
 * registered name, followed by a dot and the name if there is one.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "GameFramework/DataStruct/TypeNamePair.h"
#include "GameFramework/Exception/GameFrameworkException.h"

namespace TypeNamePairTestsNs {
class Machine : public Corvel::Object
{
};
class Pool : public Corvel::Object
{
};
} // namespace TypeNamePairTestsNs

// The registered names, not the C++ ones, are what ToString is expected to return.
CORVEL_TYPE(TypeNamePairTestsNs::Machine, "Tests.Keys.Machine", Corvel::Object)
CORVEL_TYPE(TypeNamePairTestsNs::Pool, "Tests.Keys.Pool", Corvel::Object)

using QEL::TypeNamePair;

TEST(TypeNamePairTests, AbsentAndEmptyNamesAreTheSameKey)
{
    const Corvel::Type* t = Corvel::TypeOf<TypeNamePairTestsNs::Machine>();
    const char* nullName = nullptr;
    // Three ways to give no name: left out, a null pointer and an empty string.
    TypeNamePair keys[] = {TypeNamePair(t), TypeNamePair(t, nullName), TypeNamePair(t, "")};
    for (const TypeNamePair& k : keys) {
        EXPECT_EQ(k, keys[0]);
        EXPECT_EQ(k.GetHashCode(), keys[0].GetHashCode());
        EXPECT_EQ(k.ToString(), "Tests.Keys.Machine");
        EXPECT_EQ(k.Name(), "");
        EXPECT_EQ(k.Type(), t);
    }
}

TEST(TypeNamePairTests, NamesCompareOrdinallyAndClassesByIdentity)
{
    const Corvel::Type* machine = Corvel::TypeOf<TypeNamePairTestsNs::Machine>();
    const Corvel::Type* pool = Corvel::TypeOf<TypeNamePairTestsNs::Pool>();
    TypeNamePair named(machine, "Player");
    EXPECT_EQ(named.ToString(), "Tests.Keys.Machine.Player");
    EXPECT_NE(named, TypeNamePair(machine, "player"));
    EXPECT_NE(named, TypeNamePair(pool, "Player"));
    EXPECT_EQ(named, TypeNamePair(machine, std::string("Player")));

    // The fourth key repeats the first, so the set keeps three.
    std::unordered_set<TypeNamePair> set{named, TypeNamePair(machine, "player"), TypeNamePair(pool, "Player"),
                                         TypeNamePair(machine, "Player")};
    EXPECT_EQ(set.size(), 3u);
}

TEST(TypeNamePairTests, NullClassIsInvalid)
{
    try {
        TypeNamePair bad(nullptr, "x");
        ADD_FAILURE() << "constructed";
    } catch (const QEL::GameFrameworkException& e) {
        EXPECT_EQ(e.Message(), "Type is invalid.");
    }
    // A default-made key can be compared and hashed, but asking for its text throws.
    TypeNamePair empty;
    EXPECT_EQ(empty, TypeNamePair());
    (void)empty.GetHashCode();
    EXPECT_THROW((void)empty.ToString(), QEL::GameFrameworkException);
}
