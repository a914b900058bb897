/*
 * Holds the texts shown for a verification outcome to their exact wording, line breaks and
 * punctuation. The tables build a RecordOutcome or RecordDifference by hand and compare it with
 * what VerificationReport, PrintedClaim and PrintedRecomputation return; one test instead spoils
 * the text of a huge record and sends it through VerifyRecord first. The verdict decides the shape
 * of a report: one sentence when verified, a block for each difference, or a single reason when
 * the record is unreadable. Reports are Chinese UTF-16 text, while the Printed functions give
 * UTF-8 with English notes, so the two sets of expected texts change separately.
 */
#include "core/public/report_texts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/public/public_record.h"
#include "core/text/utf.h"
#include "public_support.h"

namespace floordraw {
namespace {

using testing::kSha256;

// A default RecordOutcome counts as verified, so the first case needs no fields. Differences are
// printed in the order the outcome lists them, not in record order: one case has the fingerprint
// ahead of the winners.
TEST(ReportTexts, ReportNamesEachFieldWithBothValues) {
  using K = RecordKey;
  // 25 floors, 100 to 124, with index 10 changed from 110 to 999. The report starts three items
  // before the difference, at index 7 (107), and prints ten items, up to index 16 (116), with an
  // ellipsis on either side and the full length at the end.
  std::vector<std::int32_t> long_list;
  for (std::int32_t i = 100; i < 125; ++i) long_list.push_back(i);
  std::vector<std::int32_t> changed = long_list;
  changed[10] = 999;
  // Leaving out .recomputed means no draw took place, which is not the same as a list with nothing
  // in it. The report then explains why from the claim's length and .count, here 2 winners listed
  // against 3 asked for. An empty claim prints as （无）, and fingerprints keep the letter case they
  // came with.
  const struct {
    const char* name;
    RecordOutcome outcome;
    std::u16string_view report;
  } cases[] = {
      {"verified", {}, u"记录已通过验证：中奖楼层、候补楼层和公告指纹都与复算结果一致。"},
      {"two fields differ",
       {.verdict = RecordVerdict::Differs,
        .differences = {{.key = K::WinnerList, .claimed = {3, 1}, .recomputed = {{1, 3}}},
                        {.key = K::ReplacementList, .claimed = {}, .recomputed = {{7}}}}},
       u"记录未通过验证：\n中奖楼层不一致\n  记录中：3, 1\n  复算为：1, 3\n"
       u"候补楼层不一致\n  记录中：（无）\n  复算为：7"},
      {"the fingerprint, and winners not drawn",
       {.verdict = RecordVerdict::Differs,
        .differences = {{.key = K::Fingerprint, .claimedText = "AB12", .recomputedText = "ab13"},
                        {.key = K::WinnerList, .claimed = {4, 10}, .count = 3}}},
       u"记录未通过验证：\n公告指纹不一致\n  记录中：AB12\n  复算为：ab13\n"
       u"中奖楼层不一致\n  记录中：4, 10\n  复算为：（未抽：记录列出 2 个中奖楼层，抽奖数量是 3）"},
      {"long lists shortened around the first difference",
       {.verdict = RecordVerdict::Differs,
        .differences = {{.key = K::ReplacementList, .claimed = changed, .recomputed = long_list}}},
       u"记录未通过验证：\n候补楼层不一致\n"
       u"  记录中：…, 107, 108, 109, 999, 111, 112, 113, 114, 115, 116, …（共 25 个楼层）\n"
       u"  复算为：…, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, …（共 25 个楼层）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VerificationReport(c.outcome), c.report) << ToUtf8(VerificationReport(c.outcome));
  }
}

// After the verdict of a record that was read, the round its source names
// and when it came, so the audience can hold it against the closing time.
TEST(ReportTexts, ReportNamesTheRoundAndWhenItCame) {
  // A view is enough for this literal, but the table below must own its strings: they are joined
  // with +, and views of those temporaries would dangle once the table is built.
  const std::u16string_view verified =
      u"记录已通过验证：中奖楼层、候补楼层和公告指纹都与复算结果一致。";
  // Quicknet rounds come every 3 seconds, and round 1 came at 15:09:27 UTC on 2023-08-23, so round
  // n comes (n - 1) * 3 seconds later. Round 34989412 is 104,968,233 seconds on, which gives
  // 2026-12-20 13:00:00 UTC. Round 9999999999 is about 30 billion seconds on, more than 32 bits
  // hold, and adding 8 hours to 20:29:21 moves the Beijing date to the next day.
  const struct {
    const char* name;
    RecordOutcome outcome;
    std::u16string report;
  } cases[] = {
      {"verified",
       {.round = 34989412},
       std::u16string(verified) +
           u"\n随机值来源是 drand quicknet 第 34989412 轮，北京时间 2026-12-20 "
           u"21:00:00（UTC 2026-12-20 13:00:00）产生。"},
      {"after the last difference",
       {.verdict = RecordVerdict::Differs,
        .differences = {{.key = RecordKey::WinnerList, .claimed = {3, 1}, .recomputed = {{1, 3}}}},
        .round = 1},
       u"记录未通过验证：\n中奖楼层不一致\n  记录中：3, 1\n  复算为：1, 3\n"
       u"随机值来源是 drand quicknet 第 1 轮，北京时间 2023-08-23 23:09:27（UTC 2023-08-23 "
       u"15:09:27）产生。"},
      {"the last round a source can name, a day later in Beijing",
       {.round = 9999999999},
       std::u16string(verified) +
           u"\n随机值来源是 drand quicknet 第 9999999999 轮，北京时间 2974-04-22 "
           u"04:29:21（UTC 2974-04-21 20:29:21）产生。"},
      {"no round", {}, std::u16string(verified)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VerificationReport(c.outcome), c.report) << ToUtf8(VerificationReport(c.outcome));
  }
}

// A report gives the reason alone, led by the line number when the problem has one. Problems of
// the whole text, such as its size or a missing header, leave .line unset and print no number; a
// record that ends early names the line it stopped before.
TEST(ReportTexts, ReportSaysWhyARecordCannotBeReadAndWhere) {
  using P = RecordProblem;
  using K = RecordKey;
  // Shared ending for a bad number in a list or a single field. Exclusions do not use it, although
  // they report the same BadNumber problem, because an item there may also be a range such as
  // 17..19.
  const std::u16string number =
      u"不是记录中数的写法：只用半角数字，负数带“-”，不带“+”和前导零，"
      u"在 -2147483648 到 2147483647 之间。";
  // The key picks the field's name, and list fields read differently from single ones: “中奖楼层中的”
  // for an item among the winners, but plain “起始楼层” for the first floor. When too many floors are
  // asked for, the message quotes .eligible (25) and leaves out .asked (26).
  const struct {
    RecordUnreadable unreadable;
    std::u16string report;
  } cases[] = {
      {{.problem = P::TooLarge}, u"记录大于 256 MiB，不像抽奖记录。"},
      {{.problem = P::NotUtf8}, u"这个文件不是 UTF-8 文本，不像抽奖记录。"},
      {{.problem = P::NoHeader}, u"找不到“floordraw-draw-v1”这一行，不像抽奖记录。"},
      {{.problem = P::TwoHeaders, .line = 11},
       u"第 11 行：又有一行“floordraw-draw-v1”：一次只能验证一份记录。"},
      {{.problem = P::EndsEarly, .key = K::Fingerprint},
       u"记录在“fingerprint:”（公告指纹）这一行之前就结束了。"},
      {{.problem = P::ExpectedKey, .line = 4, .key = K::Count},
       u"第 4 行：这里应该是“count:”（抽奖数量）这一行。"},
      {{.problem = P::BadNumber, .line = 8, .key = K::WinnerList, .item = "0178"},
       u"第 8 行：中奖楼层中的“0178”" + number},
      {{.problem = P::BadNumber, .line = 2, .key = K::First, .item = "-0"},
       u"第 2 行：起始楼层“-0”" + number},
      {{.problem = P::BadNumber, .line = 5, .key = K::Exclude, .item = "17~19"},
       u"第 5 行：排除楼层中的“17~19”不是记录中排除楼层的写法：一个楼层，或用“..”连起来的"
       u"两个楼层，例如 17..19。"},
      {{.problem = P::EmptyItem, .line = 9, .key = K::ReplacementList},
       u"第 9 行：候补楼层中有一项是空的：两个逗号之间没有内容，或者结尾多了逗号。"},
      {{.problem = P::CountBelowOne, .line = 4, .key = K::Count},
       u"第 4 行：抽奖数量至少要有 1 个！"},
      {{.problem = P::ExcludeNotCanonical, .line = 5, .key = K::Exclude, .canonical = "1, 17..19"},
       u"第 5 行：排除楼层不是公告的写法，公告会写成“1, 17..19”。"},
      {{.problem = P::EmptySource, .line = 6, .key = K::Source},
       u"第 6 行：没有写明公开随机值的来源。"},
      {{.problem = P::SourceCharacter, .line = 6, .key = K::Source, .item = "U+200B"},
       u"第 6 行：公开随机值的来源中有字符 U+200B：它看不见，或者读起来和看上去不一样。"},
      {{.problem = P::SourceCharacter, .line = 6, .key = K::Source, .item = "U+1D173"},
       u"第 6 行：公开随机值的来源中有字符 U+1D173：它看不见，或者读起来和看上去不一样。"},
      {{.problem = P::EmptyValue, .line = 7, .key = K::Value}, u"第 7 行：没有写出公开随机值。"},
      {{.problem = P::ValueCharacter, .line = 7, .key = K::Value, .item = "U+FF15"},
       u"第 7 行：公开随机值中有字符 U+FF15：值只能是用空格隔开的 ASCII 字母、数字和符号。"},
      {{.problem = P::BadFingerprint, .line = 10, .key = K::Fingerprint},
       u"第 10 行：公告指纹应该正好是 64 位十六进制数字。"},
      {{.problem = P::FirstAboveLast, .line = 3, .key = K::Last},
       u"第 3 行：起始楼层不能大于终止楼层！"},
      {{.problem = P::ExcludeOutside, .line = 5, .key = K::Exclude, .item = "25..31"},
       u"第 5 行：排除楼层中的“25..31”不在起止楼层之间！"},
      {{.problem = P::CountAboveEligible, .line = 4, .key = K::Count, .eligible = 25, .asked = 26},
       u"第 4 行：抽奖数量多于可抽的楼层数（25 个），不能抽奖！"},
      {{.problem = P::ReplacementsAboveEligible,
        .line = 9,
        .key = K::ReplacementList,
        .eligible = 25,
        .asked = 26},
       u"第 9 行：抽奖数量与候补数量之和多于可抽的楼层数（25 个），不能抽奖！"},
  };
  for (const auto& c : cases) {
    // The lead-in is the same for all these problems, so the table holds only what follows it.
    const RecordOutcome outcome{.verdict = RecordVerdict::Unreadable, .unreadable = c.unreadable};
    EXPECT_EQ(VerificationReport(outcome), u"记录无法读取：" + c.report)
        << ToUtf8(VerificationReport(outcome));
  }
}

// Both windows show the report whole: it stays a few short lines, however
// long the record and its lists.
TEST(ReportTexts, ReportOfAHugeRecordStaysShort) {
  const PublicPlan plan = testing::MustPlan({1, 1'000'000'000, 100'000, u"", u"s"}, u"v", 0);
  const std::string record = RecordText(plan, testing::MustDraw(plan), kSha256);
  // Works on a copy, so each call starts from the unspoilt record. It replaces from the key up to
  // the line break, which stays, keeping later lines in place. The key has to occur in the record:
  // otherwise replace throws std::out_of_range.
  const auto replacedLine = [&](std::string_view key, const std::string& line) {
    std::string out = record;
    const std::size_t at = out.find(key);
    return out.replace(at, out.find('\n', at) - at, line);
  };
  std::string firstWinner = record;
  // "winners: " is 9 characters long, so this is the first digit of the first winner. The
  // replacement ends at the next comma, so the list needs at least two winners.
  const std::size_t at = firstWinner.find("winners: ") + 9;
  firstWinner.replace(at, firstWinner.find(',', at) - at, "0");
  std::string exclusions = "exclude: ";
  // Even numbers from 1,000,000 down to 800,002: no two are neighbours, so they cannot be joined
  // into a few short ranges.
  for (int i = 0; i < 100'000; ++i) exclusions += std::to_string(1'000'000 - 2 * i) + ", ";
  // Drops the last ", ", which would otherwise leave an empty item at the end and give a different
  // problem from the one wanted here.
  exclusions.resize(exclusions.size() - 2);
  for (const std::string& mangled :
       {firstWinner, replacedLine("exclude:", exclusions),
        replacedLine("winners:", "winners: " + std::string(1'000'000, '9'))}) {
    const auto outcome = VerifyRecord(mangled, kSha256);
    // Stops before the outcome is dereferenced below; a failure here also skips the remaining
    // records.
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->Verified());
    // Counts UTF-16 units, not bytes. The limit has to hold whether the excess is in a list's
    // length or in one item of a million digits.
    EXPECT_LT(VerificationReport(*outcome).size(), 400u) << ToUtf8(VerificationReport(*outcome));
  }
}

// Twenty items are printed in full, while 22 and 25 are shortened. A shortened list starts three
// items before the first difference, or at its start if that is nearer, and shows at most ten
// items. Where one list is the start of the other, the difference is at the shorter one's end:
// index 22, so both start at index 19 (119).
TEST(ReportTexts, LongListsPrintedAroundTheirFirstDifference) {
  std::vector<std::int32_t> a;
  for (std::int32_t i = 100; i < 125; ++i) a.push_back(i);
  // Changes one floor in a copy, so the list it is compared with stays as it was.
  const auto with = [&](std::size_t at, std::int32_t floor) {
    std::vector<std::int32_t> b = a;
    b[at] = floor;
    return b;
  };
  // An ellipsis stands only where items were left out: a change at index 24 shows 121 onwards with
  // none after it. With nothing recomputed there is no difference to centre on, so the claim is
  // shown from its start.
  const struct {
    const char* what;
    std::vector<std::int32_t> claimed;
    std::optional<std::vector<std::int32_t>> recomputed;
    std::string_view claimedShown, recomputedShown;
  } cases[] = {
      {"the middle", a, with(10, 999),
       "…, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, … (25 floors)",
       "…, 107, 108, 109, 999, 111, 112, 113, 114, 115, 116, … (25 floors)"},
      {"the first item", with(0, 7), a,
       "7, 101, 102, 103, 104, 105, 106, 107, 108, 109, … (25 floors)",
       "100, 101, 102, 103, 104, 105, 106, 107, 108, 109, … (25 floors)"},
      {"the third item", with(2, 7), a,
       "100, 101, 7, 103, 104, 105, 106, 107, 108, 109, … (25 floors)",
       "100, 101, 102, 103, 104, 105, 106, 107, 108, 109, … (25 floors)"},
      {"the last item", with(24, 7), a, "…, 121, 122, 123, 7 (25 floors)",
       "…, 121, 122, 123, 124 (25 floors)"},
      {"one the start of the other", std::vector<std::int32_t>(a.begin(), a.begin() + 22), a,
       "…, 119, 120, 121 (22 floors)", "…, 119, 120, 121, 122, 123, 124 (25 floors)"},
      {"twenty items in full", std::vector<std::int32_t>(a.begin(), a.begin() + 20),
       std::vector<std::int32_t>{1},
       "100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, "
       "117, 118, 119",
       "1"},
      {"none", std::vector<std::int32_t>{}, std::vector<std::int32_t>{4}, "(none)", "4"},
      {"not drawn: the claim from its start", a, std::nullopt,
       "100, 101, 102, 103, 104, 105, 106, 107, 108, 109, … (25 floors)",
       "(not drawn: the record lists 25 winners, count is 3)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The count is the same in all cases but shows only where nothing was drawn.
    const RecordDifference d{
        .key = RecordKey::WinnerList, .claimed = c.claimed, .recomputed = c.recomputed, .count = 3};
    EXPECT_EQ(PrintedClaim(d), c.claimedShown);
    EXPECT_EQ(PrintedRecomputation(d), c.recomputedShown);
  }
  // Forty characters are shown whole and a forty-first is replaced by an ellipsis. These
  // characters take three bytes each in UTF-8, so the limit counts characters rather than the 120
  // bytes.
  EXPECT_EQ(
      ShownItem("一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十"),
      "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十");
  EXPECT_EQ(
      ShownItem(
          "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十多"),
      "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十…");
}

}  // namespace
}  // namespace floordraw
