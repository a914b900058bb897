#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "chi_square.h"
#include "core/public/public_draw.h"
#include "public_support.h"

namespace floordraw {
namespace {

using testing::MustDraw;
using testing::MustPlan;

using testing::ExpectEquallyLikely;

// One draw per public value "<prefix><i>", each value fixed, so the outcome
// never changes from run to run.
template <class Tally>
void DrawEach(const AnnouncementInput& input, const char* prefix, int draws, Tally tally) {
  for (int i = 0; i < draws; ++i) {
    const std::string value = prefix + std::to_string(i);
    const std::u16string value16(value.begin(), value.end());
    tally(MustDraw(MustPlan(input, value16, 0)));
  }
}

TEST(PublicRandomness, FirstAndLastWinnersAreUniformOverTheEligibleFloors) {
  // 15 eligible floors of 1..20.
  const std::vector<std::int32_t> eligible = {1,  2,  4,  5,  6,  10, 11, 12,
                                              13, 14, 16, 17, 18, 19, 20};
  std::vector<std::uint64_t> first(eligible.size()), last(eligible.size());
  const auto cell = [&](std::int32_t floor) {
    const auto at = std::find(eligible.begin(), eligible.end(), floor);
    EXPECT_NE(at, eligible.end()) << floor;
    return static_cast<std::size_t>(at - eligible.begin()) % eligible.size();
  };
  DrawEach({1, 20, 4, u"15, 3, 7..9", u"s"}, "uniform-", 15000, [&](const Winners& w) {
    ++first[cell(w.front())];
    ++last[cell(w.back())];
  });
  ExpectEquallyLikely(first);
  ExpectEquallyLikely(last);
}

TEST(PublicRandomness, NoThirdOrResidueFavouredNearTwoToTheThirtyTwo) {
  // n = 3 * 2^30: a candidate made from 32 bits, or reduced without the full
  // 64-bit word, favours the lowest third twice over.
  constexpr std::int32_t kFirst = std::numeric_limits<std::int32_t>::min();
  std::vector<std::uint64_t> thirds(3), residues(3);
  DrawEach({kFirst, (1 << 30) - 1, 1, u"", u"s"}, "third-", 30000, [&](const Winners& w) {
    const std::uint32_t index =
        static_cast<std::uint32_t>(w.front()) - static_cast<std::uint32_t>(kFirst);
    ++thirds[index >> 30];
    ++residues[index % 3];
  });
  ExpectEquallyLikely(thirds);
  ExpectEquallyLikely(residues);
}

}  // namespace
}  // namespace floordraw
