/*
 * Drives the reader of excluded floors, the blank rules and the line splitter through tables of
 * typed text and expected results. ParseExclusions turns forgiving input into either a list of
 * floor runs or a Refusal, and ExclusionText writes the runs back in the one canonical spelling
 * that the tables compare. The blank tests hold the UTF-16 and UTF-8 readers to one set of
 * characters, which the exclusion reader relies on as well. The line tests walk a LineSplitter to
 * its end and compare its position with the text it was given.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/public/public_input.h"
#include "core/text/utf.h"

namespace floordraw {
namespace {

// As bounds for ParseExclusions these let every 32-bit floor through, so a refusal under them
// comes from the item's own text and not from the range.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Runs come out sorted and merged whatever the typed order: "9, 1 2 3" gives 1..3, 9. The position
// of a hyphen decides its meaning. In "5--3" the first follows a digit and marks a range, while
// the second has a digit after it and none before, so it is a sign. In "5 -8" the blank makes the
// hyphen a sign and the text two items, but in "5 - 8" no digit follows directly and it stays a
// range mark.
TEST(PublicExclusions, ForgivingInputsBecomeCanonicalRuns) {
  const struct {
    std::u16string_view typed;
    std::string canonical;
  } cases[] = {
      {u"", ""},
      {u"  ，、 ,\t", ""},
      {u"25, 1、17~19", "1, 17..19, 25"},
      {u"１７～１９，２５", "17..19, 25"},
      {u"3-5 4..8", "3..8"},     // overlapping
      {u"9, 1 2 3", "1..3, 9"},  // touching runs merge
      {u"5..5", "5"},
      {u"0007", "7"},
      {u"10 ~ 12\t1", "1, 10..12"},  // blanks around a range mark
      {u"1..3\r\n7", "1..3, 7"},
      {u"\u3000 9 \u00A0", "9"},
      // A minus sign: a digit follows and none comes just before.
      {u"-5..-3, 0", "-5..-3, 0"},
      {u"-5~-3", "-5..-3"},
      {u"-5--3", "-5..-3"},
      {u"-5 - -3", "-5..-3"},
      {u"－３－－１", "-3..-1"},
      {u"5-8", "5..8"},
      {u"5 - 8", "5..8"},
      {u"5 -8", "-8, 5"},
      {u"-2147483648..2147483647", "-2147483648..2147483647"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.typed));
    const auto parsed = ParseExclusions(c.typed, kMin, kMax);
    // An ASSERT, because std::get on the wrong alternative would throw and hide which row failed.
    ASSERT_TRUE(std::holds_alternative<std::vector<FloorRun>>(parsed));
    EXPECT_EQ(ExclusionText(std::get<std::vector<FloorRun>>(parsed)), c.canonical);
  }
}

// The message quotes the whole item, inner blanks included, so "5 ~ x, 6" names "5 ~ x". A number
// past 32 bits counts as unrecognized, not as out of range. A run that only partly leaves the
// range is refused whole: 29..31 within 1 to 30 is not cut down to 29..30.
TEST(PublicExclusions, RefusalsNameTheItemAsTyped) {
  const struct {
    std::u16string_view typed;
    std::int32_t first, last;
    std::string message;
  } cases[] = {
      {u"1, 2x, 3", kMin, kMax, "排除楼层中的“2x”无法识别！"},
      {u"abc", kMin, kMax, "排除楼层中的“abc”无法识别！"},
      {u"5.8", kMin, kMax, "排除楼层中的“5.8”无法识别！"},
      {u"1..2..3", kMin, kMax, "排除楼层中的“1..2..3”无法识别！"},
      {u"4, 5~", kMin, kMax, "排除楼层中的“5~”无法识别！"},
      {u"~5", kMin, kMax, "排除楼层中的“~5”无法识别！"},
      {u"5 ~ x, 6", kMin, kMax, "排除楼层中的“5 ~ x”无法识别！"},
      {u"+5", kMin, kMax, "排除楼层中的“+5”无法识别！"},
      {u"2147483648", kMin, kMax, "排除楼层中的“2147483648”无法识别！"},
      {u"-2147483649..0", kMin, kMax, "排除楼层中的“-2147483649..0”无法识别！"},
      {u"1, 8..3", kMin, kMax, "排除楼层中的“8..3”前一个楼层大于后一个楼层！"},
      {u"5--3", kMin, kMax, "排除楼层中的“5--3”前一个楼层大于后一个楼层！"},
      {u"0, 5", 1, 30, "排除楼层中的“0”不在起止楼层之间！"},
      {u"3, 29..31", 1, 30, "排除楼层中的“29..31”不在起止楼层之间！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.typed));
    const auto parsed = ParseExclusions(c.typed, c.first, c.last);
    ASSERT_TRUE(std::holds_alternative<Refusal>(parsed));
    EXPECT_EQ(ToUtf8(std::get<Refusal>(parsed).message), c.message);
    EXPECT_EQ(std::get<Refusal>(parsed).field, PublicField::Exclude);
  }
}

// The blanks of the record's grammar: Unicode White_Space less the line
// ends, and the same set whether text is read as UTF-16 or as UTF-8.
TEST(PublicBlanks, ExactlyTheTwentyBlanksAlikeInUtf16AndUtf8) {
  const std::u16string blanks =
      u"\t\v\f \u00A0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008"
      u"\u2009\u200A\u202F\u205F\u3000";
  for (std::uint32_t c = 1; c < 0x10000; ++c) {
    // A lone surrogate is half a character and has no UTF-8 form, so the two readings could not be
    // compared there.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const auto unit = static_cast<char16_t>(c);
    const bool blank = blanks.find(unit) != std::u16string::npos;
    ASSERT_EQ(IsBlank(unit), blank) << std::hex << c;
    const std::string utf8 = ToUtf8(std::u16string(1, unit));
    ASSERT_EQ(TrimBlanks(std::string_view(utf8)).empty(), blank) << std::hex << c;
    // Set between two letters, the character cannot be trimmed away at an end: a blank must turn
    // into one plain space, and everything else, LF and CR included, must come through byte for
    // byte.
    ASSERT_EQ(NormalizeBlanks("a" + utf8 + "b"), blank ? "a b" : "a" + utf8 + "b") << std::hex << c;
  }
}

TEST(PublicBlanks, NormalizedIsTrimmedWithEachRunOneSpace) {
  const struct {
    std::string_view text, normal;
  } cases[] = {
      {"", ""},
      {" \t\u3000", ""},
      {"a", "a"},
      {"\u00A0 a \u00A0", "a"},
      {"a  b\u2003\u2003\u2003c", "a b c"},
      {"5\v1\f8", "5 1 8"},
      {"a\u2028b\u0085c\u200Bd", "a\u2028b\u0085c\u200Bd"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeBlanks(c.text), c.normal) << c.text;
  // The forgiving readers take the new blanks too.
  const auto parsed = ParseExclusions(u"1\u2003\u20032\u202F3..5", kMin, kMax);
  // Three items separated by wide and narrow blanks alone, 1, 2 and 3..5, touch one another and
  // merge into 1..5.
  ASSERT_TRUE(std::holds_alternative<std::vector<FloorRun>>(parsed));
  EXPECT_EQ(ExclusionText(std::get<std::vector<FloorRun>>(parsed)), "1..5");
}

// CR LF counts as one end, but LF CR as two: "\r\r\n\n\n\r" splits into CR, CR LF, LF, LF and CR,
// hence five empty lines. An end at the very end of the text opens no further empty line. With
// lfOnly a CR is ordinary content and stays in the line.
TEST(PublicLines, EachEndEndsOneLineAndLfOnlyKeepsCr) {
  const struct {
    std::string_view text;
    bool lfOnly;
    std::vector<std::string_view> lines;
    bool lastEnded;
  } cases[] = {
      {"", false, {}, false},
      {"a", false, {"a"}, false},
      {"a\n", false, {"a"}, true},
      {"a\r\nb\rc\nd", false, {"a", "b", "c", "d"}, false},
      {"\r\r\n\n\n\r", false, {"", "", "", "", ""}, true},
      {"a\n\rb", false, {"a", "", "b"}, false},
      {"a\r\nb\rc\n", true, {"a\r", "b\rc"}, true},
      {"a\rb", true, {"a\rb"}, false},
  };
  for (const auto& c : cases) {
    LineSplitter splitter(c.text, 0, c.lfOnly);
    std::vector<std::string_view> lines;
    for (std::string_view line; splitter.Next(line);) {
      lines.push_back(line);
      // End is just past the line's own end.
      const auto after = static_cast<std::size_t>(line.data() - c.text.data()) + line.size();
      EXPECT_EQ(splitter.End() > after, splitter.Ended()) << c.text;
    }
    EXPECT_EQ(lines, c.lines) << c.text;
    EXPECT_EQ(splitter.End(), c.text.size()) << c.text;
    // For empty text Next never succeeds, so there is no last line to ask Ended about.
    if (!lines.empty()) {
      EXPECT_EQ(splitter.Ended(), c.lastEnded) << c.text;
    }
  }
  // From the middle on, as a record's fields are read after its header.
  LineSplitter rest("h\r\nx\ny", 3);
  std::string_view line;
  // Offset 3 lies just past "h\r\n", so the first line handed out is the one after the header.
  ASSERT_TRUE(rest.Next(line));
  EXPECT_EQ(line, "x");
}

}  // namespace
}  // namespace floordraw
