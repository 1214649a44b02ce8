/*
 * Tests how settings are held as a table of texts and saved to a binary file: the exact bytes, the
 * order of the names, the text form of numbers, and what is left after a damaged load or a
 * broken-off save. A file is a four-byte header, a count, and then a name and a value for each
 * entry, where the count and the string lengths use a 7-bit encoding. Several tests save with one
 * helper and load with a second one on the same path, so that the values can only come from the
 * file. The storage roots are temporary folders.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <functional>
#include <limits>
#include <locale>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "Engine/Core/Exception.h"
#include "Engine/Storage/File.h"
#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/Setting/DefaultSettingHelper.h"
#include "GameFramework/Utility/UtilityJson.h"
#include "Tests/Support/TempDir.h"
#include "Utility/DefaultJsonHelper.h"

namespace SettingFileTesting {
// A small object with a number and a text for the JSON round trip; the field list registered below
// gives its members their names.
struct Layout : Corvel::Object
{
    int Width = 0;
    std::string Title;
};
} // namespace SettingFileTesting

CORVEL_TYPE_FIELDS(SettingFileTesting::Layout, "SettingFileTesting.Layout")
{
    fields.Add("Width", &SettingFileTesting::Layout::Width).Add("Title", &SettingFileTesting::Layout::Title);
}

namespace {

using Bytes = std::vector<std::uint8_t>;
using Names = std::vector<std::string>;
using QEL::DefaultSetting;
using QEL::DefaultSettingHelper;

class SettingFileTest : public ::testing::Test
{
public:
    // Declared ahead of the helper, so it is built first and destroyed last: the helper works
    // inside the temporary folders for its whole life.
    Corvel::Testing::TempStorageRoots storage;
    DefaultSettingHelper helper;

    [[nodiscard]] Bytes FileBytes() const { return Corvel::File::ReadAllBytes(helper.FilePath()); }
    void WriteFile(const Bytes& bytes) const { Corvel::File::WriteAllBytes(helper.FilePath(), bytes); }
    [[nodiscard]] static Bytes Cat(std::initializer_list<Bytes> parts)
    {
        Bytes all;
        for (const Bytes& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }
    /// A 7-bit length and the bytes of `text`.
    [[nodiscard]] static Bytes Str(const std::string& text)
    {
        Bytes out;
        auto length = static_cast<std::uint32_t>(text.size());
        // Seven bits to a byte, lowest group first, with the top bit set while more follow. A
        // length of 5 is the single byte 0x05; 128 becomes 0x80 and then 0x01. The cast drops the
        // bits above the lowest eight.
        for (; length >= 0x80; length >>= 7)
            out.push_back(static_cast<std::uint8_t>(length | 0x80));
        out.push_back(static_cast<std::uint8_t>(length));
        out.insert(out.end(), text.begin(), text.end());
        return out;
    }
};

// The damaged-file cases below change the third byte for a wrong header and the fourth for an
// unknown version, and both must be refused.
const Bytes kHeader = {0x47, 0x46, 0x53, 0x00};

TEST_F(SettingFileTest, FileLivesInThePersistentFolder)
{
    EXPECT_EQ(helper.FilePath(), storage.Persistent() + "/QELSetting.dat");
    helper.SetString("kept", "1");
    EXPECT_TRUE(helper.Load()); // no file: nothing read, nothing lost
    EXPECT_EQ(helper.GetString("kept"), "1");

    // The settings module creates its helper by class name.
    const Corvel::Type* type = Corvel::Type::Find("QEL.DefaultSettingHelper");
    ASSERT_NE(type, nullptr);
    const std::unique_ptr<Corvel::Object> created = type->CreateInstance();
    EXPECT_NE(dynamic_cast<QEL::ISettingHelper*>(created.get()), nullptr);
}

TEST_F(SettingFileTest, SavedBytes)
{
    struct Case
    {
        const char* name;
        std::function<void(DefaultSettingHelper&)> fill;
        Bytes expected;
    };
    // Each expected value is the whole file. "one bool" reads as the header, a count of 1, length
    // 1 with 'A' (0x41), and length 1 with '1' (0x31), because a bool is stored as text. Lengths
    // count UTF-8 bytes and not characters: the two-character name takes 6, and the value of 128
    // bytes needs a length of two bytes, 0x80 0x01.
    const std::vector<Case> cases = {
        {"empty table", [](DefaultSettingHelper&) {}, {0x47, 0x46, 0x53, 0x00, 0x00}},
        {"one bool", [](DefaultSettingHelper& h) { h.SetBool("A", true); },
         {0x47, 0x46, 0x53, 0x00, 0x01, 0x01, 0x41, 0x01, 0x31}},
        {"ordinal order",
         [](DefaultSettingHelper& h) {
             // Set in the opposite of the expected order: by code value 'B' (0x42) comes before
             // 'a' (0x61).
             h.SetString("a", "x");
             h.SetString("B", "y");
         },
         Cat({kHeader, {0x02}, Str("B"), Str("y"), Str("a"), Str("x")})},
        {"long value and UTF-8 text",
         [](DefaultSettingHelper& h) { h.SetString("语言", std::string(128, 'v')); },
         Cat({kHeader, {0x01, 0x06}, Bytes{0xE8, 0xAF, 0xAD, 0xE8, 0xA8, 0x80}, {0x80, 0x01},
              Bytes(128, 'v')})},
        {"empty value", [](DefaultSettingHelper& h) { h.SetString("k", ""); }, Cat({kHeader, {0x01}, Str("k"), {0x00}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One helper serves all the cases, so the entries of the previous one have to go before
        // the next is filled in.
        helper.RemoveAllSettings();
        c.fill(helper);
        ASSERT_TRUE(helper.Save());
        EXPECT_EQ(FileBytes(), c.expected);

        DefaultSettingHelper next; // values written by one run read back identically in the next
        ASSERT_TRUE(next.Load());
        EXPECT_EQ(next.GetAllSettingNames(), helper.GetAllSettingNames());
        const Names names = *helper.GetAllSettingNames();
        for (const std::string& name : names)
            EXPECT_EQ(next.GetString(name), helper.GetString(name));
    }
}

TEST_F(SettingFileTest, NamesSortByUtf16CodeUnits)
{
    // Inserted out of order, with two names that differ only in letter case: 'M' (0x4D) has to
    // come before 'm' (0x6D). The empty name is allowed and sorts first.
    for (const char* name : {"a", "é", "\uFF5E", "Setting.music", "\U0001F600", "Setting.Music", "B", ""})
        helper.SetInt(name, 1);
    // U+1F600 is the surrogate pair D83D DE00, below U+FF5E, although its UTF-8 bytes sort above.
    EXPECT_EQ(*helper.GetAllSettingNames(),
              (Names{"", "B", "Setting.Music", "Setting.music", "a", "é", "\U0001F600", "\uFF5E"}));
}

// The comparator agrees with comparing the UTF-16 forms, on random text over all planes.
TEST(Utf16OrdinalLessTest, MatchesUtf16Comparison)
{
    // The fixed seed gives the same texts in each run, so a failure can be repeated.
    std::mt19937 random(7);
    const auto randomCodePoint = [&random]() -> char32_t {
        // The starts cover the UTF-8 lengths from one to four bytes and both sides of the point
        // where UTF-16 changes to surrogate pairs. Up to 0xFF is added, so the last one ends at
        // 0x10FF00 + 0xFF = 0x10FFFF, the highest code point.
        static const char32_t starts[] = {0x20, 0x80, 0x800, 0xE000, 0xFF00, 0x10000, 0x10FF00};
        const char32_t cp = starts[random() % 7] + random() % 0x100;
        // A surrogate is not a character of its own and has no valid UTF-8 form, so it would be
        // replaced by an 'x'.
        return (cp >= 0xD800 && cp <= 0xDFFF) ? U'x' : cp;
    };
    // Appends the same text in both encodings, written out by hand so that the expected order does
    // not rest on the code under test.
    const auto encode = [](const std::u32string& text, std::string& utf8, std::u16string& utf16) {
        for (char32_t cp : text) {
            if (cp < 0x80) {
                utf8 += static_cast<char>(cp);
            } else if (cp < 0x800) {
                utf8 += static_cast<char>(0xC0 | (cp >> 6));
                utf8 += static_cast<char>(0x80 | (cp & 0x3F));
            } else if (cp < 0x10000) {
                utf8 += static_cast<char>(0xE0 | (cp >> 12));
                utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                utf8 += static_cast<char>(0x80 | (cp & 0x3F));
            } else {
                utf8 += static_cast<char>(0xF0 | (cp >> 18));
                utf8 += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
                utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                utf8 += static_cast<char>(0x80 | (cp & 0x3F));
            }
            if (cp < 0x10000) {
                utf16 += static_cast<char16_t>(cp);
            } else {
                // A surrogate pair carries the 20 bits left after subtracting 0x10000. For U+1F600
                // that leaves 0xF600: the upper ten bits, 0x3D, give D83D and the lower ten,
                // 0x200, give DE00.
                utf16 += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
                utf16 += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
            }
        }
    };
    const QEL::Utf16OrdinalLess less;
    for (int i = 0; i < 20000; ++i) {
        std::u32string a, b;
        // Up to two shared code points and then up to two more on each side. This also yields
        // equal texts and texts where one is the beginning of the other, which fully random pairs
        // would seldom do.
        const std::size_t common = random() % 3;
        for (std::size_t k = 0; k < common; ++k)
            a += randomCodePoint();
        b = a;
        for (std::size_t k = random() % 3; k > 0; --k)
            a += randomCodePoint();
        for (std::size_t k = random() % 3; k > 0; --k)
            b += randomCodePoint();
        std::string a8, b8;
        std::u16string a16, b16;
        encode(a, a8, a16);
        encode(b, b8, b16);
        // Comparing two u16string values goes code unit by code unit as unsigned numbers, which is
        // the order the comparator has to reproduce from the UTF-8 bytes.
        ASSERT_EQ(less(a8, b8), a16 < b16) << a8 << " / " << b8;
    }
    // Ill-formed bytes still give a strict order that tells different texts apart.
    EXPECT_TRUE(less("\xED\xA0\x80", "\xF0\x9F\x98\x80") != less("\xF0\x9F\x98\x80", "\xED\xA0\x80"));
    // Exactly one direction may be true. With both false, an ordered container would take the two
    // names for the same key; with both true, its order would break.
    EXPECT_TRUE(less("\xFF", "\xFE") != less("\xFE", "\xFF"));
}

TEST_F(SettingFileTest, ValueTextsAndTheirReadBack)
{
    struct Case
    {
        std::function<void(DefaultSettingHelper&)> set;
        std::string text;
        // Left empty where the text alone settles the case; the loop then skips it.
        std::function<void(const DefaultSettingHelper&)> check;
    };
    // Floats keep at most seven significant digits, so one need not come back unchanged: 12345678
    // is written as 1.234568E+07 and read as 12345680. The exponent form begins below 0.0001 and
    // above seven integer digits, so 0.0001 and 1234567 stay plain. Bools share the integer texts:
    // true is "1" and can be read as an int, and a text of "7" reads as true.
    const std::vector<Case> cases = {
        {[](auto& h) { h.SetFloat("v", 1.0f / 3.0f); }, "0.3333333",
         [](const auto& h) { EXPECT_EQ(h.GetFloat("v"), 0.3333333f); }},
        {[](auto& h) { h.SetFloat("v", 1e-5f); }, "1E-05", [](const auto& h) { EXPECT_EQ(h.GetFloat("v"), 1e-5f); }},
        {[](auto& h) { h.SetFloat("v", 0.0001f); }, "0.0001", {}},
        {[](auto& h) { h.SetFloat("v", 12345678.0f); }, "1.234568E+07",
         [](const auto& h) { EXPECT_EQ(h.GetFloat("v"), 12345680.0f); }},
        {[](auto& h) { h.SetFloat("v", 1234567.0f); }, "1234567", {}},
        {[](auto& h) { h.SetFloat("v", -2.5f); }, "-2.5", {}},
        {[](auto& h) { h.SetFloat("v", 100.0f); }, "100", {}},
        {[](auto& h) { h.SetFloat("v", std::numeric_limits<float>::infinity()); }, "Infinity",
         [](const auto& h) { EXPECT_EQ(h.GetFloat("v"), std::numeric_limits<float>::infinity()); }},
        {[](auto& h) { h.SetFloat("v", -std::numeric_limits<float>::infinity()); }, "-Infinity", {}},
        {[](auto& h) { h.SetFloat("v", std::numeric_limits<float>::quiet_NaN()); }, "NaN",
         [](const auto& h) { EXPECT_TRUE(std::isnan(h.GetFloat("v"))); }},
        {[](auto& h) { h.SetInt("v", -42); }, "-42", [](const auto& h) { EXPECT_EQ(h.GetInt("v"), -42); }},
        {[](auto& h) { h.SetInt("v", std::numeric_limits<int>::min()); }, "-2147483648",
         [](const auto& h) { EXPECT_EQ(h.GetInt("v"), std::numeric_limits<int>::min()); }},
        {[](auto& h) { h.SetBool("v", true); }, "1", [](const auto& h) { EXPECT_EQ(h.GetInt("v"), 1); }},
        {[](auto& h) { h.SetBool("v", false); }, "0", [](const auto& h) { EXPECT_FALSE(h.GetBool("v", true)); }},
        {[](auto& h) { h.SetString("v", "7"); }, "7", [](const auto& h) { EXPECT_TRUE(h.GetBool("v")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        helper.RemoveAllSettings();
        c.set(helper);
        // The text is compared before the save and again after the load, which separates a wrong
        // conversion from a wrong file.
        EXPECT_EQ(helper.GetString("v"), c.text);
        ASSERT_TRUE(helper.Save());
        DefaultSettingHelper next;
        ASSERT_TRUE(next.Load());
        EXPECT_EQ(next.GetString("v"), c.text);
        if (c.check)
            c.check(next);
    }
}

TEST(DefaultSettingTest, NumberParsing)
{
    struct IntCase
    {
        std::string text;
        std::optional<int> value; // none: FormatException
    };
    // White space around the number and one leading sign are accepted. 2147483648 is one more than
    // the largest int and must throw instead of wrapping round, while -2147483648 still fits. Out
    // of range is reported with the same exception as bad text.
    const std::vector<IntCase> ints = {
        {" +12 ", 12},   {"\t-7\n", -7}, {"0", 0},         {"-2147483648", std::numeric_limits<int>::min()},
        {"1.0", {}},     {"12a", {}},    {"", {}},         {"+", {}},
        {"- 5", {}},     {"+-5", {}},    {"2147483648", {}}, {"99999999999999999999", {}},
    };
    for (const IntCase& c : ints) {
        SCOPED_TRACE(c.text);
        if (c.value)
            EXPECT_EQ(DefaultSetting::ParseInt(c.text), *c.value);
        else
            EXPECT_THROW(static_cast<void>(DefaultSetting::ParseInt(c.text)), Corvel::FormatException);
    }

    struct FloatCase
    {
        std::string text;
        std::optional<float> value;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Unlike for ints, a value out of range is no error: 1e50 becomes infinity and 1e-50 becomes
    // 0. A comma may separate groups but not come first, so "1,234.5" is 1234.5 and ",5" throws.
    // The texts "inf", "0x10" and "nan(1)" are ones that strtof would accept, and they must be
    // refused here.
    const std::vector<FloatCase> floats = {
        {" -1.5e3 ", -1500.0f}, {"1,234.5", 1234.5f}, {".5", 0.5f},     {"5.", 5.0f},       {"+2E+2", 200.0f},
        {"infinity", inf},      {"-Infinity", -inf},  {"1e50", inf},    {"-1e50", -inf},    {"1e-50", 0.0f},
        {"0e99999", 0.0f},      {"abc", {}},          {"inf", {}},      {"0x10", {}},       {"1e", {}},
        {",5", {}},             {"1.2.3", {}},        {"", {}},         {"1 2", {}},        {"nan(1)", {}},
    };
    for (const FloatCase& c : floats) {
        SCOPED_TRACE(c.text);
        if (c.value)
            EXPECT_EQ(DefaultSetting::ParseFloat(c.text), *c.value);
        else
            EXPECT_THROW(static_cast<void>(DefaultSetting::ParseFloat(c.text)), Corvel::FormatException);
    }
    // A missing text is a different error from a malformed one, even an empty one, which gives a
    // FormatException.
    EXPECT_THROW(static_cast<void>(DefaultSetting::ParseInt(std::nullopt)), Corvel::ArgumentNullException);
}

// The process locale (here a comma-decimal global C++ locale) never changes the file's texts.
TEST_F(SettingFileTest, TextsIgnoreTheProcessLocale)
{
    // Swaps the roles of point and comma. The grouping string holds the number 3 as a character
    // value, so a stream that follows this locale would write 1234.5 as "1.234,5".
    struct CommaDecimal : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    // The new locale owns the facet and deletes it, so the allocation needs no delete here.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    helper.SetFloat("f", 1234.5f);
    helper.SetInt("i", -1234567);
    const auto f = helper.GetString("f");
    const auto i = helper.GetString("i");
    const float back = helper.GetFloat("f");
    // The global locale belongs to the whole process. The results are collected first and the old
    // locale is back before the checks, so neither their messages nor later tests see the comma.
    std::locale::global(previous);
    EXPECT_EQ(f, "1234.5");
    EXPECT_EQ(i, "-1234567");
    EXPECT_EQ(back, 1234.5f);
}

TEST_F(SettingFileTest, AccessorsAndDefaults)
{
    EXPECT_EQ(helper.GetString("missing"), std::nullopt);
    EXPECT_EQ(helper.GetString("missing", "d"), "d");
    EXPECT_EQ(helper.GetInt("missing"), 0);
    EXPECT_EQ(helper.GetInt("missing", 9), 9);
    EXPECT_EQ(helper.GetFloat("missing", 0.25f), 0.25f);
    EXPECT_TRUE(helper.GetBool("missing", true));

    // A default stands in for a missing name only. A text that is there but cannot be parsed
    // throws even when a default is given, and it stays in the table unchanged.
    helper.SetString("text", "not a number");
    EXPECT_THROW(static_cast<void>(helper.GetInt("text")), Corvel::FormatException);
    EXPECT_THROW(static_cast<void>(helper.GetBool("text", true)), Corvel::FormatException);
    EXPECT_THROW(static_cast<void>(helper.GetFloat("text")), Corvel::FormatException);
    EXPECT_EQ(helper.GetString("text"), "not a number");

    helper.SetInt("n", 3);
    EXPECT_EQ(helper.Count(), 2);
    // The old entry shows that the list is replaced and not appended to.
    std::vector<std::string> results{"stale"};
    helper.GetAllSettingNames(&results);
    EXPECT_EQ(results, (Names{"n", "text"}));
    try {
        helper.GetAllSettingNames(nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const QEL::GameFrameworkException& e) {
        EXPECT_STREQ(e.what(), "Results is invalid.");
    }
    EXPECT_TRUE(helper.RemoveSetting("n"));
    EXPECT_FALSE(helper.RemoveSetting("n"));
    EXPECT_TRUE(helper.HasSetting("text"));
    helper.RemoveAllSettings();
    EXPECT_EQ(helper.Count(), 0);
}

TEST_F(SettingFileTest, ObjectSettingsGoThroughJson)
{
    // Objects become texts through this process-wide helper, so it has to be installed before
    // SetObject and is taken out again at the end.
    QEL::Utility::Json::SetJsonHelper(std::make_shared<QEL::DefaultJsonHelper>());
    using SettingFileTesting::Layout;
    Layout layout;
    layout.Width = 640;
    layout.Title = "主窗口";
    helper.SetObject("layout", layout);
    ASSERT_TRUE(helper.Save());

    DefaultSettingHelper next;
    ASSERT_TRUE(next.Load());
    const std::shared_ptr<Layout> back = next.GetObject<Layout>("layout");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Width, 640);
    EXPECT_EQ(back->Title, "主窗口");

    const auto fallback = std::make_shared<Layout>();
    EXPECT_EQ(next.GetObject<Layout>("missing", fallback), fallback); // the default itself
    EXPECT_EQ(next.GetObject<Layout>("missing"), nullptr);
    QEL::Utility::Json::SetJsonHelper(nullptr);
}

// Loading damaged files into a table that already holds { "kept": "1" }.
TEST_F(SettingFileTest, DamagedFiles)
{
    struct Case
    {
        const char* name;
        // The count and the lengths are 32-bit numbers in 7-bit groups, so five bytes are the
        // limit and a sixth is an error. FF FF FF FF 0F sets all 32 bits and reads as -1; with 07
        // at the end it is 0x7FFFFFFF. A negative count means no entries and loads, while a
        // negative length fails.
        Bytes file;
        bool loads;
        Names namesAfter;
    };
    const Bytes two = Cat({Str("a"), Str("1"), Str("b"), Str("2")});
    // A file refused at its header leaves the table alone, so "kept" survives. Once the header is
    // accepted the old entries are gone, and those read ahead of the damage stay: with "ends
    // inside a value" the length says 5 but one byte follows, so only "a" remains. A repeated name
    // stops the load as well, and "c" behind it is not read.
    const std::vector<Case> cases = {
        {"bytes after the last entry are ignored", Cat({kHeader, {0x02}, two, {0xFF, 0x00, 0x13}}), true, {"a", "b"}},
        {"count 0", Cat({kHeader, {0x00}}), true, {}},
        {"negative count", Cat({kHeader, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, two}), true, {}},
        {"count 3 with 2 entries", Cat({kHeader, {0x03}, two}), false, {"a", "b"}},
        {"ends inside a value", Cat({kHeader, {0x02}, Str("a"), Str("1"), Str("b"), {0x05, 'x'}}), false, {"a"}},
        {"huge string length", Cat({kHeader, {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x07, 'a'}}), false, {}},
        {"negative string length", Cat({kHeader, {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 'a'}}), false, {}},
        {"sixth 7-bit byte", Cat({kHeader, {0x80, 0x80, 0x80, 0x80, 0x80, 0x01}}), false, {}},
        {"missing count", kHeader, false, {}},
        {"repeated name", Cat({kHeader, {0x03}, Str("a"), Str("1"), Str("a"), Str("2"), Str("c"), Str("3")}), false, {"a"}},
        {"wrong header", Cat({{0x47, 0x46, 0x54, 0x00, 0x00}}), false, {"kept"}},
        {"unknown version", Cat({{0x47, 0x46, 0x53, 0x01, 0x00}}), false, {"kept"}},
        {"empty file", {}, false, {"kept"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        helper.RemoveAllSettings();
        // Put back for each case, since its presence afterwards tells whether the load touched the
        // table.
        helper.SetString("kept", "1");
        WriteFile(c.file);
        EXPECT_EQ(helper.Load(), c.loads);
        EXPECT_EQ(*helper.GetAllSettingNames(), c.namesAfter);
    }
}

TEST_F(SettingFileTest, AFailedSaveKeepsTheOldFile)
{
    helper.SetString("volume", "0.5");
    ASSERT_TRUE(helper.Save());
    const Bytes before = FileBytes();

    // A value the format cannot hold.
    helper.SetString("broken", std::nullopt);
    // The table takes a null value and only Save refuses it, returning false and not throwing. An
    // empty text is something else: it is stored with length 0. The entry has to be removed before
    // a save can work again.
    EXPECT_FALSE(helper.Save());
    EXPECT_EQ(FileBytes(), before);
    helper.RemoveSetting("broken");

    // A crash between writing the new file and putting it in place.
    helper.SetString("volume", "0.75");
    // The hook runs when the new content is written but has not yet replaced the old file. The
    // exception it throws must come out of Save as false.
    Corvel::File::Internal::SetBeforeRenameHook([](const std::string&, const std::string&) {
        throw Corvel::IOException("No space left on device");
    });
    const bool saved = helper.Save();
    // Cleared before the checks, because the hook is shared by the process and the save at the end
    // needs the rename.
    Corvel::File::Internal::SetBeforeRenameHook(nullptr);
    EXPECT_FALSE(saved);
    EXPECT_EQ(FileBytes(), before);

    DefaultSettingHelper next;
    ASSERT_TRUE(next.Load());
    EXPECT_EQ(next.GetString("volume"), "0.5");
    EXPECT_TRUE(helper.Save()); // the next save goes through
    ASSERT_TRUE(next.Load());
    EXPECT_EQ(next.GetString("volume"), "0.75");
}

// A process killed at any moment of a save leaves the old or the new file, complete.
TEST_F(SettingFileTest, AProcessKilledDuringSaveLeavesACompleteFile)
{
    // All 2000 values of one save carry the same letter, so a file mixed from two saves would show
    // both letters.
    const auto fill = [](DefaultSettingHelper& h, char mark) {
        for (int i = 0; i < 2000; ++i)
            h.SetString("key" + std::to_string(i), std::string(40, mark));
    };
    fill(helper, 'a');
    // A complete file exists before the first kill, so the reader finds one even if a child dies
    // before finishing any save.
    ASSERT_TRUE(helper.Save());

    // The wait grows from 2 ms to 2000 + 11 * 1500 = 18500 microseconds, so the kills fall at
    // different points of the child's saves.
    for (int round = 0; round < 12; ++round) {
        // The child works on its own copy of the helper but on the same file path; the parent's
        // table does not change.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves without end, switching the letter each time. The child leaves only by the
            // signal or, after a failed save, through _exit, which skips the exit handlers
            // inherited from the test process.
            for (int i = 0;; ++i) {
                fill(helper, i % 2 ? 'a' : 'b');
                if (!helper.Save())
                    ::_exit(3);
            }
        }
        ::usleep(static_cast<useconds_t>(2000 + round * 1500));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Waiting first makes sure that the child is gone before the file is read. If it left
        // through _exit(3), it was not ended by a signal, so a failed save cannot pass for a good
        // round.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << status;

        DefaultSettingHelper reader;
        ASSERT_TRUE(reader.Load()) << "round " << round;
        ASSERT_EQ(reader.Count(), 2000);
        // Either letter is right, since the kill may come before or after the new file took its
        // place. What counts is that the other values carry the same one.
        const auto first = reader.GetString("key0");
        ASSERT_TRUE(first == std::string(40, 'a') || first == std::string(40, 'b'));
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(reader.GetString("key" + std::to_string(i)), first) << "mixed file, round " << round;
    }
}

} // namespace
