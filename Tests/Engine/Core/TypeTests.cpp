/*
 * Registers a small family of classes and interfaces with the reflection system and checks what
 * can be asked of it at run time. The macros at file scope tie each C++ type to a dotted name, its
 * bases and, for some, its fields. The tests then look types up by name, test assignability,
 * create instances and write fields from JSON values. The last test makes its own registrars in
 * inner blocks, so that their lifetime decides what is registered.
 */
#include <gtest/gtest.h>

#include "Engine/Core/Exception.h"
#include "Engine/Core/Type.h"

namespace TypeTestsNs {

struct IShape
{
    virtual ~IShape() = default;
    virtual int Sides() const = 0;
};
struct INamed
{
    virtual ~INamed() = default;
};
// Square names only IPolygon as its interface, so it reaches IShape solely through this base.
struct IPolygon : IShape
{
};

class ShapeBase : public Corvel::Object, public INamed
{
public:
    int Width = 0;
    float Ratio = 0;
    std::uint8_t Small = 0;
};

class Square : public ShapeBase, public IPolygon
{
    // The field list further down takes pointers to the private members from outside the class,
    // and this line is what lets it do so.
    CORVEL_REFLECT(Square)
public:
    int Sides() const override { return 4; }
    int Colour() const { return m_Colour; }

private:
    int m_Colour = 0;
    std::string m_Label;
};

class AbstractThing : public Corvel::Object
{
public:
    virtual void F() = 0;
};

// Declaring the int constructor suppresses the default one, which leaves the factory nothing to
// call.
class NoDefault : public Corvel::Object
{
public:
    explicit NoDefault(int) {}
};

} // namespace TypeTestsNs

using namespace TypeTestsNs;

CORVEL_INTERFACE(TypeTestsNs::IShape, "Tests.IShape")
CORVEL_INTERFACE(TypeTestsNs::INamed, "Tests.INamed")
CORVEL_INTERFACE(TypeTestsNs::IPolygon, "Tests.IPolygon", TypeTestsNs::IShape)
CORVEL_TYPE_FIELDS(TypeTestsNs::ShapeBase, "Tests.ShapeBase", Corvel::Object, TypeTestsNs::INamed)
{
    fields.Add("Width", &TypeTestsNs::ShapeBase::Width)
        .Add("Ratio", &TypeTestsNs::ShapeBase::Ratio)
        .Add("Small", &TypeTestsNs::ShapeBase::Small);
}
CORVEL_TYPE_FIELDS(TypeTestsNs::Square, "Tests.Shapes.Square", TypeTestsNs::ShapeBase, TypeTestsNs::IPolygon)
{
    fields.Add("m_Colour", &TypeTestsNs::Square::m_Colour).Add("m_Label", &TypeTestsNs::Square::m_Label);
}
CORVEL_TYPE(TypeTestsNs::AbstractThing, "Tests.AbstractThing", Corvel::Object)
CORVEL_TYPE(TypeTestsNs::NoDefault, "Tests.NoDefault", Corvel::Object)

TEST(TypeTests, NamesAndLookup)
{
    const Corvel::Type* t = Corvel::Type::Find("Tests.Shapes.Square");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t, Corvel::TypeOf<Square>());
    // The full name splits at its last dot: "Tests.Shapes" and "Square".
    EXPECT_EQ(t->Namespace(), "Tests.Shapes");
    EXPECT_EQ(t->Name(), "Square");
    EXPECT_EQ(t->BaseType(), Corvel::TypeOf<ShapeBase>());
    EXPECT_EQ(Corvel::Type::Find("Tests.Missing"), nullptr);
    Square s;
    const Corvel::Object& asObject = s;
    // Asked through a base reference, so the answer must come from the object's dynamic type.
    EXPECT_EQ(asObject.GetType(), t);
    EXPECT_EQ(asObject.ToString(), "Tests.Shapes.Square");
}

TEST(TypeTests, AssignabilityFollowsBasesAndInterfaces)
{
    const Corvel::Type* square = Corvel::TypeOf<Square>();
    EXPECT_TRUE(Corvel::TypeOf<IShape>()->IsAssignableFrom(square));
    EXPECT_TRUE(Corvel::TypeOf<INamed>()->IsAssignableFrom(square));
    EXPECT_TRUE(Corvel::TypeOf<Corvel::Object>()->IsAssignableFrom(square));
    EXPECT_TRUE(square->IsAssignableFrom(square));
    EXPECT_FALSE(square->IsAssignableFrom(Corvel::TypeOf<ShapeBase>()));
    EXPECT_FALSE(square->IsAssignableFrom(nullptr));
    EXPECT_TRUE(Corvel::TypeOf<IPolygon>()->IsInterface());
    auto interfaces = square->GetInterfaces();
    // IPolygon directly, IShape through IPolygon and INamed through ShapeBase.
    EXPECT_EQ(interfaces.size(), 3u);
    EXPECT_TRUE(square->Is<IShape>());
}

TEST(TypeTests, FactoryRespectsAbstractAndConstructors)
{
    auto obj = Corvel::TypeOf<Square>()->CreateInstance();
    ASSERT_NE(dynamic_cast<Square*>(obj.get()), nullptr);
    // Object and IShape are unrelated, so this is a cross cast that works only because the object
    // really is a Square.
    EXPECT_EQ(dynamic_cast<IShape*>(obj.get())->Sides(), 4);
    EXPECT_TRUE(Corvel::TypeOf<AbstractThing>()->IsAbstract());
    EXPECT_FALSE(Corvel::TypeOf<AbstractThing>()->CanCreateInstance());
    EXPECT_FALSE(Corvel::TypeOf<NoDefault>()->CanCreateInstance());
    EXPECT_THROW((void)Corvel::TypeOf<NoDefault>()->CreateInstance(), Corvel::NotSupportedException);
}

TEST(TypeTests, FieldsIncludingPrivateAndInherited)
{
    Square s;
    const Corvel::Type* t = s.GetType();
    t->SetField(s, "m_Colour", 7);
    t->SetField(s, "Width", 3);
    t->SetField(s, "m_Label", "x");
    EXPECT_EQ(s.Colour(), 7);
    EXPECT_EQ(s.Width, 3);
    EXPECT_EQ(t->FindField("m_Label")->Write(s), "x");
    // Caught by hand because the exact message is checked, not just the exception type. FAIL ends
    // the test if nothing is thrown.
    try {
        t->SetField(s, "m_Nope", 1);
        FAIL();
    } catch (const Corvel::ArgumentException& e) {
        EXPECT_STREQ(e.what(), "Class 'Tests.Shapes.Square' has no field 'm_Nope'.");
    }
    // Values a field cannot hold are refused, never wrapped or converted with undefined behaviour.
    const std::pair<const char*, nlohmann::json> refused[] = {
        {"m_Colour", "text"}, {"m_Colour", 1e20},         {"m_Colour", 3000000000LL}, {"m_Colour", 1.5},
        {"Small", 256},       {"Small", -1},              {"Ratio", 1e300},           {"Ratio", "x"},
    };
    for (const auto& [field, value] : refused)
        EXPECT_THROW(t->SetField(s, field, value), Corvel::ArgumentException) << field << " " << value.dump();
    // The accepted counterparts: a whole number may go into a float field, and 255 is the last
    // value a byte holds.
    t->SetField(s, "Ratio", 2);
    t->SetField(s, "Small", 255);
    EXPECT_EQ(s.Ratio, 2.0f);
    EXPECT_EQ(s.Small, 255);
}

TEST(TypeTests, DuplicateNameIsRefusedAndUnregisterRemovesLookup)
{
    struct Other : Corvel::Object
    {
    };
    struct Temp : Corvel::Object
    {
    };
    {
        // The first owner keeps the name: lookup still gives Square, and Other stays unregistered.
        Corvel::internal::TypeRegistrar<Other, Corvel::Object> dup("Tests.Shapes.Square", Corvel::TypeKind::Class,
                                                                   nullptr);
        EXPECT_EQ(Corvel::Type::Find("Tests.Shapes.Square"), Corvel::TypeOf<Square>());
        EXPECT_FALSE(Corvel::TypeOf<Other>()->IsRegistered());
    }
    {
        Corvel::internal::TypeRegistrar<Temp, Corvel::Object> reg("Tests.Temp", Corvel::TypeKind::Class, nullptr);
        EXPECT_EQ(Corvel::Type::Find("Tests.Temp"), Corvel::TypeOf<Temp>());
    }
    // The registrar's destructor has taken the name out. TypeOf still returns a usable Type
    // object, but one that can no longer create instances.
    EXPECT_EQ(Corvel::Type::Find("Tests.Temp"), nullptr);
    EXPECT_FALSE(Corvel::TypeOf<Temp>()->CanCreateInstance());
}
