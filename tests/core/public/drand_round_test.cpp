#include "core/public/drand_round.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "core/public/characters.h"
#include "core/text/utf.h"
#include "json_reader.h"

namespace floordraw {
namespace {

struct Suggestion {
  std::int64_t closing;
  std::uint64_t round;
  std::int64_t time;
  std::string source;  // UTF-8
};

// The table the verification page's tests read too: what the windows write
// for a closing time is what the page reads back as the round.
std::vector<Suggestion> Suggestions() {
  std::ifstream in(FLOORDRAW_DRAND_SUGGESTION, std::ios::binary);
  std::vector<Suggestion> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line.starts_with('#')) continue;
    std::istringstream fields(line);
    Suggestion row;
    fields >> row.closing >> row.round >> row.time;
    fields.ignore(1);
    std::getline(fields, row.source);
    rows.push_back(row);
  }
  return rows;
}

TEST(DrandRound, FirstRoundAfterTheClosingTimeItsTimeAndSource) {
  const auto rows = Suggestions();
  ASSERT_GE(rows.size(), 5u);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.closing);
    EXPECT_EQ(QuicknetRoundAfter(row.closing), row.round);
    EXPECT_EQ(QuicknetRoundTime(row.round), row.time);
    EXPECT_GT(row.time, row.closing);
    if (row.round > 1) {
      EXPECT_LE(QuicknetRoundTime(row.round - 1), row.closing);
    }
    EXPECT_EQ(ToUtf8(QuicknetSource(row.round)), row.source);
  }
}

TEST(DrandRound, BeijingTimeIsUtcPlusEightAllYear) {
  const struct {
    std::int64_t seconds;
    const char16_t* text;
  } cases[] = {
      {1797768003, u"2026-12-20 20:00:03"},  // round 34988213
      {1783166400, u"2026-07-04 20:00:00"},  // no daylight saving in summer
      {1692803367, u"2023-08-23 23:09:27"},  // quicknet's genesis
      {1709164800, u"2024-02-29 08:00:00"},  // a leap day
      {1735660800, u"2025-01-01 00:00:00"},  // the new year in Beijing, not yet in UTC
      {0, u"1970-01-01 08:00:00"},          {-28801, u"1969-12-31 23:59:59"},
      {4107513599, u"2100-02-28 23:59:59"},  // 2100 is not a leap year
      {4107513600, u"2100-03-01 00:00:00"}, {253402271999, u"9999-12-31 23:59:59"},
  };
  for (const auto& c : cases) EXPECT_EQ(BeijingTimeText(c.seconds), c.text) << c.seconds;
}

TEST(DrandRound, UtcTimeIsTheSameClockEightHoursBehind) {
  const struct {
    std::int64_t seconds;
    const char16_t* text;
  } cases[] = {
      {1797771600, u"2026-12-20 13:00:00"},  // round 34989412, 21:00 in Beijing
      {1692803367, u"2023-08-23 15:09:27"},  // quicknet's genesis
      {1735660800, u"2024-12-31 16:00:00"},  // the new year in Beijing, not yet in UTC
      {1709251199, u"2024-02-29 23:59:59"},  // a leap day's last second
      {0, u"1970-01-01 00:00:00"},
      {-1, u"1969-12-31 23:59:59"},
      {253402300799, u"9999-12-31 23:59:59"},
  };
  for (const auto& c : cases) EXPECT_EQ(UtcTimeText(c.seconds), c.text) << c.seconds;
}

TEST(DrandRound, LineNamesTheRoundAndItsBeijingTime) {
  EXPECT_EQ(QuicknetRoundLine(1797768000),
            u"截止后的第一轮：第 34988213 轮，北京时间 2026-12-20 20:00:03 产生");
  // Before genesis: round 1, at genesis.
  EXPECT_EQ(QuicknetRoundLine(0), u"截止后的第一轮：第 1 轮，北京时间 2023-08-23 23:09:27 产生");
}

// The rule's table, read by every verifier's tests: each source, written as
// a JSON string so that any character can be, with the round it names or -.
TEST(DrandRound, EachSourceOfTheTableNamesItsRound) {
  std::ifstream in(FLOORDRAW_DRAND_ROUNDS, std::ios::binary);
  ASSERT_TRUE(in);
  int rows = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line.starts_with('#')) continue;
    SCOPED_TRACE(line);
    std::istringstream fields(line);
    std::string literal, round, what;
    std::getline(fields, literal, '\t');
    std::getline(fields, round, '\t');
    ASSERT_TRUE(std::getline(fields, what)) << "three columns";
    const std::optional<testing::Json> source = testing::JsonReader::Read(literal);
    ASSERT_TRUE(source && std::holds_alternative<std::string>(source->value))
        << "not a JSON string: " << literal;
    const std::optional<std::uint64_t> named =
        QuicknetRoundNamed(std::get<std::string>(source->value));
    EXPECT_EQ(named ? std::to_string(*named) : "-", round) << what;
    ++rows;
  }
  EXPECT_GT(rows, 0);
}

// What the round picker writes into the source is read back as that round,
// at both ends of the rounds a source can name.
TEST(DrandRound, ThePickersSourceNamesItsRound) {
  for (const std::uint64_t round :
       {std::uint64_t{1}, std::uint64_t{9}, std::uint64_t{10}, std::uint64_t{34989412},
        std::uint64_t{1000000000}, std::uint64_t{9999999999}}) {
    EXPECT_EQ(QuicknetRoundNamed(ToUtf8(QuicknetSource(round))), round);
  }
}

std::string Utf8Of(char32_t c) {
  std::u16string units;
  if (c >= 0x10000) {
    units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
    units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
  } else {
    units += static_cast<char16_t>(c);
  }
  return ToUtf8(units);
}

// The ends of every range in the tables: one past an end is a character the
// audience reads like any other, or no digit.
TEST(Characters, HiddenCharactersAndDigitsAtTheEndsOfTheirRanges) {
  const char32_t hidden[] = {
      0x0000,  0x001F,  0x007F,  0x009F,  0x00AD,   0x034F,   0x061C,   0x115F,   0x1160,
      0x17B4,  0x17B5,  0x180B,  0x180F,  0x200B,   0x200F,   0x2028,   0x2029,   0x202A,
      0x202E,  0x2060,  0x206F,  0x3164,  0xE000,   0xF8FF,   0xFDD0,   0xFDEF,   0xFE00,
      0xFE0F,  0xFEFF,  0xFFA0,  0xFFF0,  0xFFF8,   0xFFFE,   0xFFFF,   0x1BCA0,  0x1BCA3,
      0x1D173, 0x1D17A, 0x1FFFE, 0x1FFFF, 0xDFFFE,  0xDFFFF,  0xE0000,  0xE0FFF,  0xEFFFE,
      0xF0000, 0xFFFFD, 0xFFFFE, 0xFFFFF, 0x100000, 0x10FFFD, 0x10FFFE, 0x10FFFF,
  };
  // 0x200A is a blank, 0x00A0 too: gone before the source is looked at, and
  // no reason to refuse one left in.
  const char32_t seen[] = {
      0x0020,  0x007E,  0x00A0,  0x00AC,  0x00AE,  0x034E,  0x0350,  0x061B,  0x115E,
      0x1161,  0x17B3,  0x17B6,  0x180A,  0x1810,  0x200A,  0x2010,  0x2027,  0x202F,
      0x205F,  0x2070,  0x3163,  0x3165,  0xF900,  0xFDCF,  0xFDF0,  0xFDFF,  0xFE10,
      0xFEFE,  0xFF00,  0xFF9F,  0xFFA1,  0xFFEF,  0xFFF9,  0xFFFD,  0x10000, 0x1BC9F,
      0x1BCA4, 0x1D172, 0x1D17B, 0x1FFFD, 0xDFFFD, 0xE1000, 0xEFFFD,
  };
  const char32_t digits[] = {0x0030,  0x0039,  0x0660,  0x0669,  0x0966,  0x096F,
                             0x1810,  0xFF10,  0xFF19,  0x116C9, 0x116D0, 0x116E3,
                             0x1D7CE, 0x1D7FF, 0x1E5F1, 0x1E5FA, 0x1FBF0, 0x1FBF9};
  // Past the ends, and look-alikes of other kinds: ², ①, 〇, 一.
  const char32_t notDigits[] = {0x0000,  0x002F,  0x003A,  0x065F,  0x066A,  0x180F,  0xFF0F,
                                0xFF1A,  0x116CA, 0x116CF, 0x116E4, 0x1D7CD, 0x1D800, 0x1E5F0,
                                0x1E5FB, 0x1FBFA, 0x00B2,  0x2460,  0x3007,  0x4E00,  0x10FFFF};
  const auto in = [](char32_t c) { return "a " + Utf8Of(c) + " b"; };
  for (const char32_t c : hidden) {
    EXPECT_EQ(FirstHiddenCharacter(in(c)), c) << CodePointName(c);
    EXPECT_EQ(FirstNonAsciiCharacter(in(c)), c) << CodePointName(c);
  }
  for (const char32_t c : seen) {
    EXPECT_EQ(FirstHiddenCharacter(in(c)), std::nullopt) << CodePointName(c);
    const bool ascii = c >= 0x20 && c <= 0x7E;
    EXPECT_EQ(FirstNonAsciiCharacter(in(c)), ascii ? std::nullopt : std::optional(c))
        << CodePointName(c);
  }
  for (const char32_t c : digits) EXPECT_TRUE(IsAnyDigit(c)) << CodePointName(c);
  for (const char32_t c : notDigits) EXPECT_FALSE(IsAnyDigit(c)) << CodePointName(c);
}

TEST(Characters, TheFirstRefusedCharacterIsNamed) {
  EXPECT_EQ(FirstHiddenCharacter("第\u200C 1 轮\u200B"), U'\u200C');
  EXPECT_EQ(FirstHiddenCharacter("drand quicknet 第 1 轮，３ 号"), std::nullopt);
  EXPECT_EQ(FirstNonAsciiCharacter("5 1 8 ８\u200B"), U'８');
  EXPECT_EQ(FirstNonAsciiCharacter("5 1 8 ~!"), std::nullopt);
  const struct {
    char32_t c;
    const char* name;
  } names[] = {{0x0, "U+0000"},
               {0xAD, "U+00AD"},
               {0x200B, "U+200B"},
               {0x1D173, "U+1D173"},
               {0x10FFFF, "U+10FFFF"}};
  for (const auto& n : names) EXPECT_EQ(CodePointName(n.c), n.name);
}

}  // namespace
}  // namespace floordraw
