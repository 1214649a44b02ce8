/*
 * Formats values of many kinds through composite format strings and compares the texts with fixed
 * expectations. The main suite runs twice, once with the built-in route and once through the
 * default helper, so that both give the same text and errors. The installed helper is shared
 * static state: tests that set one remove it again. Further tests cover nested calls, failed
 * calls, parallel threads, random format strings and the conversion of durations to ticks.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Core/Exception.h"
#include "Engine/Core/Type.h"
#include "Engine/Math/Vector.h"
#include "GameFramework/Utility/DefaultTextHelper.h"
#include "GameFramework/Utility/UtilityText.h"

#include "GameFramework/Exception/GameFrameworkException.h"
#include "Tests/Support/Expect.h"

using QEL::Utility::Text;
using namespace std::chrono_literals;

namespace TextTestsNs {

// The values run from 0 to 2, so the cast of 7 used in the table has no name and prints as a
// number.
enum class Channel
{
    Sound,
    Music,
    Voice,
};

// Each named value above None is a single bit, which lets 3 print as "Read, Write". The value 8
// matches no bit and prints as a number.
enum class Access : unsigned
{
    None = 0,
    Read = 1,
    Write = 2,
    Execute = 4,
};

// No names are registered for this one, so it prints as -3. Its hexadecimal text has the four
// digits of the underlying short, FFFD.
enum Plain : short
{
    PlainA = -3,
};

// Gets its text through the virtual ToString of the base, whether it is passed by value, by
// pointer or by shared pointer.
class Named : public Corvel::Object
{
public:
    explicit Named(std::string name) : m_Name(std::move(name)) {}
    std::string ToString() const override { return m_Name; }

private:
    std::string m_Name;
};

/// A value with its own format handling.
struct Money
{
    long Cents = 0;
    std::string ToString(std::string_view format) const
    {
        // Receives whatever follows the colon in the placeholder. With 1234 cents, "short" gives
        // 12 and the plain form gives 12.34.
        return format == "short" ? std::to_string(Cents / 100) : std::to_string(Cents / 100) + "." +
                                                                     std::to_string(Cents % 100);
    }
};

/// Its text is itself made by the formatter (a nested call on the same thread).
struct Nested
{
    int Value = 0;
    // The inner call runs while the outer one is still building its text, so neither may disturb
    // the other. For 7 the inner text is "007" and the whole is "<7|007>".
    std::string ToString() const { return Text::Format("<{0}|{1}>", Value, Text::Format("{0:D3}", Value)); }
};

// Serves two checks: a bad format must be reported before this is called, and its own error must
// come through unwrapped.
struct Throwing
{
    std::string ToString() const { throw std::runtime_error("no text"); }
};

// Offers no text at all, so the concept has to reject it at compile time.
struct NoText
{
};

// Checked by the compiler: wrappers such as shared pointers and optionals are accepted when the
// type inside them can be formatted.
static_assert(QEL::Utility::Formattable<int> && QEL::Utility::Formattable<const char[4]> &&
              QEL::Utility::Formattable<std::shared_ptr<Named>> && QEL::Utility::Formattable<std::optional<std::string>> &&
              QEL::Utility::Formattable<Corvel::Vector3> && QEL::Utility::Formattable<std::chrono::seconds>);
// Rejected types stop the build and do not print an address. A steady clock reading is refused as
// well, since it has no calendar date.
static_assert(!QEL::Utility::Formattable<NoText> && !QEL::Utility::Formattable<NoText*> &&
              !QEL::Utility::Formattable<void*> && !QEL::Utility::Formattable<std::shared_ptr<void>> && !QEL::Utility::Formattable<std::optional<NoText>> &&
              !QEL::Utility::Formattable<std::chrono::steady_clock::time_point>);

} // namespace TextTestsNs

QEL_ENUM_NAMES(TextTestsNs::Channel, {TextTestsNs::Channel::Sound, "Sound"}, {TextTestsNs::Channel::Music, "Music"},
               {TextTestsNs::Channel::Voice, "Voice"})
QEL_FLAGS_ENUM_NAMES(TextTestsNs::Access, {TextTestsNs::Access::None, "None"}, {TextTestsNs::Access::Read, "Read"},
                     {TextTestsNs::Access::Write, "Write"}, {TextTestsNs::Access::Execute, "Execute"})

namespace {

using namespace TextTestsNs;

// The call is stored and not run when the table is built, so it formats with the helper that is
// installed when the test executes it.
struct Case
{
    const char* Name;
    std::function<std::string()> Call;
    const char* Expected;
};

// The arguments are also turned into text and become the name shown on failure. The lambda
// captures nothing, so arguments cannot refer to local variables, and they are evaluated anew on
// each run.
#define CASE(expected, ...) Case{#__VA_ARGS__, [] { return Text::Format(__VA_ARGS__); }, expected}

std::chrono::sys_time<std::chrono::milliseconds> SampleTime()
{
    using namespace std::chrono;
    // Tuesday, 13:04:09.123. The hour after noon tells 24-hour from 12-hour output, and the
    // one-digit month and day show whether zeros are padded.
    return sys_days{2024y / March / 5} + 13h + 4min + 9s + 123ms;
}

std::chrono::local_time<std::chrono::milliseconds> SampleLocalTime()
{
    using namespace std::chrono;
    // Only 5 ms, so ".fff" has to print the leading zeros of 005.
    return local_days{2009y / June / 15} + 1h + 45min + 30s + 5ms;
}

// Doubled braces stand for literal ones, so "{{{0}}}" is an opening brace, the placeholder and a
// closing brace. A positive width pads on the left and a negative one on the right, counted in
// characters and not bytes: two Chinese characters in a width of 4 get two spaces, although they
// take six bytes in UTF-8.
const std::vector<Case>& FormatCases()
{
    // Built once, on first use. Two rounding rules meet in the numeric rows. "F2" works on the
    // exact binary value, so 1.125 is a true half and becomes 1.13, while 2.675 is stored slightly
    // below the half and becomes 2.67. The custom format "0.00" first reduces the number to 15
    // significant digits, which restores 2.675 and gives 2.68. In "0,,", each comma divides by
    // 1000, so 1234567890 becomes 1234.56789 and prints as 1235.
    static const std::vector<Case> cases = {
        // Composite syntax.
        CASE("512 Bytes", "{0} Bytes", 512),
        CASE("", "", 1),
        CASE("{5}", "{{{0}}}", 5),
        CASE("}{", "}}{{", 5),
        CASE("   42|42   |", "{0,5}|{0,-5}|", 42),
        CASE("[  7]", "[{0 , 3 }]", 7),
        CASE("b a b", "{1} {0} {1}", 'a', 'b'),
        CASE("  中文|中文  |", "{0,4}|{0,-4}|", "中文"),
        CASE("12:30:05.250", "{0:HH:mm:ss.fff}", std::chrono::sys_days{} + 12h + 30min + 5s + 250ms),
        CASE("p15", "{0}{15}", 'p', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
        // Integers of every width; int8_t and uint8_t are numbers, char is a character.
        CASE("-128 255 -32768 65535", "{0} {1} {2} {3}", std::int8_t{-128}, std::uint8_t{255}, std::int16_t{-32768},
             std::uint16_t{65535}),
        CASE("-9223372036854775808 18446744073709551615", "{0} {1}", std::numeric_limits<std::int64_t>::min(),
             std::numeric_limits<std::uint64_t>::max()),
        CASE("00042 -007 5", "{0:D5} {1:d3} {2:D}", 42, -7, 5),
        CASE("0A 0a FF FFFF FFFFFFFF ffffffffffffffff", "{0:X2} {1:x2} {2:X} {3:X} {4:X} {5:x}", std::uint8_t{10},
             std::uint8_t{10}, std::int8_t{-1}, std::int16_t{-1}, -1, std::int64_t{-1}),
        CASE("00FF", "{0:X4}", 255),
        CASE("1,234,567 -9,223,372,036,854,775,808 7.0", "{0:N0} {1:N0} {2:F1}", 1234567,
             std::numeric_limits<std::int64_t>::min(), 7),
        CASE("1.23E+004 1.2E+04 12345 100 %", "{0:E2} {1:G2} {2:G} {3:P0}", 12345, 12345, 12345, 1),
        // Floats: single precision kept, shortest round trip by default.
        CASE("0.1 0.1 0.33333334", "{0} {1} {2}", 0.1f, 0.1, 1.0f / 3.0f),
        CASE("0.3333333333333333", "{0}", 1.0 / 3.0),
        CASE("3 100.5 -0 16777216 1E+07 1234567", "{0} {1} {2} {3} {4} {5}", 3.0f, 100.5f, -0.0, 16777216.0f, 1e7f,
             1234567.0f),
        CASE("1E+15 100000000000000 1E-05 0.0001", "{0} {1} {2} {3}", 1e15, 1e14, 1e-5, 0.0001),
        CASE("1.7976931348623157E+308 5E-324 3.4028235E+38", "{0} {1} {2}", std::numeric_limits<double>::max(),
             std::numeric_limits<double>::denorm_min(), std::numeric_limits<float>::max()),
        CASE("NaN Infinity -Infinity NaN", "{0} {1} {2:F2} {3}", std::nan(""), HUGE_VAL, -HUGE_VALF, std::nanf("")),
        CASE("0.1 0.1 1e+15", "{0:R} {1:r} {2:r}", 0.1f, 0.1, 1e15),
        // "F": half away from zero on the exact binary value.
        CASE("1.13 -1.13 0.13 2.67 1.00", "{0:F2} {1:F2} {2:F2} {3:F2} {4:F2}", 1.125f, -1.125f, 0.125, 2.675, 1.005),
        CASE("1 3 -3 0", "{0:F0} {1:F0} {2:f0} {3:F0}", 0.5, 2.5, -2.5, 0.49999999999999994),
        CASE("0.10000000149011612 0.10000000000000000555", "{0:F17} {1:F20}", 0.1f, 0.1),
        CASE("1234567.89 0.00 -0.00 5.00", "{0:F2} {1:F2} {2:F2} {3:F}", 1234567.891, 0.004, -0.001, 5.0f),
        CASE("100000000000000000000.00", "{0:F2}", 1e20),
        // Other standard numeric formats.
        CASE("1.23E+03 1.2346E+05 0.1", "{0:G3} {1:G5} {2:G1}", 1234.5, 123456.0, 0.1f),
        CASE("1.234568E+003 1.23e-004 1E+000", "{0:E} {1:e2} {2:E0}", 1234.5678, 0.000123, 1.0),
        CASE("1,234,567.89 -1,234.6 0.00", "{0:N} {1:N1} {2:n}", 1234567.891, -1234.56, 0.0),
        CASE("50 % 12.35 % -50.0 %", "{0:P0} {1:P} {2:P1}", 0.5f, 0.12345, -0.5),
        CASE("\u00a41,234.50 (\u00a40.50)", "{0:C} {1:C}", 1234.5, -0.5),
        // Custom numeric formats.
        CASE("2.50 1,234,567 1.5 07 25%", "{0:0.00} {1:#,##0} {2:0.##} {3:00} {4:0%}", 2.5, 1234567, 1.5, 7, 0.25),
        CASE("(1,234.50) zero 1,234.50", "{0:#,##0.00;(#,##0.00);zero} {1:#,##0.00;(#,##0.00);zero} {2:#,##0.00;(#,##0.00)}",
             -1234.5, 0, 1234.5),
        CASE("1.2E+04 1235 -0.5 [5]", "{0:0.0E+00} {1:0,,} {2:0.0} {3:'['0']'}", 12345.0, 1234567890, -0.5, 5),
        CASE("2.68", "{0:0.00}", 2.675), // custom formats round from 15 significant digits
        // Booleans, characters, strings.
        CASE("True False", "{0} {1}", true, false),
        CASE("A 中 é", "{0} {1} {2}", 'A', U'中', u'\u00e9'),
        CASE("abc|view||", "{0}|{1}|{2}|{3}", std::string("abc"), std::string_view("view"),
             static_cast<const char*>(nullptr), std::optional<std::string>{}),
        CASE("x  |", "{0,-3}|", std::optional<std::string>("x")),
        // Enumerations.
        CASE("Music 7 1 00000001", "{0} {1} {2:D} {3:X}", Channel::Music, static_cast<Channel>(7), Channel::Music,
             Channel::Music),
        CASE("Read, Write None 8 Execute", "{0} {1} {2} {3:G}", static_cast<Access>(3), Access::None,
             static_cast<Access>(8), Access::Execute),
        CASE("-3 FFFD", "{0} {1:X}", PlainA, PlainA),
        // Dates (UTC and local fields as stored) and time spans.
        CASE("2024-03-05 13:04:09", "{0:yyyy-MM-dd HH:mm:ss}", SampleTime()),
        CASE("13:04:09.123 03/05/2024 13:04:09", "{0:HH:mm:ss.fff} {0}", SampleTime()),
        CASE("Tue, 05 Mar 2024|01:04 PM|2024-03-05T13:04:09|3/5/24", "{0:ddd, dd MMM yyyy}|{0:hh:mm tt}|{0:s}|{0:M/d/yy}",
             SampleTime()),
        CASE("13:04:09|13:04:09.12|Z", "{0:HH:mm:ss.FFF}|{1:HH:mm:ss.FF}|{0:%K}",
             std::chrono::floor<std::chrono::seconds>(SampleTime()), SampleTime()),
        CASE("2009-06-15 01:45:30.005 Monday June", "{0:yyyy-MM-dd HH:mm:ss.fff} {0:dddd MMMM}", SampleLocalTime()),
        CASE("02:05 02:05 01:02:05", "{0:mm\\:ss} {1:mm\\:ss} {1:hh\\:mm\\:ss}", 125s, 3725s),
        CASE("1.02:03:04 00:00:01.5000000 -00:00:05", "{0} {1} {2}", 93784s, 1500ms, -5s),
        CASE("1:02:05 0:00:01.5 0:01:02:05.0000000 3", "{0:g} {1:g} {0:G} {2:%d}", 3725s, 1500ms,
             std::chrono::hours(72)),
        CASE("2.5 min", "{0:%m'.5 min'}", std::chrono::duration<double>(150.0)),
        // Vectors, objects, pointers, errors as arguments.
        CASE("(1.00, 2.50, -3.00) (1.0, 2.0) (0.00, 0.00, 0.00, 1.00)", "{0} {1:F1} {2}", Corvel::Vector3(1, 2.5f, -3),
             Corvel::Vector2(1, 2), Corvel::Quaternion::Identity()),
        CASE("node|node||", "{0}|{1}|{2}|{3}", Named("node"), std::make_shared<Named>("node"),
             static_cast<const Named*>(nullptr), std::shared_ptr<Named>()),
        CASE("12.34 12", "{0} {0:short}", Money{1234}),
        CASE("<7|007>", "{0}", Nested{7}),
        CASE("System.InvalidOperationException: bad", "{0}",
             std::make_exception_ptr(Corvel::InvalidOperationException("bad"))),
    };
    // The time span rows can be checked by hand: 93784 s is one day (86400 s) plus 7384 s, which
    // is 2 h, 3 min and 4 s, so it prints as 1.02:03:04. 3725 s is 1 h, 2 min and 5 s. A custom
    // format prints just the parts it names, so "mm\:ss" gives 02:05 and drops the hour.
    return cases;
}

#undef CASE

/// Every case runs twice: without a helper and through `DefaultTextHelper`.
class TextFormatTest : public ::testing::TestWithParam<bool>
{
protected:
    // The parameter picks the route. When it is false no helper is set, and the built-in
    // formatting is used.
    void SetUp() override
    {
        if (GetParam())
            Text::SetTextHelper(std::make_shared<QEL::DefaultTextHelper>());
    }
    // Runs after a failed test too, so a helper does not stay installed for the tests that follow.
    void TearDown() override { Text::SetTextHelper(nullptr); }
};

// Runs each parameterised test below once per route, and the generated name tells which route
// failed.
INSTANTIATE_TEST_SUITE_P(Routes, TextFormatTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "WithHelper" : "WithoutHelper"; });

TEST_P(TextFormatTest, CaseTable)
{
    for (const Case& c : FormatCases()) {
        SCOPED_TRACE(c.Name);
        // Catching here turns an exception into a failure of one row, and the remaining rows still
        // run.
        try {
            EXPECT_EQ(c.Call(), c.Expected);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "threw: " << e.what();
        }
    }
}

using QELTest::ExpectThrowMessage;

TEST_P(TextFormatTest, NullFormatThrowsBeforeTouchingArguments)
{
    const char* nullFormat = nullptr;
    const auto expectInvalid = [](const std::function<void()>& call) {
        ExpectThrowMessage<QEL::GameFrameworkException>(call, "Format is invalid.");
    };
    expectInvalid([&] { (void)Text::Format(nullFormat, 1); });
    // Converting this argument would raise "no text", so receiving the format error proves that
    // the format is checked first.
    expectInvalid([&] { (void)Text::Format(nullptr, Throwing{}); });
    expectInvalid([&] { (void)Text::Format(std::optional<std::string>{}, 1, 2, 3, 4); });
    // A default-constructed view has a null data pointer and counts as a missing format.
    expectInvalid([&] { (void)Text::Format(std::string_view{}, 1); });
}

TEST_P(TextFormatTest, ErrorTable)
{
    const std::string syntax = "Input string was not in a correct format.";
    const std::string index =
        "Index (zero based) must be greater than or equal to zero and less than the size of the argument list.";
    const std::string specifier = "Format specifier was invalid.";
    // Every row gets the single argument 1.5, so index 1 is already out of range. The two large
    // numbers fail differently: an excessive width is a syntax error, while an excessive precision
    // makes the specifier invalid.
    const struct
    {
        const char* Format;
        std::string Message;
    } composite[] = {
        {"{1}", index},          {"{0} {16}", index}, {"{0", syntax},   {"}", syntax},     {"{", syntax},
        {"a } b", syntax},       {"{a}", syntax},     {"{-1}", syntax}, {"{0,}", syntax},  {"{0,-}", syntax},
        {"{0,x}", syntax},       {"{0 1}", syntax},   {"{0:x{}", syntax}, {"{0:F2", syntax}, {"{0,100000000}", syntax},
        {"{0:F1000000}", specifier}, {"{0:Z}", specifier},
    };
    for (const auto& c : composite) {
        SCOPED_TRACE(c.Format);
        ExpectThrowMessage<Corvel::FormatException>([&] { (void)Text::Format(c.Format, 1.5); }, c.Message);
    }

    // Formats a kind does not accept.
    const std::string enumMessage =
        "Format string can be only \"G\", \"g\", \"X\", \"x\", \"F\", \"f\", \"D\" or \"d\".";
    // A specifier can be valid for one kind and wrong for another: D and X need integers, and R
    // needs a floating-point value. A time span wants its colons escaped, so "mm:ss" fails here
    // although the same text with backslashes is in the table.
    ExpectThrowMessage<Corvel::FormatException>([] { (void)Text::Format("{0:D2}", 1.5); }, specifier);
    ExpectThrowMessage<Corvel::FormatException>([] { (void)Text::Format("{0:X}", 1.5f); }, specifier);
    ExpectThrowMessage<Corvel::FormatException>([] { (void)Text::Format("{0:R}", 5); }, specifier);
    ExpectThrowMessage<Corvel::FormatException>([] { (void)Text::Format("{0:N2}", Channel::Music); }, enumMessage);
    ExpectThrowMessage<Corvel::FormatException>([] { (void)Text::Format("{0:q}", SampleTime()); }, syntax);
    ExpectThrowMessage<Corvel::FormatException>([] { (void)Text::Format("{0:ffffffff}", SampleTime()); }, syntax);
    ExpectThrowMessage<Corvel::FormatException>([] { (void)Text::Format("{0:HH 'open}", SampleTime()); }, syntax);
    ExpectThrowMessage<Corvel::FormatException>([] { (void)Text::Format("{0:mm:ss}", 5s); }, syntax);
    ExpectThrowMessage<Corvel::FormatException>([] { (void)Text::Format("{0:hhh}", 5s); }, syntax);

    // An argument's own failure passes through unchanged.
    ExpectThrowMessage<std::runtime_error>([] { (void)Text::Format("{0}", Throwing{}); }, "no text");
}

TEST_P(TextFormatTest, FailedCallLeavesNoTextForTheNext)
{
    // The literal text and the first argument come before the placeholder that fails. If that
    // partial text were kept, it would appear in front of the "2" below.
    EXPECT_THROW((void)Text::Format("abcdef {0} {1}", 1), Corvel::FormatException);
    EXPECT_EQ(Text::Format("{0}", 2), "2");
    // A long result followed by a short one shows that a working buffer which has grown leaves
    // nothing behind in later texts.
    const std::string longText(5000, 'x');
    EXPECT_EQ(Text::Format("{0}", longText).size(), 5000u);
    EXPECT_EQ(Text::Format("{0}!", 3), "3!");
}

TEST_P(TextFormatTest, ThreadsFormatIndependently)
{
    // Compares each text with one built without the formatter and stops at the first mismatch. The
    // seed is part of the text, so output mixed up between the threads would be noticed.
    const auto work = [](int seed, bool& ok) {
        ok = true;
        for (int i = 0; i < 2000 && ok; ++i) {
            const std::string expected = std::to_string(seed) + "-" + std::to_string(i) + "-" + std::string(i % 50, 'z');
            ok = Text::Format("{0}-{1}-{2}", seed, i, std::string(i % 50, 'z')) == expected;
        }
    };
    bool ok1 = false;
    bool ok2 = false;
    std::thread t1(work, 1, std::ref(ok1));
    std::thread t2(work, 2, std::ref(ok2));
    // The flags are plain bools, each written by one thread, so they may be read only after both
    // joins.
    t1.join();
    t2.join();
    EXPECT_TRUE(ok1);
    EXPECT_TRUE(ok2);
}

TEST_P(TextFormatTest, FormatsFromDataEitherFormatOrThrowFormatException)
{
    // Format strings as a data file might hold them: every outcome is a text or a FormatException.
    const std::string alphabet = "{{}}0123456789,:- .;#%EeFfXxNnDdGgPpRrCcHhMmsyt'\\\"zK/";
    // The fixed seed produces the same format strings on every run, so a failure can be repeated.
    std::mt19937 random(2024);
    int formatted = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string format;
        // Gives lengths from 0 to 13. The braces appear twice in the alphabet, which makes
        // placeholders more frequent.
        const std::size_t length = random() % 14;
        for (std::size_t k = 0; k < length; ++k)
            format.push_back(alphabet[random() % alphabet.size()]);
        // Only FormatException is accepted as a failure. Another exception type would leave the
        // loop and fail the test.
        try {
            // Nine arguments of different kinds make the indexes 0 to 8 valid, so one random
            // specifier can meet any of these kinds.
            const std::string text = Text::Format(format, -1234567, 2.675, -0.1f, SampleTime(), -93784s, Channel::Voice,
                                                  "s", std::numeric_limits<std::uint64_t>::max(), 1e300);
            // A random width or precision can produce a very long text. Those are allowed but not
            // counted.
            formatted += text.size() < 100000 ? 1 : 0;
        } catch (const Corvel::FormatException&) {
        }
    }
    // Without this minimum the test would pass even if every string were rejected.
    EXPECT_GT(formatted, 1000);
}

/// Records what reaches the installed helper.
class RecordingHelper : public Text::ITextHelper
{
public:
    // Returns the format unexpanded behind a prefix, so a test can see that the text came from
    // here and not from the built-in route.
    std::string Format(QEL::Utility::FormatText format, std::span<const QEL::Utility::FormatArg> args) override
    {
        ++Calls;
        ArgCount = args.size();
        return "helper:" + std::string(format.View());
    }
    int Calls = 0;
    std::size_t ArgCount = 0;
};

TEST(TextHelperTest, InstalledHelperReceivesEveryCallUntilRemoved)
{
    auto helper = std::make_shared<RecordingHelper>();
    Text::SetTextHelper(helper);
    EXPECT_EQ(Text::GetTextHelper(), helper);
    // The placeholders come back unfilled, which shows that the facade hands over the raw format
    // and the arguments and does no formatting first.
    EXPECT_EQ(Text::Format("{0}{1}{2}{3}", 1, 2.0f, 'c', "d"), "helper:{0}{1}{2}{3}");
    EXPECT_EQ(helper->Calls, 1);
    EXPECT_EQ(helper->ArgCount, 4u);

    Text::SetTextHelper(nullptr);
    EXPECT_EQ(Text::GetTextHelper(), nullptr);
    EXPECT_EQ(Text::Format("{0}", 1), "1");
    // Still one call: after removal the text above was made without the old helper, which this
    // test keeps alive to read its counter.
    EXPECT_EQ(helper->Calls, 1);
}

TEST(TextHelperTest, DefaultHelperIsCreatedByTypeName)
{
    const Corvel::Type* type = Corvel::Type::Find("QEL.DefaultTextHelper");
    ASSERT_NE(type, nullptr);
    // Creation by name yields a plain object. The cast shares ownership with it, so the helper
    // stays valid for as long as either pointer exists.
    std::shared_ptr<Corvel::Object> object = type->CreateInstance();
    auto helper = std::dynamic_pointer_cast<Text::ITextHelper>(object);
    ASSERT_NE(helper, nullptr);
    // The type registry must know the relation to the interface as well, not just the C++ cast.
    EXPECT_TRUE(Corvel::TypeOf<Text::ITextHelper>()->IsAssignableFrom(type));
    Text::SetTextHelper(helper);
    EXPECT_EQ(Text::Format("{0:F2} {1}", 1.125f, Channel::Voice), "1.13 Voice");
    Text::SetTextHelper(nullptr);
}

TEST(TextHelperTest, LocalTimeKeepsTheWallClockReading)
{
    using namespace std::chrono;
    // The local reading depends on the machine's time zone, so the expected text is computed at
    // run time with the C library and not written down.
    const auto utc = sys_days{2021y / January / 2} + 3h;
    const auto local = Text::ToLocalTime(utc);
    std::time_t t = system_clock::to_time_t(utc);
    std::tm tm{};
    ASSERT_NE(localtime_r(&t, &tm), nullptr);
    char expected[32];
    std::strftime(expected, sizeof expected, "%Y-%m-%d %H:%M:%S", &tm);
    EXPECT_EQ(Text::Format("{0:yyyy-MM-dd HH:mm:ss}", local), expected);
}

} // namespace

// A tick is 100 ns, so the result is count * num / den seconds times 10,000,000. Fractions are cut
// toward zero: 150 ns is 1.5 ticks and gives 1, and -150 ns gives -1. Results outside the 64-bit
// range stop at its ends and do not wrap around.
TEST(TextTicksTest, DurationCountsBecomeTicksTruncatedAndClamped)
{
    using QEL::Utility::TextInternal::ToTicks;
    struct Case { std::int64_t count; std::intmax_t num, den; std::int64_t ticks; };
    // 922,337,203,685 s is the last whole second that fits: times 10,000,000 it stays just under
    // 2^63, and one second more is clamped. In the row with a denominator of 10^18, -2^63 is
    // divided by 10^11 in effect, which gives -92,233,720 after truncation.
    const Case cases[] = {
        {1, 1, 1, 10'000'000},
        {-3, 1, 1000, -30'000},
        {7, 1, 1'000'000'000, 0},                 // 7 ns: under one tick, truncated
        {-7, 1, 1'000'000'000, 0},                // toward zero, not down
        {150, 1, 1'000'000'000, 1},
        {-150, 1, 1'000'000'000, -1},
        {72, 3600, 1, 2'592'000'000'000LL},
        {922'337'203'685, 1, 1, 9'223'372'036'850'000'000LL},
        {922'337'203'686, 1, 1, INT64_MAX},       // just past the range
        {-922'337'203'686, 1, 1, INT64_MIN},
        {INT64_MAX, 1, 1, INT64_MAX},
        {INT64_MIN, 1, 1, INT64_MIN},
        {INT64_MAX, 1'000'000'000'000'000'000LL, 1, INT64_MAX}, // product far beyond 128 bits
        {INT64_MIN, 1, 1'000'000'000'000'000'000LL, -92'233'720},
        {INT64_MIN, 1, 10'000'000, INT64_MIN},    // exactly -2^63 ticks
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.ticks, ToTicks(c.count, c.num, c.den)) << c.count << " * " << c.num << " / " << c.den;
}
