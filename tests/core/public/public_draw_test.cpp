/*
 * Takes the public draw from typed fields to the finished record and compares every stage with
 * expected text or floors. Announce checks the announcement's fields, PlanPublicDraw then adds the
 * value and the number of replacements, and only an accepted plan is drawn from. The drawn floors
 * are held against fixed records, against a second, plain implementation of the procedure, and
 * against a scripted hash that lets a test choose the exact words the draw sees. That hash keeps
 * its script and its call count in globals, so a test has to set what it uses before it draws.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "core/public/public_draw.h"
#include "core/text/errors.h"
#include "core/text/utf.h"
#include "public_draw_examples.h"
#include "public_support.h"

namespace floordraw {
namespace {

using testing::kSha256;
using testing::MustAnnounce;
using testing::MustDraw;
using testing::MustPlan;

// The widest range has 2^32 floors, one more than an unsigned 32-bit count can hold, which is why
// these ends keep coming back in the tables below.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Iterating Winners yields the winners first and then the replacements, in drawn order, so the
// result is one sequence of count plus replacements floors.
std::vector<std::int32_t> Floors(const Winners& winners) {
  return {winners.begin(), winners.end()};
}

// Expected records from a separate implementation of the procedure, written
// in another language.

constexpr std::string_view kLotteryRecord =
    "floordraw-draw-v1\n"
    "first: -20\n"
    "last: -1\n"
    "count: 4\n"
    "exclude: -10, -5..-3\n"
    "source: 大乐透第 24001 期开奖号码\n"
    "value: 03 11 19 27 33 + 05 09\n"
    "winners: -1, -11, -8, -9\n"
    "replacements:\n"
    "fingerprint: 42b9cf377312b686f7ed0269a2d830ed6c04027f72a4cc3f31a86502de7e3e04\n";

TEST(PublicDrawText, AnnouncementAndRecordAreExact) {
  const struct {
    AnnouncementInput input;
    std::u16string_view value;
    std::int32_t replacements;
    std::string record;
  } cases[] = {
      {{1, 30, 3, u"25，1、17～19", u"  比特币区块 900000 的哈希\u3000"},
       u" 00000000000000000001a2b3c4d5e6f\t",
       2,
       std::string(testing::kExclusionsRecord)},
      {{-20, -1, 4, u"-5--3 -10", u"大乐透第 24001 期开奖号码"},
       u"03 11 19 27 33 + 05 09",
       0,
       std::string(kLotteryRecord)},
      // Runs of blanks, as a rich-text editor leaves them, hashed as one space.
      {{1, 30, 3, u"1, 17..19, 25", u"比特币区块\u00A0\u00A0900000\u2003 的哈希"},
       u"00000000000000000001a2b3c4d5e6f",
       2,
       std::string(testing::kExclusionsRecord)},
      {{-20, -1, 4, u"-10, -5..-3", u"大乐透第\t24001 期开奖号码"},
       u"03\u3000\u300011 19 27 33 +\u202F05 09",
       0,
       std::string(kLotteryRecord)},
      {{kMin, kMax, 5, u" ", u"NIST Randomness Beacon 脉冲 1234567"},
       u"ABCDEF0123",
       1,
       std::string(testing::kFullRangeRecord)},
  };
  // Rows that differ only in blanks, digit width or the order of exclusions must give the same
  // bytes, since those bytes are what gets hashed and a single different one would change the
  // draw.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    const PublicPlan plan = MustPlan(c.input, c.value, c.replacements);
    const std::string announcement = AnnouncementText(plan.announcement);
    // The record opens with the announcement unchanged, from the version line through the source
    // line; the value line follows directly.
    EXPECT_EQ(announcement, c.record.substr(0, announcement.size()));
    // The record ends in 64 hex digits and a newline, so the fingerprint starts 65 bytes before
    // the end.
    EXPECT_EQ(Fingerprint(plan.announcement, kSha256), c.record.substr(c.record.size() - 65, 64));
    EXPECT_EQ(RecordText(plan, MustDraw(plan), kSha256), c.record);
  }
}

std::string Utf8(const Refusal& refusal) {
  return ToUtf8(refusal.message);
}

// The rows also fix which complaint wins when several apply. Nine winners from five floors with a
// hidden character in the source is refused for the source, because the floors are counted later.
// With four eligible floors, 2 winners and 3 replacements pass Announce but add up to 5, so the
// refusal falls on the replacements field.
TEST(PublicDrawRefusals, EachNamesItsField) {
  const struct {
    AnnouncementInput input;
    std::u16string_view value;
    std::int32_t replacements;
    std::string message;
    PublicField field;
  } cases[] = {
      {{5, 4, 1, u"", u"s"}, u"v", 0, "起始楼层不能大于终止楼层！", PublicField::First},
      {{1, 9, 0, u"", u"s"}, u"v", 0, "抽奖数量至少要有 1 个！", PublicField::Count},
      {{1, 9, -3, u"", u"s"}, u"v", 0, "抽奖数量至少要有 1 个！", PublicField::Count},
      {{1, 9, 1, u"2, x", u"s"}, u"v", 0, "排除楼层中的“x”无法识别！", PublicField::Exclude},
      {{1, 9, 1, u"0..2", u"s"},
       u"v",
       0,
       "排除楼层中的“0..2”不在起止楼层之间！",
       PublicField::Exclude},
      {{1, 9, 1, u"", u" \u3000\t"}, u"v", 0, "必须写明公开随机值的来源！", PublicField::Source},
      {{1, 9, 1, u"", u"a\nb"}, u"v", 0, "公开随机值的来源只能写成一行！", PublicField::Source},
      {{1, 9, 1, u"", u"a\u2028b"}, u"v", 0, "公开随机值的来源只能写成一行！", PublicField::Source},
      // What the audience cannot see or reads another way, however it is
      // spaced: the first such character, as the record's grammar names it.
      {{1, 9, 1, u"", u" 第 1\u200B 轮 "},
       u"v",
       0,
       "公开随机值的来源中有字符 U+200B：它看不见，或者读起来和看上去不一样，请删去！",
       PublicField::Source},
      {{1, 9, 1, u"", u"a\u0001b\u00AD"},
       u"v",
       0,
       "公开随机值的来源中有字符 U+0001：它看不见，或者读起来和看上去不一样，请删去！",
       PublicField::Source},
      {{1, 9, 1, u"", u"\uFEFFs"},
       u"v",
       0,
       "公开随机值的来源中有字符 U+FEFF：它看不见，或者读起来和看上去不一样，请删去！",
       PublicField::Source},
      {{1, 9, 1, u"", u"s\U0001D173"},
       u"v",
       0,
       "公开随机值的来源中有字符 U+1D173：它看不见，或者读起来和看上去不一样，请删去！",
       PublicField::Source},
      {{1, 9, 1, u"", u"s\uE000"},
       u"v",
       0,
       "公开随机值的来源中有字符 U+E000：它看不见，或者读起来和看上去不一样，请删去！",
       PublicField::Source},
      // Before the floors are counted, as the source's other refusals.
      {{1, 5, 9, u"", u"s\u200E"},
       u"v",
       0,
       "公开随机值的来源中有字符 U+200E：它看不见，或者读起来和看上去不一样，请删去！",
       PublicField::Source},
      {{1, 5, 5, u"3", u"s"},
       u"v",
       0,
       "抽奖数量多于可抽的楼层数（4 个），不能抽奖！",
       PublicField::Count},
      {{1, 3, 1, u"1..3", u"s"},
       u"v",
       0,
       "抽奖数量多于可抽的楼层数（0 个），不能抽奖！",
       PublicField::Count},
      {{1, 9, 1, u"", u"s"}, u"\u00A0 ", 0, "必须输入公开随机值！", PublicField::Value},
      {{1, 9, 1, u"", u"s"}, u"a\r\nb", 0, "公开随机值只能写成一行！", PublicField::Value},
      {{1, 9, 1, u"", u"s"},
       u"ab\u200Bc",
       0,
       "公开随机值中有字符 U+200B：值只能是用空格隔开的 ASCII 字母、数字和符号！",
       PublicField::Value},
      {{1, 9, 1, u"", u"s"},
       u" 12 \uFF13",
       0,
       "公开随机值中有字符 U+FF13：值只能是用空格隔开的 ASCII 字母、数字和符号！",
       PublicField::Value},
      {{1, 9, 1, u"", u"s"},
       u"a\u007Fb",
       0,
       "公开随机值中有字符 U+007F：值只能是用空格隔开的 ASCII 字母、数字和符号！",
       PublicField::Value},
      {{1, 9, 1, u"", u"s"},
       u"\U0001F600",
       0,
       "公开随机值中有字符 U+1F600：值只能是用空格隔开的 ASCII 字母、数字和符号！",
       PublicField::Value},
      // The character first, then the round's randomness.
      {{1, 9, 1, u"", u"drand quicknet round 34989412"},
       u"é",
       0,
       "公开随机值中有字符 U+00E9：值只能是用空格隔开的 ASCII 字母、数字和符号！",
       PublicField::Value},
      {{1, 9, 1, u"", u"drand quicknet 第 34989412 轮的 randomness"},
       u"87CF0195BCEC2CB10323190DB665ABA6FC45E554250963B9D659062A77B3536E",
       0,
       "来源指定了 drand quicknet 第 34989412 轮：公开随机值要原样填写这一轮的 "
       "randomness（64 位小写十六进制）！",
       PublicField::Value},
      {{1, 9, 1, u"", u"s"}, u"v", -1, "候补数量不能小于 0！", PublicField::Replacements},
      {{1, 5, 2, u"3", u"s"},
       u"v",
       3,
       "抽奖数量与候补数量之和多于可抽的楼层数（4 个），不能抽奖！",
       PublicField::Replacements},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto announced = Announce(c.input);
    // Refusals of the announcement's own fields end the row here. Its value and number of
    // replacements are never looked at, so they need only be placeholders in such rows.
    if (auto* refusal = std::get_if<Refusal>(&announced)) {
      EXPECT_EQ(Utf8(*refusal), c.message);
      EXPECT_EQ(refusal->field, c.field);
      continue;
    }
    // The announcement is moved out of the variant, which is fine as nothing reads it afterwards.
    const auto planned =
        PlanPublicDraw(std::get<Announcement>(std::move(announced)), c.value, c.replacements);
    ASSERT_TRUE(std::holds_alternative<Refusal>(planned));
    EXPECT_EQ(Utf8(std::get<Refusal>(planned)), c.message);
    EXPECT_EQ(std::get<Refusal>(planned).field, c.field);
  }
}

// Once a source names a drand round, only drand's own spelling of its
// randomness is drawn from: alone, or as one word of several. A source that
// names no round leaves the value as it is.
TEST(PublicDrawRefusals, ANamedRoundTakesItsRandomnessAsDrandWritesIt) {
  // The same digits are accepted below for round 7 as for this round: what is checked is the form,
  // 64 lower-case hex digits standing as a word of their own, and not whether they belong to the
  // round.
  constexpr std::u16string_view kRound = u"drand quicknet 第 34989412 轮的 randomness";
  const std::u16string hex = u"87cf0195bcec2cb10323190db665aba6fc45e554250963b9d659062a77b3536e";
  const struct {
    const char* name;
    std::u16string_view source;
    std::u16string value;
    bool drawn;
  } cases[] = {
      {"the randomness", kRound, hex, true},
      {"spaced around", kRound, u"\u3000" + hex + u"\t", true},
      {"one word of several", kRound, u"3D 123 " + hex, true},
      {"round in English", u"drand quicknet round 7 randomness", hex, true},
      {"upper case", kRound, u"87CF" + hex.substr(4), false},
      {"63 digits", kRound, hex.substr(1), false},
      {"65 digits", kRound, hex + u"0", false},
      {"prefixed", kRound, u"0x" + hex, false},
      {"joined to another word", kRound, hex + u",1", false},
      {"no word at all", kRound, u"abc", false},
      {"no round: two mentions", u"drand quicknet round 7 or round 8", u"abc", true},
      {"no round: a separator", u"drand quicknet 第 34,989,412 轮", u"abc", true},
      {"no drand quicknet", u"第 34989412 轮", u"abc", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // MustAnnounce has to succeed in every row, so that the outcome depends on the value alone.
    const auto planned = PlanPublicDraw(MustAnnounce({1, 9, 1, u"", c.source}), c.value, 0);
    EXPECT_EQ(std::holds_alternative<PublicPlan>(planned), c.drawn);
  }
}

TEST(PublicDrawRefusals, EveryEligibleFloorMayBeDrawn) {
  // Floor 3 is excluded, leaving 1, 2, 4 and 5. Two winners and two replacements use up exactly
  // these four, the largest total a plan may ask for.
  const PublicPlan plan = MustPlan({1, 5, 2, u"3", u"s"}, u"v", 2);
  std::vector<std::int32_t> drawn = Floors(MustDraw(plan));
  // The order depends on the hash; sorting leaves just the question of whether each floor came up
  // once.
  std::sort(drawn.begin(), drawn.end());
  EXPECT_EQ(drawn, (std::vector<std::int32_t>{1, 2, 4, 5}));
}

// The procedure word by word in its plainest form: the eligible floors given
// by index, repeats found by a linear scan.
std::vector<std::int32_t> ReferenceDraw(const std::string& announcement, const std::string& value,
                                        std::uint64_t n,
                                        const std::function<std::int32_t(std::uint64_t)>& floor,
                                        std::size_t wanted) {
  const auto hash = [](const std::string& bytes) {
    return platform::Sha256({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  };
  // The value goes in as given, so callers must pass it with its blanks already normalized. The
  // announcement ends in a newline, which puts "value: " on a line of its own.
  const Sha256Digest seed = hash(announcement + "value: " + value + "\n");
  // 2^64 does not fit in 64 bits, so the remainder is taken from 2^64 - 1 and corrected by one.
  // For n = 12 that is 3 + 1 = 4. For n = 2^32 it is 2^32 - 1 + 1, which the outer modulo brings
  // back to 0.
  const std::uint64_t remainder = (UINT64_MAX % n + 1) % n;  // 2^64 mod n
  std::vector<std::int32_t> winners;
  // Blocks are hashed until enough distinct floors are found, so wanted must not exceed n: with
  // fewer floors than asked for, the loop would never end.
  for (std::uint64_t block = 0; winners.size() < wanted; ++block) {
    std::string message(seed.begin(), seed.end());
    // The block index follows the seed as eight bytes, highest first, making a message of 40
    // bytes.
    for (int shift = 56; shift >= 0; shift -= 8) message += static_cast<char>(block >> shift);
    const Sha256Digest digest = hash(message);
    // A digest of 32 bytes holds four words of eight bytes each, highest byte first. Words left
    // over once the last floor is found go unused.
    for (int i = 0; i < 4 && winners.size() < wanted; ++i) {
      std::uint64_t word = 0;
      for (int b = 0; b < 8; ++b) word = word * 256 + digest[static_cast<std::size_t>(8 * i + b)];
      // The topmost words are skipped so that each remainder modulo n comes from equally many
      // words. The limit is 2^64 - remainder; for a remainder of 0 it would wrap to 0 and skip
      // every word, hence the test for 0 first.
      if (remainder != 0 && word >= UINT64_MAX - remainder + 1) continue;
      const std::int32_t candidate = floor(word % n);
      // A floor met again is passed over and the next word taken, so the list keeps the order of
      // first appearance.
      bool repeat = false;
      for (const std::int32_t w : winners) repeat = repeat || w == candidate;
      if (!repeat) winners.push_back(candidate);
    }
  }
  return winners;
}

std::function<std::int32_t(std::uint64_t)> FromList(std::vector<std::int32_t> eligible) {
  // The list is captured by copy, as the function outlives the parameter. An index past the
  // eligible floors makes at() throw instead of reading beyond the list.
  return [eligible](std::uint64_t i) { return eligible.at(i); };
}

// Floors counted upwards from `first`, stepping over each excluded run met.
std::function<std::int32_t(std::uint64_t)> Skipping(std::int64_t first,
                                                    std::vector<std::int64_t> runs) {
  // The runs are a flat list of first and last floors and must be in ascending order, because a
  // step over one run can carry the floor into the next. With first -2147483648 and the run
  // -2147483648..-2147483000, index 0 starts on the run's first floor, moves up by its 649 floors
  // and lands on -2147482999.
  return [=](std::uint64_t i) {
    // Worked out in 64 bits, since the index can go up to 2^32 - 1; only the final floor is sure
    // to fit in 32.
    std::int64_t floor = first + static_cast<std::int64_t>(i);
    for (std::size_t r = 0; r < runs.size(); r += 2) {
      if (runs[r] <= floor) floor += runs[r + 1] - runs[r] + 1;
    }
    return static_cast<std::int32_t>(floor);
  };
}

// Each row states by hand the announcement text, the number of eligible floors and the floor at
// each index, so the reference draw takes nothing from the code under test but the SHA-256
// function.
TEST(PublicDrawDerivation, MatchesThePlainestReading) {
  const struct {
    AnnouncementInput input;
    std::int32_t replacements;
    std::string announcement;
    std::uint64_t n;
    std::function<std::int32_t(std::uint64_t)> floor;
  } cases[] = {
      {{1, 30, 5, u"1, 17..19, 25", u"s"},
       3,
       "floordraw-draw-v1\nfirst: 1\nlast: 30\ncount: 5\nexclude: 1, 17..19, 25\nsource: s\n",
       25,
       FromList({2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                 15, 16, 20, 21, 22, 23, 24, 26, 27, 28, 29, 30})},
      {{-12, 3, 4, u"-5..-3, 0", u"s"},
       4,
       "floordraw-draw-v1\nfirst: -12\nlast: 3\ncount: 4\nexclude: -5..-3, 0\nsource: s\n",
       12,
       FromList({-12, -11, -10, -9, -8, -7, -6, -2, -1, 1, 2, 3})},
      // Every floor drawn: the last ones take many words.
      {{1, 6, 6, u"", u"s"},
       0,
       "floordraw-draw-v1\nfirst: 1\nlast: 6\ncount: 6\nexclude:\nsource: s\n",
       6,
       FromList({1, 2, 3, 4, 5, 6})},
      {{1, 5, 1, u"1..2, 4..5", u"s"},
       0,
       "floordraw-draw-v1\nfirst: 1\nlast: 5\ncount: 1\nexclude: 1..2, 4..5\nsource: s\n",
       1,
       FromList({3})},
      {{kMin, kMax, 6, u"", u"s"},
       2,
       "floordraw-draw-v1\nfirst: -2147483648\nlast: 2147483647\ncount: 6\nexclude:\nsource: s\n",
       std::uint64_t{1} << 32,
       Skipping(kMin, {})},
      {{kMin, kMax, 6, u"2147483000..2147483647, 0, -2147483648..-2147483000", u"s"},
       2,
       "floordraw-draw-v1\nfirst: -2147483648\nlast: 2147483647\ncount: 6\n"
       "exclude: -2147483648..-2147483000, 0, 2147483000..2147483647\nsource: s\n",
       (std::uint64_t{1} << 32) - 649 - 1 - 648,
       Skipping(kMin, {-2147483648, -2147483000, 0, 0, 2147483000, 2147483647})},
      {{kMin, (1 << 30) - 1, 10, u"", u"s"},
       0,
       "floordraw-draw-v1\nfirst: -2147483648\nlast: 1073741823\ncount: 10\nexclude:\nsource: s\n",
       std::uint64_t{3} << 30,
       Skipping(kMin, {})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.announcement);
    for (const std::u16string_view value : {u"42", u"0000000000000000000000000abc +05 09"}) {
      const PublicPlan plan = MustPlan(c.input, value, c.replacements);
      // Both draws hash this text. If it differed, every floor would differ too, so the row stops
      // here and shows the real cause.
      ASSERT_EQ(AnnouncementText(plan.announcement), c.announcement);
      // For the range with three excluded runs this is 2^32 - 649 - 1 - 648 = 4294965998.
      ASSERT_EQ(plan.announcement.eligible, c.n);
      const std::size_t count = static_cast<std::size_t>(c.input.count);
      // Winners and replacements come from one uninterrupted sequence; the replacements are simply
      // the floors drawn after the first count.
      const auto expected = ReferenceDraw(c.announcement, ToUtf8(value), c.n, c.floor,
                                          count + static_cast<std::size_t>(c.replacements));
      EXPECT_EQ(Floors(MustDraw(plan)), expected);
      // Asking for no replacements leaves the winners as they were.
      const auto alone = Floors(MustDraw(MustPlan(c.input, value, 0)));
      // The number of replacements is not part of the hashed text, so the seed stays the same and
      // the shorter draw must be the beginning of the longer one.
      EXPECT_EQ(alone, std::vector<std::int32_t>(expected.begin(), expected.begin() + count));
    }
  }
}

// Hands out scripted words for block messages (the seed's 32 bytes, then the
// block index); the words past the script count up from its end. Everything
// else hashes to zeros.
std::vector<std::uint64_t> g_words;
// Counts every call, the one for the seed included. It is never reset on its own, so a test that
// reads it sets it to 0 first.
std::uint64_t g_hashes = 0;

Sha256Digest ScriptedHash(std::span<const std::uint8_t> bytes) {
  ++g_hashes;
  Sha256Digest digest{};
  // Only a block message is 32 + 8 = 40 bytes long. The seed thus comes out as all zeros, which
  // does no harm, as the words below depend on the block index alone.
  if (bytes.size() != 40) return digest;
  std::uint64_t block = 0;
  for (std::size_t i = 32; i < 40; ++i) block = block << 8 | bytes[i];
  for (std::size_t w = 0; w < 4; ++w) {
    // Words are numbered across blocks: word 2 of block 1 is number 6. With an empty script number
    // 6 is also its value, so successive words differ and a draw from a large range meets no
    // repeats.
    const std::uint64_t at = block * 4 + w;
    const std::uint64_t word = at < g_words.size() ? g_words[at] : at;
    for (std::size_t b = 0; b < 8; ++b) {
      // Highest byte first, matching how the draw puts its words together.
      digest[w * 8 + b] = static_cast<std::uint8_t>(word >> (56 - 8 * b));
    }
  }
  return digest;
}

// The rows cover a skipped word, a range where nothing is skipped, and a repeat. For 1 to 3, the
// top word is skipped, the word below it leaves remainder 2 and gives floor 3, its repeat is
// dropped, and 0 gives floor 1. For 2^32 floors the remainder of 2^64 is 0, so even the top word
// counts and gives the last floor. With 2..4 and 7 excluded from 1 to 10, index 3 is floor 8.
TEST(PublicDrawDerivation, WordsFromTheTopOfTheRangeAreSkipped) {
  constexpr std::uint64_t kTop = UINT64_MAX;
  // n = 3 * 2^30 leaves 2^64 mod n = 2^30 words over; n = 3 leaves one.
  constexpr std::uint64_t kSkipFrom = 0 - (std::uint64_t{1} << 30);
  const struct {
    AnnouncementInput input;
    std::vector<std::uint64_t> words;
    std::vector<std::int32_t> winners;
  } cases[] = {
      {{kMin, (1 << 30) - 1, 2, u"", u"s"},
       {kTop, kSkipFrom, kSkipFrom - 1, 0},
       {(1 << 30) - 1, kMin}},
      {{kMin, kMax, 2, u"", u"s"}, {kTop, 0}, {kMax, kMin}},
      {{1, 3, 2, u"", u"s"}, {kTop, kTop - 1, kTop - 1, 0}, {3, 1}},
      {{1, 10, 6, u"2..4, 7", u"s"}, {5, 0, 3, 1, 4, 2}, {10, 1, 8, 5, 9, 6}},
      {{7, 7, 1, u"", u"s"}, {kTop}, {7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.input.first << ".." << c.input.last);
    // The script has to be in place before the draw below, which reads it through ScriptedHash.
    g_words = c.words;
    EXPECT_EQ(Floors(MustDraw(MustPlan(c.input, u"v", 0), ScriptedHash)), c.winners);
  }
}

// Lets the draw go on for one report fewer than given and stops it at the last: with 3, the
// answers are true, true, false. How far the draw has come plays no part.
class CancelAfter final : public DrawProgress {
 public:
  explicit CancelAfter(int reports) : left_(reports) {}
  bool Continue(std::uint64_t, std::uint64_t) override { return --left_ > 0; }

 private:
  int left_;
};

TEST(PublicDrawStorage, RefusedAtOnceWithoutHashing) {
  const PublicPlan plan = MustPlan({0, kMax, 1000, u"", u"s"}, u"v", 10);
  // The exact limit: one byte less must be refused and this very amount must do, which pins the
  // comparison from both sides.
  const std::uint64_t need = PublicDrawBytes(plan);
  // With no script the words are 0, 1, 2 and so on, all of them distinct floors in this range, so
  // the last draw of the test ends after about a thousand words.
  g_words.clear();
  g_hashes = 0;
  // The storage is checked before any work is done. The larger plan after this one asks for 2^31
  // floors out of 2^32, so planning accepts it and the refusal can only come from the storage
  // check.
  EXPECT_THROW(DrawPublic(plan, ScriptedHash, {.availableBytes = need - 1}), EOutOfMemory);
  // Two billion winners are refused even where memory looks unlimited.
  EXPECT_THROW(DrawPublic(MustPlan({kMin, kMax, kMax, u"", u"s"}, u"v", 1), ScriptedHash, {}),
               EOutOfMemory);
  // Has to stand before the successful draw, which does hash.
  EXPECT_EQ(g_hashes, 0u);
  EXPECT_TRUE(DrawPublic(plan, ScriptedHash, {.availableBytes = need}).has_value());
}

TEST(PublicDrawStorage, CancelStopsTheHashing) {
  // A million distinct floors at four words to a block would take 250000 hashes, far above the
  // bound below, so a draw that ignored the cancel would be noticed.
  const PublicPlan plan = MustPlan({0, kMax, 1000000, u"", u"s"}, u"v", 0);
  g_words.clear();
  g_hashes = 0;
  CancelAfter progress(3);
  // A cancelled draw returns an empty result and does not throw, unlike one refused for storage.
  EXPECT_FALSE(DrawPublic(plan, ScriptedHash, {}, &progress));
  // Three reports of a few thousand candidates each, four to a block.
  EXPECT_LT(g_hashes, 3 * 4096u / 4 + 16);
}

}  // namespace
}  // namespace floordraw
