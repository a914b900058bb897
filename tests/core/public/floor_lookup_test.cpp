// "我的楼层": the floor field read as a record reads a number, and each
// answer at the edges of the range, the exclusions and the two lists.
#include "core/public/floor_lookup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "core/public/public_record.h"
#include "core/public/public_session.h"
#include "core/public/verify_dialog_logic.h"
#include "core/text/utf.h"
#include "fake_window.h"
#include "public_draw_examples.h"
#include "public_support.h"

namespace floordraw {
namespace {

using testing::kSha256;

// Opened as binary so that the line ends reach the verifier as they are stored. A file that cannot
// be opened yields an empty string here, not an error.
std::string DataFile(const char* name) {
  std::ifstream in(std::filesystem::path(FLOORDRAW_PUBLIC_DRAW_DATA) / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A function that returns a value cannot use ASSERT, so a record that does not verify marks the
// test as failed and the caller goes on with empty floors.
RecordFloors VerifiedFloors(std::string_view record) {
  std::optional<RecordOutcome> outcome = VerifyRecord(record, kSha256);
  if (!outcome || !outcome->floors) {
    ADD_FAILURE() << "not verified";
    return {};
  }
  return std::move(*outcome->floors);
}

// Stricter than the exclusion reader: full-width digits, leading zeros, a plus sign and -0 are all
// refused, since only the canonical spelling counts. Blanks at the ends and before the mark are
// dropped, and one 楼 may follow the number but not two. Both 32-bit ends are read, and one past
// either end gives nullopt.
TEST(FloorField, ReadsANumberAsARecordWritesItWithAnOptionalFloorMark) {
  const struct {
    std::u16string_view typed;
    std::optional<std::int32_t> floor;
  } cases[] = {
      {u"42", 42},
      {u" 42 ", 42},
      {u"42楼", 42},
      {u"42 楼", 42},
      {u"\u3000-7\u00A0楼\t", -7},
      {u"0", 0},
      {u"-2147483648", INT32_MIN},
      {u"2147483647楼", INT32_MAX},
      {u"2147483648", std::nullopt},
      {u"-2147483649", std::nullopt},
      {u"-0", std::nullopt},
      {u"042", std::nullopt},
      {u"+42", std::nullopt},
      {u"1e3", std::nullopt},
      {u"０", std::nullopt},
      {u"２", std::nullopt},
      {u"－7", std::nullopt},
      {u"4 2", std::nullopt},
      {u"4,2", std::nullopt},
      {u"楼", std::nullopt},
      {u"楼42", std::nullopt},
      {u"42楼楼", std::nullopt},
      {u"第42楼", std::nullopt},
      {u"42层", std::nullopt},
      {u"42\u200B", std::nullopt},
      {u"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadFloorField(c.typed), c.floor) << ToUtf8(c.typed);
}

// first -20, last 15, exclude -5..-3, 0; winners 9, -17, 13, 15;
// replacements 5.
TEST(FloorAnswer, SaysWhereEachFloorStandsInTheRecord) {
  const RecordFloors floors = VerifiedFloors(DataFile("lottery_negative_floors.txt"));
  // Places are counted from 1 in drawn order, not by floor number, so the answers below depend on
  // this sequence: 15 stands at index 3 and is therefore the fourth winner.
  ASSERT_EQ(floors.winners, (std::vector<std::int32_t>{9, -17, 13, 15}));
  const struct {
    std::u16string_view typed;
    std::u16string_view answer;
  } cases[] = {
      {u"", u""},
      {u" \u3000 ", u""},
      {u"-21", u"-21 楼不在 -20–15 之间。"},
      {u"16", u"16 楼不在 -20–15 之间。"},
      {u"-2147483648", u"-2147483648 楼不在 -20–15 之间。"},
      {u"2147483647", u"2147483647 楼不在 -20–15 之间。"},
      {u"-20", u"-20 楼未中奖。"},
      {u"-5", u"-5 楼在排除之列。"},
      {u"-4楼", u"-4 楼在排除之列。"},
      {u"-3", u"-3 楼在排除之列。"},
      {u"0", u"0 楼在排除之列。"},
      {u"-6", u"-6 楼未中奖。"},
      {u"-2", u"-2 楼未中奖。"},
      {u"9", u"9 楼是第 1 个中奖楼层。"},
      {u" -17 楼 ", u"-17 楼是第 2 个中奖楼层。"},
      {u"15", u"15 楼是第 4 个中奖楼层。"},
      {u"5", u"5 楼是第 1 个候补楼层。"},
      {u"14", u"14 楼未中奖。"},
      {u"42楼楼", u"请输入一个楼层号（整数）。"},
      {u"-0", u"请输入一个楼层号（整数）。"},
      {u"1e3", u"请输入一个楼层号（整数）。"},
      {u"２", u"请输入一个楼层号（整数）。"},
      {u"2147483648", u"请输入一个楼层号（整数）。"},
  };
  // Blank input gets an empty answer, while text that is no number gets the request for a whole
  // number. The rows take both ends of the run -5..-3, its middle, and the floors -6 and -2 on
  // either side of it.
  for (const auto& c : cases) {
    EXPECT_EQ(ToUtf8(FloorAnswer(floors, c.typed)), ToUtf8(c.answer)) << ToUtf8(c.typed);
  }
}

// With the range at the 32-bit limits, an answer worked out by stepping one past an end would
// overflow. The lists are long enough that the last place has seven digits.
TEST(FloorAnswer, NamesTheRangeEndsAndTheListsLastPlaces) {
  // The 32-bit ends, the first floor excluded: nothing lies outside.
  RecordFloors floors{INT32_MIN, INT32_MAX, {{INT32_MIN, INT32_MIN + 1}}, {}, {}};
  // A million winners and as many replacements, looked up by a scan.
  for (std::int32_t i = 0; i < 1'000'000; ++i) {
    // Winners run from 1000000 down to 1 and replacements from -1 down to -1000000, so floor 1 is
    // at index 999999, the 1000000th place, and floor 0 is in neither list.
    floors.winners.push_back(1'000'000 - i);
    floors.replacements.push_back(-1 - i);
  }
  EXPECT_EQ(FloorAnswer(floors, u"-2147483648"), u"-2147483648 楼在排除之列。");
  EXPECT_EQ(FloorAnswer(floors, u"-2147483647"), u"-2147483647 楼在排除之列。");
  // The first floor past the excluded run, which covers just the two lowest floors.
  EXPECT_EQ(FloorAnswer(floors, u"-2147483646"), u"-2147483646 楼未中奖。");
  EXPECT_EQ(FloorAnswer(floors, u"2147483647"), u"2147483647 楼未中奖。");
  EXPECT_EQ(FloorAnswer(floors, u"1000000"), u"1000000 楼是第 1 个中奖楼层。");
  EXPECT_EQ(FloorAnswer(floors, u"1"), u"1 楼是第 1000000 个中奖楼层。");
  EXPECT_EQ(FloorAnswer(floors, u"-1000000"), u"-1000000 楼是第 1000000 个候补楼层。");
  EXPECT_EQ(FloorAnswer(floors, u"0"), u"0 楼未中奖。");
}

TEST(FloorAnswer, OnlyARecordThatVerifiedHasFloors) {
  const std::string record(testing::kExclusionsRecord);
  const RecordFloors floors = VerifiedFloors(record);
  // A single excluded floor is held as a run with equal ends, so "1, 17..19, 25" becomes {1, 1},
  // {17, 19}, {25, 25}.
  EXPECT_EQ(floors, (RecordFloors{1, 30, {{1, 1}, {17, 19}, {25, 25}}, {4, 10, 13}, {26, 28}}));

  std::string tampered = record;
  // The new text is as long as the old, so the record stays well formed and only the drawn floor
  // is wrong. If the searched text were not in the record, find would give npos and replace would
  // throw.
  tampered.replace(tampered.find("winners: 4"), 10, "winners: 5");
  std::string unreadable = record;
  unreadable.replace(unreadable.find("count: 3"), 8, "count: x");
  for (const std::string& other : {tampered, unreadable}) {
    const std::optional<RecordOutcome> outcome = VerifyRecord(other, kSha256);
    // Both the altered winner and the unreadable count must still produce an outcome; what they
    // lack is the verdict and, with it, the floors.
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->Verified());
    EXPECT_FALSE(outcome->floors);
  }
}

// A view that shows nothing and reads every field as empty. RunJob is the one callback that must
// act: it starts the job on the spot, as there is no window here to do so.
class NoView final : public PublicDrawView {
 public:
  std::u16string ReadField(PublicField) override { return {}; }
  void ShowRefusal(const Refusal&) override {}
  void ShowNote(std::u16string_view) override {}
  void RunJob(JobControl& job) override { job.Start(); }
  void Changed() override {}
};

// The dialog asks for a floor while a verified verdict stands, and not once
// the report goes or says otherwise.
TEST(FloorAnswer, TheDialogAsksOnlyUnderAVerifiedVerdict) {
  // Each object is built on the one before it, so this order of declaration also has them
  // destroyed from the last to the first.
  NoView view;
  PublicDrawSession session(view, {testing::InlineServices(), kSha256});
  RecordVerification verification(session);
  const std::string record(testing::kExclusionsRecord);
  EXPECT_FALSE(verification.AsksFloor());

  verification.Typed(FromUtf8(record));
  EXPECT_TRUE(verification.Verify().report);
  EXPECT_TRUE(verification.AsksFloor());
  EXPECT_EQ(verification.FloorAnswer(u"10"), u"10 楼是第 2 个中奖楼层。");

  // Cutting the text before its winners line leaves an incomplete record. Verifying it must
  // withdraw the earlier verdict, and the same floor that had an answer now gets an empty one.
  verification.Typed(FromUtf8(record.substr(0, record.find("winners"))));
  verification.Verify();
  EXPECT_FALSE(verification.AsksFloor());
  EXPECT_EQ(verification.FloorAnswer(u"10"), u"");

  // Opening a complete, correct record is not yet a verdict: the floor is asked for only after
  // Verify has run on it.
  EXPECT_TRUE(verification.Open(record, u"record.txt").report);
  EXPECT_FALSE(verification.AsksFloor());
  verification.Verify();
  EXPECT_TRUE(verification.AsksFloor());
  EXPECT_TRUE(verification.Clear().report);
  EXPECT_FALSE(verification.AsksFloor());
}

}  // namespace
}  // namespace floordraw
