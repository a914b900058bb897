/*
 * Pins down how text becomes a 32-bit integer, or is refused, and how integers and bytes are
 * written as text. StrToInt is held to hand-written tables of accepted and refused texts, and the
 * reference converter must pass the same tables. That agreement is what lets the reference act as
 * judge for the generated texts, where no expected value is written down. Separate tests compare
 * the spellings ReadInt32 takes, over UTF-8 and UTF-16, and the output of AppendInt and AppendHex.
 */
#include "core/text/convert.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/digits.h"
#include "core/text/errors.h"
#include "core/text/utf.h"
#include "reference_convert.h"

namespace floordraw {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Written out here rather than taken from texts.h, so a changed constant shows.
std::u16string MessageFor(std::u16string_view text) {
  // The text stands between pairs of single quotes, two characters each side, not one double
  // quote.
  return u"''" + std::u16string(text) + u"'' is not a valid integer value";
}

// Traces stay readable when the text holds tabs, NULs or non-ASCII units.
std::string Escaped(std::u16string_view text) {
  std::string out = "\"";
  for (const char16_t c : text) {
    if (c >= 0x20 && c < 0x7F && c != u'"' && c != u'\\') {
      out += static_cast<char>(c);
    } else {
      // An escape is six characters, as a char16_t never needs more than four hex digits; with the
      // ending NUL that makes seven, which fits.
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(c));
      out += buffer;
    }
  }
  return out + "\"";
}

TEST(ConvertTest, AcceptsWellFormedTexts) {
  struct Case {
    std::u16string_view text;
    std::int32_t value;
  };
  // Hexadecimal digits give a 32-bit pattern, read as two's complement, and a minus then negates
  // it with wrapping. So $FFFFFFFF is -1 and -$FFFFFFFF is 1; $80000001 is -2147483647, so
  // -$80000001 is 2147483647. Decimal texts do not wrap: 2147483648 is taken only with a minus.
  // Leading zeros do not count towards the width in either base.
  const Case cases[] = {
      {u"0", 0},
      {u"-0", 0},
      {u"+0", 0},
      {u"7", 7},
      {u"+7", 7},
      {u"-12", -12},
      {u"0012", 12},
      {u" 12", 12},
      {u"    -12", -12},
      {u"  +0", 0},
      {u"2147483647", kMax},
      {u"+2147483647", kMax},
      {u"-2147483647", -kMax},
      {u"-2147483648", kMin},
      {u"000000000002147483647", kMax},
      {u"-000000000002147483648", kMin},
      {u"$1F", 31},
      {u"x1F", 31},
      {u"X1F", 31},
      {u"0x1F", 31},
      {u"0X1f", 31},
      {u"$abcDEF", 0xABCDEF},
      {u"+$1F", 31},
      {u"-$1F", -31},
      {u"-x10", -16},
      {u" -0x10", -16},
      {u"$0", 0},
      {u"0x0", 0},
      {u"-$0", 0},
      {u"$7FFFFFFF", kMax},
      {u"$80000000", kMin},
      {u"$FFFFFFFF", -1},
      {u"0xffffffff", -1},
      {u"-$FFFFFFFF", 1},
      {u"-$80000000", kMin},
      {u"-$7FFFFFFF", -kMax},
      {u"-$80000001", kMax},
      {u"$000000001", 1},
      {u"0x00000000FFFFFFFF", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Escaped(c.text));
    // Catching here turns a refusal into a failure of this one case, so the remaining rows still
    // run.
    try {
      EXPECT_EQ(StrToInt(c.text), c.value);
    } catch (const EConvertError& e) {
      ADD_FAILURE() << "rejected: " << e.what();
    }
    EXPECT_EQ(testing::ReferenceStrToInt(c.text), c.value);
  }
}

TEST(ConvertTest, RejectsMalformedTextsNamingTheWholeText) {
  using namespace std::string_view_literals;
  // The row holding a NUL needs the sv suffix: built from a plain literal, the view would end at
  // the NUL and hold just "1", which is well formed.
  const std::u16string_view cases[] = {
      // Nothing after the blanks, sign or prefix.
      u"",
      u" ",
      u"   ",
      u"-",
      u"+",
      u"  -",
      u"$",
      u"x",
      u"X",
      u"0x",
      u"0X",
      u"-0x",
      u"+$",
      // Blanks other than leading U+0020.
      u"12 ",
      u" 12  ",
      u"1 2",
      u"- 1",
      u"+ 1",
      u"$ 1",
      u"0 x1",
      u"\t1",
      u"1\t",
      u"\u00A01",
      u"\u30001",
      u"1\0"sv,
      // Signs and prefixes: one each, in that order.
      u"--1",
      u"+-1",
      u"-+1",
      u"1-",
      u"$$1",
      u"x$1",
      u"0x0x1",
      u"00x1",
      u"$-1",
      u"x+1",
      // Digits outside the base, or not ASCII.
      u"12a",
      u"1:",
      u"/1",
      u"1F",
      u"$1G",
      u"$1@",
      u"$1`",
      u"0xg",
      u"1.0",
      u"1e3",
      u"0b1",
      u"\uFF11\uFF12",
      u"1\uFF12",
      u"$\uFF11",
      u"\u0661",
      u"\xD800",
      // Out of range.
      u"2147483648",
      u"+2147483648",
      u"-2147483649",
      u"0002147483648",
      u"4294967296",
      u"99999999999",
      u"$100000000",
      u"-$100000000",
      u"$1FFFFFFFF",
      u"0x000123456789",
  };
  for (const auto text : cases) {
    SCOPED_TRACE(Escaped(text));
    try {
      const std::int32_t value = StrToInt(text);
      ADD_FAILURE() << "accepted as " << value;
    } catch (const EConvertError& e) {
      // The message must quote the text as it was passed, blanks, sign and prefix included, not
      // just the part that failed to parse.
      EXPECT_EQ(e.Message(), MessageFor(text));
    }
    EXPECT_EQ(testing::ReferenceStrToInt(text), std::nullopt);
  }
}

// Texts that are mostly near misses: random strings over the characters the
// parser branches on, and renderings of values around the limits in every
// form, now and then damaged.
class TextGenerator {
 public:
  explicit TextGenerator(std::uint64_t seed) : engine_(seed) {}

  std::u16string Next() { return Below(2) == 0 ? Scrambled() : Rendered(); }

 private:
  // Gives 0 to n - 1, and n must not be zero. The slight bias of the modulo does not matter for
  // picking test texts.
  std::uint64_t Below(std::uint64_t n) { return engine_() % n; }

  std::u16string Scrambled() {
    // Repeated characters are weights: four zeros and doubled blanks, signs and dollars make
    // plausible starts more frequent. The slash and colon sit just outside '0' to '9' in ASCII,
    // and g is the first letter past the hexadecimal digits.
    static constexpr std::u16string_view kAlphabet = u"  ++--$$xX00001278999aAfFg/:\t\uFF11\u00A0";
    // Lengths run from 0 to 14, so the empty text turns up as well.
    std::u16string text(Below(15), u' ');
    for (auto& c : text) c = kAlphabet[Below(kAlphabet.size())];
    return text;
  }

  std::uint64_t Value() {
    static constexpr std::uint64_t kEdges[] = {0, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x100000000};
    switch (Below(3)) {
      case 0:
        return engine_() & 0xFFFFFFFF;
      case 1:
        // Keeps 33 bits, so about half of these values are too large for 32 bits.
        return engine_() & 0x1FFFFFFFF;
      default:
        // Lands within two of an edge: 0x80000000 with an offset of 3 gives 0x80000001.
        return kEdges[Below(std::size(kEdges))] + Below(5) -
               2;  // below 0 wraps to a huge, rejected value
    }
  }

  std::u16string Rendered() {
    static constexpr std::u16string_view kSigns[] = {u"", u"", u"+", u"-"};
    static constexpr std::u16string_view kPrefixes[] = {u"$", u"x", u"X", u"0x", u"0X"};
    // Three texts in four get no blanks; the others get 0 to 3.
    std::u16string text(Below(4) == 0 ? Below(4) : 0, u' ');
    text += kSigns[Below(std::size(kSigns))];
    const bool hex = Below(2) == 0;
    if (hex) text += kPrefixes[Below(std::size(kPrefixes))];
    // Up to eleven extra zeros make texts longer than their value needs, which a parser counting
    // digits instead of checking the value would refuse.
    text.append(Below(3) == 0 ? Below(12) : 0, u'0');

    // The longest rendering is a 64-bit decimal of 20 digits, plus the NUL.
    char digits[24];
    std::snprintf(digits, sizeof digits, hex ? "%llX" : "%llu",
                  static_cast<unsigned long long>(Value()));
    for (const char* p = digits; *p != '\0'; ++p) {
      // Each letter's case is chosen on its own, so one text can mix both. Digits sort below 'A'
      // in ASCII and are left alone.
      const bool lower = hex && *p >= 'A' && Below(2) == 0;
      text += static_cast<char16_t>(lower ? *p - 'A' + 'a' : *p);
    }

    if (Below(8) == 0) {
      static constexpr std::u16string_view kDamage = u" -+x$0\t\uFF10";
      // The added 1 lets the character go after the last one too. The result may still be well
      // formed, as when a zero lands in front, so the reference is asked rather than a refusal
      // assumed.
      text.insert(Below(text.size() + 1), 1, kDamage[Below(kDamage.size())]);
    }
    return text;
  }

  std::mt19937_64 engine_;
};

TEST(ConvertTest, AgreesWithReferenceOnGeneratedTexts) {
  // The fixed seed lets a failure be met again on the next run.
  TextGenerator generator(20240607);
  int accepted = 0;
  int rejected = 0;
  int failures = 0;
  constexpr int kTexts = 80000;
  // Stops after ten disagreements, so a broken parser does not flood the log.
  for (int i = 0; i < kTexts && failures < 10; ++i) {
    const std::u16string text = generator.Next();
    const auto expected = testing::ReferenceStrToInt(text);
    try {
      const std::int32_t value = StrToInt(text);
      ++accepted;
      // An empty optional equals no value, so this also catches a text the reference refuses and
      // StrToInt accepts.
      if (expected != value) {
        ++failures;
        ADD_FAILURE() << Escaped(text) << " gave " << value << ", reference "
                      << (expected ? std::to_string(*expected) : "rejects");
      }
    } catch (const EConvertError& e) {
      ++rejected;
      if (expected || e.Message() != MessageFor(text)) {
        ++failures;
        ADD_FAILURE() << Escaped(text) << " threw " << e.what() << ", reference "
                      << (expected ? std::to_string(*expected) : "rejects");
      }
    }
  }
  // A generator that drifted to one outcome would leave the other untested.
  EXPECT_GT(accepted, kTexts / 10);
  // Both floors are 8000 texts. A loop cut short by failures may miss them as well, so look at the
  // earlier failures first.
  EXPECT_GT(rejected, kTexts / 10);
}

// The one writer of numbers: the extremes of each width, alike in UTF-8 and
// UTF-16, and bytes as two lowercase hex digits.
TEST(Digits, IntegersAndBytesWrittenOut) {
  // Starting from "=" shows that AppendInt adds to the string instead of replacing it.
  const auto both = [](auto value, std::string_view expected) {
    std::string utf8 = "=";
    AppendInt(utf8, value);
    EXPECT_EQ(utf8, "=" + std::string(expected));
    std::u16string utf16 = u"=";
    AppendInt(utf16, value);
    EXPECT_EQ(utf16, u"=" + std::u16string(expected.begin(), expected.end()));
  };
  both(0, "0");
  both(kMin, "-2147483648");
  both(kMax, "2147483647");
  // The magnitude of this value does not fit in its own type, so a writer that simply negates it
  // would overflow.
  both(std::numeric_limits<std::int64_t>::min(), "-9223372036854775808");
  both(std::numeric_limits<std::uint64_t>::max(), "18446744073709551615");
  both(std::uint32_t{100}, "100");
  std::string hex;
  const std::uint8_t bytes[] = {0x00, 0x09, 0x0a, 0x7f, 0xf0, 0xff};
  for (const std::uint8_t byte : bytes) AppendHex(hex, byte);
  EXPECT_EQ(hex, "00090a7ff0ff");
}

// One reader, four spellings: what each takes and the others refuse.
TEST(ReadInt32, EachSpellingTakesItsOwnForms) {
  constexpr auto kPlain = IntSpelling::Plain;
  constexpr auto kCanonical = IntSpelling::Canonical;
  constexpr auto kTyped = IntSpelling::Typed;
  constexpr auto kField = IntSpelling::Field;
  // An empty optional marks a refusal. In these rows only Canonical refuses 007, 00 and -0, only
  // Typed takes full-width digits and the full-width minus, and only Field takes a plus, a leading
  // blank or a hexadecimal prefix. A trailing blank is refused by all four.
  const struct {
    std::u16string_view text;
    std::optional<std::int32_t> plain, canonical, typed, field;
  } cases[] = {
      {u"0", 0, 0, 0, 0},
      {u"42", 42, 42, 42, 42},
      {u"-2147483648", kMin, kMin, kMin, kMin},
      {u"2147483647", kMax, kMax, kMax, kMax},
      {u"007", 7, {}, 7, 7},
      {u"-0", 0, {}, 0, 0},
      {u"00", 0, {}, 0, 0},
      {u"2147483648", {}, {}, {}, {}},
      {u"-2147483649", {}, {}, {}, {}},
      {u"99999999999999999999", {}, {}, {}, {}},
      {u"０４２", {}, {}, 42, {}},
      {u"－5", {}, {}, -5, {}},
      {u"", {}, {}, {}, {}},
      {u"-", {}, {}, {}, {}},
      {u"+5", {}, {}, {}, 5},
      {u" 5", {}, {}, {}, 5},
      {u"5 ", {}, {}, {}, {}},
      {u"--5", {}, {}, {}, {}},
      {u"1e3", {}, {}, {}, {}},
      {u"$1F", {}, {}, {}, 31},
      {u"0x80000000", {}, {}, {}, kMin},
  };
  for (const auto& c : cases) {
    const std::string utf8 = ToUtf8(c.text);
    EXPECT_EQ(ReadInt32(utf8, kPlain), c.plain) << utf8;
    EXPECT_EQ(ReadInt32(utf8, kCanonical), c.canonical) << utf8;
    EXPECT_EQ(ReadInt32(c.text, kPlain), c.plain) << utf8;
    EXPECT_EQ(ReadInt32(c.text, kCanonical), c.canonical) << utf8;
    EXPECT_EQ(ReadInt32(c.text, kTyped), c.typed) << utf8;
    EXPECT_EQ(ReadInt32(c.text, kField), c.field) << utf8;
    // Full-width forms are several bytes in UTF-8: never a digit there.
    EXPECT_EQ(ReadInt32(utf8, kTyped), c.plain) << utf8;
  }
}

}  // namespace
}  // namespace floordraw
