/*
 * Sends registered objects through the JSON facade and the default helper behind it, then checks
 * the text, the rebuilt objects and the errors. The facade checks its arguments and wraps the
 * helper's failures in the framework's exception, while field registration decides which members
 * are written and in what order. The helper is shared static state, so the fixture installs one
 * before each test and removes it afterwards.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Engine/Core/Exception.h"
#include "Engine/Core/Type.h"
#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/Utility/UtilityJson.h"
#include "GameFramework/Version/Version.h"
#include "Utility/DefaultJsonHelper.h"
#include "Utility/DefaultVersionHelper.h"
#include "Tests/Support/Expect.h"

namespace JsonTestsNs {

// Force is the second member but has the value 2, so the JSON text shows that the number is
// written, not the position or the name.
enum class Style
{
    None = 0,
    Force = 2,
};

class RecordBase : public Corvel::Object
{
public:
    // The unusual defaults here and in Record let a test tell a field that was left alone from one
    // set to zero or to empty text.
    int Id = -1;
};

class Record : public RecordBase
{
public:
    std::string Name = "default";
    Style UpdateStyle = Style::None;
    float Scale = 1.5f;
    // Exact comparison of Scale works because the round trip uses 0.5, which binary floating point
    // holds exactly.
    bool operator==(const Record& other) const
    {
        return Id == other.Id && Name == other.Name && UpdateStyle == other.UpdateStyle && Scale == other.Scale;
    }
};

} // namespace JsonTestsNs

using namespace JsonTestsNs;
using QEL::Utility::Json;

CORVEL_TYPE_FIELDS(JsonTestsNs::RecordBase, "Tests.Json.RecordBase", Corvel::Object)
{
    fields.Add("Id", &RecordBase::Id);
}
// Naming RecordBase as the base brings in its registered field, and Id is written ahead of the
// fields added here.
CORVEL_TYPE_FIELDS(JsonTestsNs::Record, "Tests.Json.Record", JsonTestsNs::RecordBase)
{
    fields.Add("Name", &Record::Name).Add("UpdateStyle", &Record::UpdateStyle).Add("Scale", &Record::Scale);
}

namespace {

class JsonTests : public ::testing::Test
{
protected:
    void SetUp() override { Json::SetJsonHelper(std::make_shared<QEL::DefaultJsonHelper>()); }
    void TearDown() override { Json::SetJsonHelper(nullptr); }
};

using QELTest::FrameworkError;

} // namespace

TEST_F(JsonTests, WritesCompactFieldsInOrderAndReadsBack)
{
    Record r;
    r.Id = 7;
    // Covers both treatments of text: the Chinese characters are written as they are, while the
    // quotes are escaped.
    r.Name = "服务器 \"x\"";
    r.UpdateStyle = Style::Force;
    r.Scale = 0.5f;
    const std::string text = Json::ToJson(r);
    EXPECT_EQ(text, R"({"Id":7,"Name":"服务器 \"x\"","UpdateStyle":2,"Scale":0.5})");
    const std::unique_ptr<Record> back = Json::ToObject<Record>(text);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(*back, r);
}

TEST_F(JsonTests, MissingKeysKeepDefaultsAndExtraKeysAreIgnored)
{
    // A null value for Id counts as missing, so the default -1 stays. The unknown key is skipped
    // although it holds a nested array.
    const auto r = Json::ToObject<Record>(R"({"UpdateStyle": 2, "Other": [1, 2], "Id": null})");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->UpdateStyle, Style::Force);
    EXPECT_EQ(r->Id, -1);
    EXPECT_EQ(r->Name, "default");
    // Empty or blank text gives a null object and not an error, so callers have to test the
    // result.
    EXPECT_EQ(Json::ToObject<Record>(""), nullptr);
    EXPECT_EQ(Json::ToObject<Record>(" \n"), nullptr);

    // Types are looked up by their registered name, which differs from the C++ name. The result is
    // a plain Object, hence the casts.
    const std::unique_ptr<Corvel::Object> byType =
        Json::ToObject(Corvel::Type::Find("Tests.Json.Record"), R"({"Id":3})");
    ASSERT_NE(dynamic_cast<Record*>(byType.get()), nullptr);
    EXPECT_EQ(dynamic_cast<Record&>(*byType).Id, 3);
}

TEST_F(JsonTests, HelperFailuresAreWrappedWithTheirCause)
{
    // Three different causes: text that breaks off, an array where an object is needed, and a
    // string for an integer field.
    for (const char* bad : {"{", "[1]", R"({"Id":"seven"})"}) {
        SCOPED_TRACE(bad);
        try {
            (void)Json::ToObject<Record>(bad);
            ADD_FAILURE() << "no exception";
        } catch (const QEL::GameFrameworkException& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.rfind("Can not convert to object with exception '", 0), 0u) << message;
            EXPECT_EQ(message.substr(message.size() - 2), "'.");
            // The original error must stay reachable as the inner exception, since the outer
            // message only quotes it.
            EXPECT_TRUE(e.InnerException());
        }
    }
    Record r;
    // Writing can fail as well, because JSON text has to be valid UTF-8 and this byte cannot occur
    // there.
    r.Name = "\xFF"; // not UTF-8
    EXPECT_EQ(FrameworkError([&] { (void)Json::ToJson(r); }).rfind("Can not convert to JSON with exception '", 0), 0u);
}

TEST_F(JsonTests, FacadeChecks)
{
    EXPECT_EQ(FrameworkError([] { (void)Json::ToObject(nullptr, "{}"); }), "Object type is invalid.");
    Json::SetJsonHelper(nullptr);
    Record r;
    EXPECT_EQ(FrameworkError([&] { (void)Json::ToJson(r); }), "JSON helper is invalid.");
    EXPECT_EQ(FrameworkError([] { (void)Json::ToObject<Record>("{}"); }), "JSON helper is invalid.");
    // The same call reported the type while a helper was installed. Without one it reports the
    // helper, which fixes the order of the two checks.
    EXPECT_EQ(FrameworkError([] { (void)Json::ToObject(nullptr, "{}"); }), "JSON helper is invalid.");
}

TEST(DefaultHelperTests, RegisteredByFullName)
{
    // Both defaults must be registered and constructible by name alone, so that they can be chosen
    // by a text setting.
    for (const char* name : {"QEL.DefaultJsonHelper", "QEL.DefaultVersionHelper"}) {
        const Corvel::Type* type = Corvel::Type::Find(name);
        ASSERT_NE(type, nullptr) << name;
        EXPECT_TRUE(type->CanCreateInstance());
    }
    auto json = Corvel::Type::Find("QEL.DefaultJsonHelper")->CreateInstance();
    // The instance arrives as a plain object, so the cast proves that it implements the interface
    // the facade expects.
    EXPECT_NE(dynamic_cast<Json::IJsonHelper*>(json.get()), nullptr);
    auto version = Corvel::Type::Find("QEL.DefaultVersionHelper")->CreateInstance();
    EXPECT_NE(dynamic_cast<QEL::Version::IVersionHelper*>(version.get()), nullptr);
}
