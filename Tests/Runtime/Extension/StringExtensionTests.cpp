/*
 * Feeds ReadLine a text and a position that it moves forward, checking the returned line and the
 * new position after each call, until nullopt shows that no line is left.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Extension/StringExtension.h"

using QEL::StringExtension;

TEST(StringExtensionTests, ReadLineSkipsEmptyLinesAndEachBreakKind)
{
    struct Case
    {
        std::string Text;
        std::vector<std::pair<std::string, int>> Lines; // line, position after it
    };
    // In the first text "a" ends at 3, past both characters of its \r\n. The next call skips the
    // empty line at 3 and 4, reads "b" at 5 and ends at 6.
    const Case cases[] = {
        {"a\r\n\r\nb", {{"a", 3}, {"b", 6}}},
        {"a\nb\rc", {{"a", 2}, {"b", 4}, {"c", 5}}},
        {"\n\n\rx\r\r", {{"x", 5}}},
        {"", {}},
        {"\r\n", {}},
    };
    for (const Case& c : cases) {
        int position = 0;
        for (const auto& [line, after] : c.Lines) {
            EXPECT_EQ(StringExtension::ReadLine(c.Text, position), std::optional<std::string>(line)) << c.Text;
            EXPECT_EQ(position, after);
        }
        EXPECT_EQ(StringExtension::ReadLine(c.Text, position), std::nullopt) << c.Text;
    }
    int negative = -1, past = 9;
    EXPECT_EQ(StringExtension::ReadLine("abc", negative), std::nullopt);
    EXPECT_EQ(negative, -1);
    EXPECT_EQ(StringExtension::ReadLine("abc", past), std::nullopt);
}
