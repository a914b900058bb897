/*
 * Feeds whole texts of public draw records to VerifyRecord and checks what comes back: verified,
 * unreadable with a problem and mostly a line, or differing with the claim beside the
 * recomputation. Most cases start from one good record, kRecord, and change a single place in it
 * with Replaced or its line ends with EachLine, so a case stays valid only while kRecord keeps the
 * text it looks for. The changed text goes through Outcome, which turns a cancelled verification
 * into a test failure, and ExpectUnreadable compares the refusal with a table row. Other tests
 * build records with MustPlan, MustDraw and RecordText, stop a verification through a
 * DrawProgress, or read committed records from the data directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/public/public_record.h"
#include "core/public/report_texts.h"
#include "core/text/utf.h"
#include "public_draw_examples.h"
#include "public_support.h"

namespace floordraw {
namespace {

using testing::kSha256;
using Floors = std::vector<std::int32_t>;

}  // namespace

// Failures show the difference as printed, not its bytes.
void PrintTo(const RecordDifference& d, std::ostream* out) {
  *out << KeyName(d.key) << ": " << PrintedClaim(d) << " / " << PrintedRecomputation(d);
}

namespace {

constexpr std::string_view kRecord = testing::kExclusionsRecord;
// The fingerprint kRecord ends with, spelled out so that cases can cut it, recase it and expect it
// back. It has to change together with kRecord: Replaced fails a test whose text it cannot find.
constexpr std::string_view kFingerprint =
    "25a98cb62fbf8aa7aac4542af602fb6e92596422dedc040b454cceb288edad24";

// The twenty blanks, in UTF-8.
const std::string_view kBlanks[] = {"\t",     "\v",     "\f",     " ",      "\u00A0",
                                    "\u1680", "\u2000", "\u2001", "\u2002", "\u2003",
                                    "\u2004", "\u2005", "\u2006", "\u2007", "\u2008",
                                    "\u2009", "\u200A", "\u202F", "\u205F", "\u3000"};

// Changes the first occurrence and no later one, so `from` must be long enough to hit the intended
// line: "first: 1" does, while a bare "1" would already match inside the header's "-v1".
std::string Replaced(std::string_view text, std::string_view from, std::string_view to) {
  std::string out(text);
  const std::size_t at = out.find(from);
  // A missing `from` would leave the record as it was and let a case test nothing, so it counts as
  // a failure. The unchanged copy is returned because a function with a result cannot use ASSERT.
  if (at == std::string::npos) {
    ADD_FAILURE() << "no " << from;
    return out;
  }
  return out.replace(at, from.size(), to);
}

// Each line of `text` between `before` and `after`, which replaces its "\n".
std::string EachLine(std::string_view text, std::string_view before, std::string_view after) {
  std::string out;
  std::istringstream lines{std::string(text)};
  // getline drops the "\n" and yields no extra empty line after a final one, so a record of ten
  // lines gives ten pieces. A last line without an end gets `after` too.
  for (std::string line; std::getline(lines, line);)
    out += std::string(before) + line + std::string(after);
  return out;
}

// `maxBytes` is passed on so that the size limit can be tested with a text of a few hundred bytes
// instead of one above kMaxRecordBytes.
RecordOutcome Outcome(std::string_view record, std::uint64_t maxBytes = kMaxRecordBytes) {
  const std::optional<RecordOutcome> outcome = VerifyRecord(record, kSha256, {}, nullptr, maxBytes);
  // No progress object is given, so nothing asks for a cancel and an empty result is an error
  // here. The default outcome lets the caller's own checks run on and report as well.
  if (!outcome) {
    ADD_FAILURE() << "cancelled";
    return {};
  }
  return *outcome;
}

std::string Describe(const RecordOutcome& outcome) {
  std::ostringstream out;
  out << "verdict " << static_cast<int>(outcome.verdict);
  if (const auto& u = outcome.unreadable) {
    out << ", " << ProblemCode(u->problem) << " line " << u->line.value_or(0) << " key "
        << KeyName(u->key) << " item \"" << u->item << "\" canonical \"" << u->canonical << "\"";
  }
  for (const RecordDifference& d : outcome.differences) {
    out << "\n" << KeyName(d.key) << ": " << PrintedClaim(d) << " / " << PrintedRecomputation(d);
  }
  return out.str();
}

// The cases change the form and keep the meaning: line ends, blanks around lines and items, blank
// lines between lines, a byte order mark, hex digits in upper case. In the last case the line that
// asks about the header is no header, since other words share its line, so the "first: 7" below it
// is not read, nor is the "first: 99" after the fingerprint.
TEST(RecordGrammar, ForumMangledCopiesStillVerify) {
  const std::string cases[] = {
      std::string(kRecord),
      EachLine(kRecord, "", "\r\n"),
      EachLine(kRecord, "", "\r"),
      EachLine(kRecord, "", " \t\u00A0\n"),
      EachLine(kRecord, "\u3000 ", "\n"),
      "\xEF\xBB\xBF" + std::string(kRecord),
      "\n\r\n  \n" + std::string(kRecord) + "\n\n \n",
      EachLine(kRecord, "", "\n\n"),
      EachLine(kRecord, "", "\r\r\n"),
      "\xEF\xBB\xBF\r\n" + EachLine(kRecord, " ", "  \r\n") + "\r\n",
      std::string(kRecord.substr(0, kRecord.size() - 1)),  // no end to the last line
      Replaced(kRecord, "winners: 4, 10, 13", "winners: 4,10 ,  13"),
      Replaced(kRecord, "exclude: 1, 17..19, 25", "exclude:1 ,17..19,\u300025"),
      Replaced(kRecord, "first: 1", "first:1"),
      Replaced(kRecord, kFingerprint,
               "25A98CB62FBF8AA7AAC4542AF602FB6E92596422DEDC040B454CCEB288EDAD24"),
      // Fewer replacements than were drawn: the first ones, still.
      Replaced(kRecord, "replacements: 26, 28", "replacements: 26"),
      // The post around it, the header line quoted again after the record's end.
      "网友甲：恭喜！\nfloordraw-draw-v1 是什么？\nfirst: 7\n" + std::string(kRecord) +
          "以上是记录。\nfirst: 99\n",
  };
  for (const std::string& record : cases) {
    SCOPED_TRACE(record);
    const RecordOutcome outcome = Outcome(record);
    EXPECT_TRUE(outcome.Verified()) << Describe(outcome);
  }
}

// Each blank at each place a forum puts one: line ends, around values and
// list items, and in runs within the source and the value, which are hashed
// with each run made one space.
TEST(RecordGrammar, EveryBlankKindIsTrimmedAndRunsBecomeOneSpace) {
  // The source and the value each hold single spaces, which gives the cases places to widen into
  // runs. The record is drawn and fingerprinted from the normalized text, so it verifies only if
  // the reader reduces each run to the same one space.
  const PublicPlan plan =
      testing::MustPlan({1, 500, 3, u"1, 17..19, 25", u"drand 第 1 轮 randomness"}, u"5 1 8", 2);
  const std::string spaced = RecordText(plan, testing::MustDraw(plan), kSha256);
  for (const std::string_view blank : kBlanks) {
    const std::string b(blank);
    // Most of these blanks look alike in a log, so the trace shows the character's number.
    SCOPED_TRACE(static_cast<int>(FromUtf8(b).front()));
    // In turn: the blank at both ends of each line, around the first list comma (in the
    // exclusions), in runs inside the source and the value, and directly after a key's colon in
    // place of the space. With U+3000 the third case turns "5 1" into "5", U+3000, space, "1",
    // which must be hashed as "5 1".
    const std::string cases[] = {
        EachLine(spaced, b, b + "\n"),
        Replaced(spaced, ", ", b + "," + b + b),
        Replaced(Replaced(spaced, "第 1 轮", b + "第" + b + b + "1 轮"), "5 1", "5" + b + " 1"),
        Replaced(spaced, "value: ", "value:" + b),
    };
    for (const std::string& record : cases) {
      const RecordOutcome outcome = Outcome(record);
      EXPECT_TRUE(outcome.Verified()) << record << "\n" << Describe(outcome);
    }
  }
  // Blanks and the writer agree: the announcement has the run as one space.
  const Announcement announced = testing::MustAnnounce(
      {1, 500, 3, u"1, 17..19, 25", u"drand\u00A0\u00A0第 1\u3000\t轮 randomness"});
  EXPECT_EQ(announced.source, "drand 第 1 轮 randomness");
  EXPECT_EQ(testing::MustPlan({1, 500, 3, u"", u"s"}, u"5\u2003 1\u00A0\t8", 0).value, "5 1 8");
}

// One refusal to expect. `line` is empty for problems of the text as a whole, such as a missing
// header or bytes that are not UTF-8. `key` and `item` have defaults so that rows without them can
// stay short.
struct Unreadable {
  const char* what;
  std::string record;
  RecordProblem problem;
  std::optional<std::uint64_t> line;
  RecordKey key = RecordKey::First;
  std::string item = {};
};

// Checks one refusal in full: the verdict, no differences beside it, the problem, the line and the
// item. The item is compared for every problem, so a row that leaves it out expects an empty one.
// Problems are compared by their codes, which makes a failure readable.
void ExpectUnreadable(const Unreadable& c, std::uint64_t maxBytes = kMaxRecordBytes) {
  SCOPED_TRACE(c.what);
  const RecordOutcome outcome = Outcome(c.record, maxBytes);
  ASSERT_TRUE(outcome.unreadable) << Describe(outcome);
  EXPECT_EQ(outcome.verdict, RecordVerdict::Unreadable);
  EXPECT_TRUE(outcome.differences.empty());
  const RecordUnreadable& u = *outcome.unreadable;
  EXPECT_EQ(ProblemCode(u.problem), ProblemCode(c.problem)) << Describe(outcome);
  EXPECT_EQ(u.line, c.line) << Describe(outcome);
  // The key is compared for these four problems, which can arise at more than one key. Rows with
  // another problem, such as NoHeader, may leave it at its default.
  if (c.problem == RecordProblem::ExpectedKey || c.problem == RecordProblem::EndsEarly ||
      c.problem == RecordProblem::BadNumber || c.problem == RecordProblem::EmptyItem) {
    EXPECT_EQ(KeyName(u.key), KeyName(c.key));
  }
  EXPECT_EQ(u.item, c.item);
}

TEST(RecordGrammar, BytesLinesAndWhereTheRecordIs) {
  using P = RecordProblem;
  const std::string record(kRecord);
  const Unreadable cases[] = {
      {"empty", "", P::NoHeader, std::nullopt},
      {"blanks only", " \n\u3000\r\n", P::NoHeader, std::nullopt},
      {"another version", Replaced(kRecord, "-v1", "-v2"), P::NoHeader, std::nullopt},
      {"a capital in the header", Replaced(kRecord, "floordraw", "Floordraw"), P::NoHeader,
       std::nullopt},
      {"text after the header", Replaced(kRecord, "-v1", "-v1 记录"), P::NoHeader, std::nullopt},
      {"a line end that is not one", Replaced(kRecord, "-v1\n", "-v1\u2028"), P::NoHeader,
       std::nullopt},
      {"two records", record + record, P::TwoHeaders, 11},
      {"a header after the fingerprint", record + "\n  floordraw-draw-v1\u00A0\n", P::TwoHeaders,
       12},
      {"GBK", "floordraw-draw-v1\nsource: \xB1\xC8\xCC\xD8\n", P::NotUtf8, std::nullopt},
      {"an overlong slash", record + "\xC0\xAF", P::NotUtf8, std::nullopt},
      {"a surrogate", Replaced(kRecord, "哈希", "\xED\xA0\x80"), P::NotUtf8, std::nullopt},
      {"past U+10FFFF", Replaced(kRecord, "哈希", "\xF4\x90\x80\x80"), P::NotUtf8, std::nullopt},
      {"a character cut short at the end", record + "\xE5\x93", P::NotUtf8, std::nullopt},
      // The bytes come first: a second header is not even looked for.
      {"not UTF-8 and two headers", record + record + "\xFF", P::NotUtf8, std::nullopt},
      {"only the header", "floordraw-draw-v1\n", P::EndsEarly, std::nullopt, RecordKey::First},
      {"cut before the fingerprint",
       Replaced(kRecord, "fingerprint: " + std::string(kFingerprint) + "\n", ""), P::EndsEarly,
       std::nullopt, RecordKey::Fingerprint},
  };
  for (const Unreadable& c : cases) ExpectUnreadable(c);

  // A character across the megabyte where the UTF-8 check looks at a cancel.
  const std::string megabyte((1 << 20) - 1, 'x');
  EXPECT_TRUE(Outcome(megabyte + "比\n" + record).Verified());
  ExpectUnreadable({"a character cut short across the megabyte", megabyte + "\xE6\xAF\n" + record,
                    P::NotUtf8, std::nullopt});
  ExpectUnreadable({"a stray byte after the megabyte", megabyte + "比\x80\n" + record, P::NotUtf8,
                    std::nullopt});

  // Larger than the limit: refused before anything else is looked at.
  ExpectUnreadable({"one byte too large", record + "\xFF", P::TooLarge, std::nullopt},
                   record.size());
  EXPECT_TRUE(Outcome(record, record.size()).Verified());
  EXPECT_EQ(kMaxRecordBytes, 268435456u);
}

// Line numbers count every line from the text's start, each line end once.
TEST(RecordGrammar, LineNumbersCountEachKindOfLineEnd) {
  using P = RecordProblem;
  const std::string bad = Replaced(kRecord, "count: 3", "count: 03");
  const Unreadable cases[] = {
      {"LF", bad, P::BadNumber, 4, RecordKey::Count, "03"},
      {"CR LF", EachLine(bad, "", "\r\n"), P::BadNumber, 4, RecordKey::Count, "03"},
      {"CR", EachLine(bad, "", "\r"), P::BadNumber, 4, RecordKey::Count, "03"},
      {"CR CR LF: a blank line between", EachLine(bad, "", "\r\r\n"), P::BadNumber, 7,
       RecordKey::Count, "03"},
      {"LF CR: a blank line between", EachLine(bad, "", "\n\r"), P::BadNumber, 7, RecordKey::Count,
       "03"},
      {"two lines before the record", "恭喜！\r\n\n" + bad, P::BadNumber, 6, RecordKey::Count,
       "03"},
      {"U+0085, U+2028 and U+2029 are no line ends", "a\u0085b\u2028c\u2029d\n" + bad, P::BadNumber,
       5, RecordKey::Count, "03"},
      {"a vertical tab and a form feed are blanks, not line ends", "a\vb\fc\n" + bad, P::BadNumber,
       5, RecordKey::Count, "03"},
  };
  for (const Unreadable& c : cases) ExpectUnreadable(c);
}

TEST(RecordGrammar, KeysInTheirOrderEachOnce) {
  using P = RecordProblem;
  using K = RecordKey;
  const Unreadable cases[] = {
      {"upper case", Replaced(kRecord, "count:", "Count:"), P::ExpectedKey, 4, K::Count},
      {"a space before the colon", Replaced(kRecord, "count:", "count :"), P::ExpectedKey, 4,
       K::Count},
      {"a no-break space before the colon", Replaced(kRecord, "count:", "count\u00A0:"),
       P::ExpectedKey, 4, K::Count},
      {"a full-width colon", Replaced(kRecord, "count:", "count："), P::ExpectedKey, 4, K::Count},
      {"no colon", Replaced(kRecord, "count:", "count"), P::ExpectedKey, 4, K::Count},
      {"a longer key", Replaced(kRecord, "count:", "counts:"), P::ExpectedKey, 4, K::Count},
      {"a line missing", Replaced(kRecord, "first: 1\n", ""), P::ExpectedKey, 2, K::First},
      {"two lines swapped",
       Replaced(Replaced(kRecord, "first: 1\n", ""), "last: 30\n", "last: 30\nfirst: 1\n"),
       P::ExpectedKey, 2, K::First},
      {"a line repeated", Replaced(kRecord, "count: 3\n", "count: 3\ncount: 3\n"), P::ExpectedKey,
       5, K::Exclude},
      {"a line of its own between", Replaced(kRecord, "value:", "note: 已核对\nvalue:"),
       P::ExpectedKey, 7, K::Value},
      {"replacements left out", Replaced(kRecord, "replacements: 26, 28\n", ""), P::ExpectedKey, 9,
       K::ReplacementList},
      {"the fingerprint key upper case", Replaced(kRecord, "fingerprint", "Fingerprint"),
       P::ExpectedKey, 10, K::Fingerprint},
  };
  for (const Unreadable& c : cases) ExpectUnreadable(c);
}

// A number has one spelling: an optional minus, no plus, no leading zero, ASCII digits, within 32
// bits. The two range cases are one past each end, 2147483648 and -2147483649. Commas split lists
// but not single numbers, so "last: 1,000" is shown whole, and so are winners set apart by Chinese
// commas, which split nothing. "0" and "-3" are well-formed numbers, so a count of them is
// CountBelowOne and not BadNumber.
TEST(RecordGrammar, NumbersAsARecordWritesThem) {
  using P = RecordProblem;
  using K = RecordKey;
  const auto count = [](std::string_view written) {
    return Replaced(kRecord, "count: 3", "count: " + std::string(written));
  };
  const auto winners = [](std::string_view written) {
    return Replaced(kRecord, "winners: 4, 10, 13", "winners: " + std::string(written));
  };
  const Unreadable cases[] = {
      {"a plus", count("+3"), P::BadNumber, 4, K::Count, "+3"},
      {"a leading zero", count("03"), P::BadNumber, 4, K::Count, "03"},
      {"minus zero", Replaced(kRecord, "first: 1", "first: -0"), P::BadNumber, 2, K::First, "-0"},
      {"full-width digits", count("３"), P::BadNumber, 4, K::Count, "３"},
      {"an exponent", count("3e0"), P::BadNumber, 4, K::Count, "3e0"},
      {"a decimal point", count("3.0"), P::BadNumber, 4, K::Count, "3.0"},
      {"grouped", Replaced(kRecord, "last: 30", "last: 1,000"), P::BadNumber, 3, K::Last, "1,000"},
      {"a blank inside", count("1 2"), P::BadNumber, 4, K::Count, "1 2"},
      {"nothing", count(""), P::BadNumber, 4, K::Count, ""},
      {"past 32 bits", Replaced(kRecord, "last: 30", "last: 2147483648"), P::BadNumber, 3, K::Last,
       "2147483648"},
      {"below 32 bits", Replaced(kRecord, "first: 1", "first: -2147483649"), P::BadNumber, 2,
       K::First, "-2147483649"},
      {"a winner with a leading zero", winners("4, 010, 13"), P::BadNumber, 8, K::WinnerList,
       "010"},
      {"a winner with a plus", winners("+4, 10, 13"), P::BadNumber, 8, K::WinnerList, "+4"},
      {"full-width winners", winners("４, 10, 13"), P::BadNumber, 8, K::WinnerList, "４"},
      {"Chinese commas", winners("4，10，13"), P::BadNumber, 8, K::WinnerList, "4，10，13"},
      {"a replacement of minus zero", Replaced(kRecord, "26, 28", "26, -0"), P::BadNumber, 9,
       K::ReplacementList, "-0"},
      {"a long item is cut for showing", winners(std::string(5000, '7')), P::BadNumber, 8,
       K::WinnerList, std::string(40, '7') + "…"},
      {"an empty item", winners("4,, 10, 13"), P::EmptyItem, 8, K::WinnerList},
      {"a trailing comma", winners("4, 10, 13,"), P::EmptyItem, 8, K::WinnerList},
      {"a leading comma", winners(", 4, 10, 13"), P::EmptyItem, 8, K::WinnerList},
      {"a blank item", winners("4, \u3000, 13"), P::EmptyItem, 8, K::WinnerList},
      {"replacements of one comma", Replaced(kRecord, "26, 28", ","), P::EmptyItem, 9,
       K::ReplacementList},
      // Items from left to right: the first at fault is named.
      {"a bad item before an empty one", winners("x,, 4"), P::BadNumber, 8, K::WinnerList, "x"},
      {"an empty item before a bad one", winners("4,, x"), P::EmptyItem, 8, K::WinnerList},
      {"count zero", count("0"), P::CountBelowOne, 4, K::Count},
      {"count negative", count("-3"), P::CountBelowOne, 4, K::Count},
  };
  for (const Unreadable& c : cases) ExpectUnreadable(c);
}

// Exclusions that can be read but are written another way are refused with the canonical text
// beside them, rather than silently normalized. That text is sorted, with touching and overlapping
// ranges joined: 17..18 and 19 become 17..19, 1 and 2 become 1..2, 17..19 and 19..25 become
// 17..25. A range of one floor, 17..17, becomes 17, and 19..17 is turned round.
TEST(RecordGrammar, ExclusionsOnlyAsTheAnnouncementWritesThem) {
  const struct {
    std::string_view written;
    RecordProblem problem;
    std::string_view detail;  // the item, or the canonical text
  } cases[] = {
      {"25, 1, 17..19", RecordProblem::ExcludeNotCanonical, "1, 17..19, 25"},
      {"1, 17..18, 19, 25", RecordProblem::ExcludeNotCanonical, "1, 17..19, 25"},
      {"1, 2, 17..19, 25", RecordProblem::ExcludeNotCanonical, "1..2, 17..19, 25"},
      {"1, 17..19, 19..25", RecordProblem::ExcludeNotCanonical, "1, 17..25"},
      {"1, 17..19, 17..19, 25", RecordProblem::ExcludeNotCanonical, "1, 17..19, 25"},
      {"1, 17..17, 25", RecordProblem::ExcludeNotCanonical, "1, 17, 25"},
      {"1, 19..17, 25", RecordProblem::ExcludeNotCanonical, "1, 17..19, 25"},
      {"1, 17 ..19, 25", RecordProblem::BadNumber, "17 ..19"},
      {"1, 17..\u00A019, 25", RecordProblem::BadNumber, "17..\u00A019"},
      {"1, 17~19, 25", RecordProblem::BadNumber, "17~19"},
      {"1, 17-19, 25", RecordProblem::BadNumber, "17-19"},
      {"1, 17...19, 25", RecordProblem::BadNumber, "17...19"},
      {"1, 17..19..21, 25", RecordProblem::BadNumber, "17..19..21"},
      {"1, 17.., 25", RecordProblem::BadNumber, "17.."},
      {"1, 017..19, 25", RecordProblem::BadNumber, "017..19"},
      // Every item is read before the order is looked at.
      {"25, 1, x", RecordProblem::BadNumber, "x"},
      {"25, 1,, 3", RecordProblem::EmptyItem, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    const RecordOutcome outcome =
        Outcome(Replaced(kRecord, "exclude: 1, 17..19, 25", "exclude: " + std::string(c.written)));
    ASSERT_TRUE(outcome.unreadable) << Describe(outcome);
    const RecordUnreadable& u = *outcome.unreadable;
    EXPECT_EQ(ProblemCode(u.problem), ProblemCode(c.problem));
    EXPECT_EQ(u.line, 5u);
    EXPECT_EQ(u.key, RecordKey::Exclude);
    // The `detail` column has two uses: the canonical text for ExcludeNotCanonical, otherwise the
    // item at fault, which is empty for EmptyItem.
    EXPECT_EQ(c.problem == RecordProblem::ExcludeNotCanonical ? u.canonical : u.item, c.detail);
  }
}

// Characters are named as U+ with at least four hex digits, since many of them cannot be seen. A
// lone zero width space is not a blank, so it gives a character problem and not an empty line's.
// With faults on two lines the earlier line is reported: source, then value, then fingerprint.
TEST(RecordGrammar, SourceValueAndFingerprintLines) {
  using P = RecordProblem;
  using K = RecordKey;
  // The literal with \x7F is written in two parts because a \x escape takes in every hex digit
  // after it, and the "b3" that follows would become part of the number. The fingerprint with "0x"
  // in place of its first two digits still has 64 characters, so it is the x that is refused and
  // not the length.
  const Unreadable cases[] = {
      {"no source", Replaced(kRecord, "source: 比特币区块 900000 的哈希", "source:"),
       P::EmptySource, 6, K::Source},
      {"a source of blanks",
       Replaced(kRecord, "source: 比特币区块 900000 的哈希", "source: \u3000\v"), P::EmptySource, 6,
       K::Source},
      {"no value", Replaced(kRecord, "value: 00000000000000000001a2b3c4d5e6f", "value:"),
       P::EmptyValue, 7, K::Value},
      {"a value of blanks",
       Replaced(kRecord, "value: 00000000000000000001a2b3c4d5e6f", "value:\u00A0 \u2003"),
       P::EmptyValue, 7, K::Value},
      // A source the audience reads one way and a verifier hashes another.
      {"a zero width space in the source", Replaced(kRecord, "900000 的", "900000\u200B 的"),
       P::SourceCharacter, 6, K::Source, "U+200B"},
      {"a source of a zero width space alone, not a blank",
       Replaced(kRecord, "source: 比特币区块 900000 的哈希", "source: \u200B"), P::SourceCharacter,
       6, K::Source, "U+200B"},
      {"a right-to-left override in the source", Replaced(kRecord, "比特币", "\u202E比特币"),
       P::SourceCharacter, 6, K::Source, "U+202E"},
      {"a byte order mark within the source", Replaced(kRecord, "的哈希", "的\uFEFF哈希"),
       P::SourceCharacter, 6, K::Source, "U+FEFF"},
      {"a tag character, five digits", Replaced(kRecord, "的哈希", "的哈希\U000E0041"),
       P::SourceCharacter, 6, K::Source, "U+E0041"},
      {"private use, six digits", Replaced(kRecord, "的哈希", "的哈希\U0010FFFD"),
       P::SourceCharacter, 6, K::Source, "U+10FFFD"},
      {"a control character", Replaced(kRecord, "的哈希", "的\x1F哈希"), P::SourceCharacter, 6,
       K::Source, "U+001F"},
      {"the first of two is named",
       Replaced(kRecord, "比特币区块 900000", "比特币\u00AD区块 900000\u200C"), P::SourceCharacter,
       6, K::Source, "U+00AD"},
      {"the source before the value",
       Replaced(Replaced(kRecord, "的哈希", "的\u2060哈希"),
                "value: 00000000000000000001a2b3c4d5e6f", "value:"),
       P::SourceCharacter, 6, K::Source, "U+2060"},
      // A value of one spelling: ASCII words apart by single spaces.
      {"full-width digits in the value", Replaced(kRecord, "value: 0000", "value: ０000"),
       P::ValueCharacter, 7, K::Value, "U+FF10"},
      {"a zero width space in the value", Replaced(kRecord, "a2b3", "a2\u200Bb3"),
       P::ValueCharacter, 7, K::Value, "U+200B"},
      {"a value of a zero width space alone, not a blank",
       Replaced(kRecord, "value: 00000000000000000001a2b3c4d5e6f", "value: \u200B"),
       P::ValueCharacter, 7, K::Value, "U+200B"},
      {"a Chinese word after the value", Replaced(kRecord, "e6f\n", "e6f 号\n"), P::ValueCharacter,
       7, K::Value, "U+53F7"},
      {"a next line character in the value", Replaced(kRecord, "a2b3", "a2\u0085b3"),
       P::ValueCharacter, 7, K::Value, "U+0085"},
      {"a delete in the value",
       Replaced(kRecord, "a2b3",
                "a2\x7F"
                "b3"),
       P::ValueCharacter, 7, K::Value, "U+007F"},
      {"a Cyrillic a in the value", Replaced(kRecord, "a2b3", "\u04302b3"), P::ValueCharacter, 7,
       K::Value, "U+0430"},
      {"the value before the fingerprint",
       Replaced(Replaced(kRecord, "a2b3", "a2\u00ADb3"), "25a98cb6", "25a98cb"), P::ValueCharacter,
       7, K::Value, "U+00AD"},
      {"a fingerprint short of a digit", Replaced(kRecord, "25a98cb6", "25a98cb"),
       P::BadFingerprint, 10, K::Fingerprint},
      {"a fingerprint a digit long", Replaced(kRecord, "25a98cb6", "25a98cb66"), P::BadFingerprint,
       10, K::Fingerprint},
      {"a fingerprint split", Replaced(kRecord, "25a98cb6", "25a98 cb6"), P::BadFingerprint, 10,
       K::Fingerprint},
      {"a fingerprint with 0x", Replaced(kRecord, "fingerprint: 25", "fingerprint: 0x"),
       P::BadFingerprint, 10, K::Fingerprint},
      {"a fingerprint not hex", Replaced(kRecord, "25a98cb6", "25a98cg6"), P::BadFingerprint, 10,
       K::Fingerprint},
  };
  for (const Unreadable& c : cases) ExpectUnreadable(c);
}

// Each line here is well formed and the fault lies in how the numbers fit together. Of 30 floors
// 25 are eligible, so a count of 26 is one too many. Replacements count along with the winners:
// the 23 listed and a count of 3 ask for 26 again. Excluding 1..30 leaves 0 eligible for the 1
// asked.
TEST(RecordGrammar, SenseChecksBeforeAnyDrawing) {
  using P = RecordProblem;
  using K = RecordKey;
  const struct {
    Unreadable unreadable;
    // Both stay 0 in the rows where the fault is found in first, last or the exclusions, and the
    // loop checks that the outcome leaves them at 0 too.
    std::uint64_t eligible = 0;
    std::uint64_t asked = 0;
  } cases[] = {
      {{"first above last", Replaced(kRecord, "first: 1", "first: 31"), P::FirstAboveLast, 3,
        K::Last}},
      // The first check that fails is the one reported.
      {{"first above last, count above too",
        Replaced(Replaced(kRecord, "first: 1", "first: 31"), "count: 3", "count: 99"),
        P::FirstAboveLast, 3, K::Last}},
      {{"an exclusion past the last floor", Replaced(kRecord, "17..19, 25", "17..19, 25..31"),
        P::ExcludeOutside, 5, K::Exclude, "25..31"}},
      {{"an exclusion below the first floor", Replaced(kRecord, "exclude: 1,", "exclude: 0,"),
        P::ExcludeOutside, 5, K::Exclude, "0"}},
      {{"count above the eligible floors", Replaced(kRecord, "count: 3", "count: 26"),
        P::CountAboveEligible, 4, K::Count},
       25,
       26},
      {{"every floor excluded",
        Replaced(Replaced(kRecord, "count: 3", "count: 1"), "exclude: 1, 17..19, 25",
                 "exclude: 1..30"),
        P::CountAboveEligible, 4, K::Count},
       0,
       1},
      {{"one replacement too many",
        Replaced(kRecord, "replacements: 26, 28",
                 "replacements: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, "
                 "19, 20, 21, 22, 23"),
        P::ReplacementsAboveEligible, 9, K::ReplacementList},
       25,
       26},
  };
  for (const auto& c : cases) {
    ExpectUnreadable(c.unreadable);
    const RecordOutcome outcome = Outcome(c.unreadable.record);
    ASSERT_TRUE(outcome.unreadable);
    EXPECT_EQ(outcome.unreadable->eligible, c.eligible);
    EXPECT_EQ(outcome.unreadable->asked, c.asked);
  }
}

// Differences are expected in a fixed order: fingerprint, winners, replacements. Changing the last
// floor or the source alters the fingerprint and the draw, changing the value alters only the
// draw, and changing the written fingerprint alters nothing but that line. As many replacements
// are recomputed as the record lists, so adding 5 to 26, 28 gives 26, 28, 2 to compare with. When
// the number of winners does not match the count, the difference carries the count of 3 and no
// recomputed list.
TEST(RecordGrammar, DifferingFieldsWithClaimAndRecomputation) {
  using D = RecordDifference;
  using K = RecordKey;
  const std::string fingerprint(kFingerprint);
  const struct {
    const char* what;
    std::string record;
    std::vector<RecordDifference> differences;
  } cases[] = {
      {"a winner changed",
       Replaced(kRecord, "winners: 4, 10, 13", "winners: 4, 11, 13"),
       {D{.key = K::WinnerList, .claimed = {4, 11, 13}, .recomputed = Floors{4, 10, 13}}}},
      {"two winners swapped",
       Replaced(kRecord, "winners: 4, 10, 13", "winners: 10, 4, 13"),
       {D{.key = K::WinnerList, .claimed = {10, 4, 13}, .recomputed = Floors{4, 10, 13}}}},
      {"a replacement added",
       Replaced(kRecord, "replacements: 26, 28", "replacements: 26, 28, 5"),
       {D{.key = K::ReplacementList, .claimed = {26, 28, 5}, .recomputed = Floors{26, 28, 2}}}},
      {"the last floor changed",
       Replaced(kRecord, "last: 30", "last: 31"),
       {D{.key = K::Fingerprint,
          .claimedText = fingerprint,
          .recomputedText = "35ff5517ee7156a8eda8c36c59bf771d6e12b88cbc05bdb916ecdaeb8037ad47"},
        D{.key = K::WinnerList, .claimed = {4, 10, 13}, .recomputed = Floors{10, 21, 2}},
        D{.key = K::ReplacementList, .claimed = {26, 28}, .recomputed = Floors{4, 15}}}},
      {"the value changed",
       Replaced(kRecord, "e6f\n", "e6e\n"),
       {D{.key = K::WinnerList, .claimed = {4, 10, 13}, .recomputed = Floors{7, 29, 26}},
        D{.key = K::ReplacementList, .claimed = {26, 28}, .recomputed = Floors{5, 12}}}},
      {"the fingerprint changed, in upper case",
       Replaced(kRecord, "fingerprint: 25a9", "fingerprint: 25A8"),
       {D{.key = K::Fingerprint,
          .claimedText = "25A8" + fingerprint.substr(4),
          .recomputedText = fingerprint}}},
      {"a winner dropped: not drawn, the replacements not compared",
       Replaced(kRecord, "winners: 4, 10, 13\nreplacements: 26, 28",
                "winners: 4, 10\nreplacements: 99"),
       {D{.key = K::WinnerList, .claimed = {4, 10}, .count = 3}}},
      {"no winners: not drawn",
       Replaced(kRecord, "winners: 4, 10, 13", "winners:"),
       {D{.key = K::WinnerList, .claimed = {}, .count = 3}}},
      {"a space taken out of the source",
       Replaced(kRecord, "比特币区块 900000", "比特币区块900000"),
       {D{.key = K::Fingerprint,
          .claimedText = fingerprint,
          .recomputedText = "81f733b25d3ab51d0c4ab0ea6fd8ef25848bcb9597b5ed61c1953beff520eef2"},
        D{.key = K::WinnerList, .claimed = {4, 10, 13}, .recomputed = Floors{10, 14, 3}},
        D{.key = K::ReplacementList, .claimed = {26, 28}, .recomputed = Floors{16, 21}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const RecordOutcome outcome = Outcome(c.record);
    EXPECT_EQ(outcome.verdict, RecordVerdict::Differs);
    EXPECT_FALSE(outcome.unreadable);
    // Whole lists are compared, so a difference too many, one missing or one out of order fails
    // the case too.
    EXPECT_EQ(outcome.differences, c.differences) << Describe(outcome);
  }
}

// A U+2028 or U+2029 is no line end: the source line holds it, and shows
// two lines where a verifier reads one, so the source is refused on its own
// line, never read as a line cut short.
TEST(RecordGrammar, ALineSeparatorInTheSourceIsPartOfIt) {
  ExpectUnreadable({"a line separator", Replaced(kRecord, "900000 的哈希", "900000\u2028的哈希"),
                    RecordProblem::SourceCharacter, 6, RecordKey::Source, "U+2028"});
  ExpectUnreadable({"a paragraph separator",
                    Replaced(kRecord, "900000 的哈希", "900000\u2029的哈希"),
                    RecordProblem::SourceCharacter, 6, RecordKey::Source, "U+2029"});
}

// The round is read from the normalized source of a record that was read,
// whether it verified or not, and from the record's own source: the host's
// claim, held against the fingerprint like the rest.
TEST(RecordGrammar, TheRoundTheSourceNamesOfARecordThatWasRead) {
  // The fingerprint covers the source, so changing its letters or its round gives Differs, and the
  // round is still reported as the record writes it: 34989413 after the change. Capitals do not
  // hide the round. Commas, full-width digits or a second mention leave it empty, even when both
  // mentions give the same number. An unreadable record reports none, even if the fault comes
  // after the source line.
  const PublicPlan plan = testing::MustPlan(
      {1, 500, 3, u"1, 17..19, 25", u"drand quicknet 第 34989412 轮的 randomness"},
      u"87cf0195bcec2cb10323190db665aba6fc45e554250963b9d659062a77b3536e", 2);
  const std::string record = RecordText(plan, testing::MustDraw(plan), kSha256);
  using V = RecordVerdict;
  const struct {
    const char* what;
    std::string record;
    RecordVerdict verdict;
    std::optional<std::uint64_t> round;
  } cases[] = {
      {"verified", record, V::Verified, 34989412},
      {"blanks of every kind and capitals in the source",
       Replaced(record, "drand quicknet 第 34989412 轮",
                "DRAND\u00A0quicknet\u3000\u3000第\t34989412 \u2003轮"),
       V::Differs, 34989412},
      {"the value changed", Replaced(record, "value: 87", "value: 88"), V::Differs, 34989412},
      {"the round changed", Replaced(record, "34989412", "34989413"), V::Differs, 34989413},
      {"a round grouped by commas", Replaced(record, "34989412", "34,989,412"), V::Differs,
       std::nullopt},
      {"a round in full-width digits", Replaced(record, "34989412", "３４９８９４１２"), V::Differs,
       std::nullopt},
      {"a round mentioned twice", Replaced(record, "randomness\n", "randomness，第 34989412 轮\n"),
       V::Differs, std::nullopt},
      {"unreadable after the source", Replaced(record, "fingerprint: ", "fingerprint: 0x"),
       V::Unreadable, std::nullopt},
      {"unreadable at the source", Replaced(record, "的 randomness", "的\u200B randomness"),
       V::Unreadable, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const RecordOutcome outcome = Outcome(c.record);
    EXPECT_EQ(outcome.verdict, c.verdict) << Describe(outcome);
    EXPECT_EQ(outcome.round, c.round);
  }
}

// Stops the reading at its first look at the cancel, or at the first look
// after the draw has drawn them all.
class Cancelling final : public DrawProgress {
 public:
  // `after` is the number of floors to let the draw reach before stopping; 0 stops at the first
  // call.
  explicit Cancelling(std::uint64_t after) : after_(after) {}
  // With 0 the last line returns false at once. With 10'000 calls pass until one reports 10'000 of
  // 10'000 drawn; that one sets `reached` and still passes, and the next such call is refused. So
  // the refusal comes after the draw has finished, in the work that follows it.
  bool Continue(std::uint64_t drawn, std::uint64_t wanted) override {
    ++calls;
    if (drawn >= after_ && drawn == wanted) {
      if (reached) return false;
      reached = true;
    }
    return after_ > 0;
  }
  // `calls` shows that a refusal is obeyed at once, and `reached` that the draw had completed
  // before the stop.
  int calls = 0;
  bool reached = false;

 private:
  std::uint64_t after_;
};

TEST(RecordGrammar, ACancelIsSeenWhileReadingAndComparing) {
  // Ten thousand winners listed against a count of one: nothing is drawn.
  std::string notDrawn = Replaced(kRecord, "count: 3", "count: 1");
  std::string many;
  // Floors 2 to 26 over and over: numbers the reader accepts, in a list long enough that a cancel
  // is looked at while it is handled, without any draw.
  for (int i = 0; i < 10000; ++i) many += (i > 0 ? ", " : "") + std::to_string(i % 25 + 2);
  notDrawn = Replaced(notDrawn, "4, 10, 13", many);
  Cancelling reading(0);
  EXPECT_FALSE(VerifyRecord(notDrawn, kSha256, {}, &reading));
  // A single call means the verification ended at the first refusal and did not ask again.
  EXPECT_EQ(reading.calls, 1);

  // Ten thousand winners drawn, then compared.
  const PublicPlan plan = testing::MustPlan({1, 1'000'000, 10'000, u"", u"s"}, u"v", 0);
  const std::string record = RecordText(plan, testing::MustDraw(plan), kSha256);
  Cancelling comparing(10'000);
  EXPECT_FALSE(VerifyRecord(record, kSha256, {}, &comparing));
  EXPECT_TRUE(comparing.reached);
  // The same record without a cancel verifies, so the empty result above came from the stop and
  // not from the record.
  const auto whole = VerifyRecord(record, kSha256);
  ASSERT_TRUE(whole);
  EXPECT_TRUE(whole->Verified());
}

// The committed records and what every verifier must make of them: the
// verdict, the code and line or each field that differs with its recomputed
// value as printed, and the drand quicknet round the source names.
TEST(RecordGrammar, TestVectorsAsTheTableSays) {
  const std::filesystem::path data(FLOORDRAW_PUBLIC_DRAW_DATA);
  std::ifstream table(data / "cases.tsv");
  std::string row;
  int checked = 0;
  while (std::getline(table, row)) {
    if (row.empty() || row.starts_with('#')) continue;
    std::istringstream fields(row);
    std::string name, verdict, detail, round, what;
    std::getline(fields, name, '\t');
    std::getline(fields, verdict, '\t');
    std::getline(fields, detail, '\t');
    std::getline(fields, round, '\t');
    ASSERT_TRUE(std::getline(fields, what, '\t')) << "a row of five columns: " << row;
    SCOPED_TRACE(name);
    // Opened as binary so that CR, LF and bytes that are not UTF-8 reach the verifier as stored.
    std::ifstream in(data / name, std::ios::binary);
    ASSERT_TRUE(in);
    const std::string record((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    const RecordOutcome outcome = Outcome(record);
    // The table holds the verdict as its number, so giving RecordVerdict's values another order
    // would break the rows.
    EXPECT_EQ(std::to_string(static_cast<int>(outcome.verdict)), verdict) << Describe(outcome);
    // Builds the detail as the table writes it: "-" when there is nothing to report, code@line for
    // a refusal, the code alone when it has no line, and key=value pairs joined by ";" for
    // differences. The first difference replaces the "-".
    std::string got = "-";
    if (const auto& u = outcome.unreadable) {
      got = std::string(ProblemCode(u->problem));
      if (u->line) got += "@" + std::to_string(*u->line);
    }
    for (std::size_t i = 0; i < outcome.differences.size(); ++i) {
      const RecordDifference& d = outcome.differences[i];
      got = (i == 0 ? "" : got + ";") + std::string(KeyName(d.key)) + "=" + PrintedRecomputation(d);
    }
    EXPECT_EQ(got, detail);
    EXPECT_EQ(outcome.round ? std::to_string(*outcome.round) : "-", round);
    ++checked;
  }
  // A table that cannot be opened gives no rows and would otherwise let the test pass without
  // checking a thing.
  EXPECT_GT(checked, 0);
}

// The record the windows' tests draw through their widgets is one of the
// vectors, so the window, the command line and the Python verifier are held
// to the same bytes.
TEST(RecordGrammar, TheWindowsExampleIsAVector) {
  std::ifstream in(std::filesystem::path(FLOORDRAW_PUBLIC_DRAW_DATA) / "window_example.txt",
                   std::ios::binary);
  const std::string record((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(record, testing::kExclusionsRecord);
}

}  // namespace
}  // namespace floordraw
