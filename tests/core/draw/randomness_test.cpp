#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <variant>
#include <vector>

#include "chi_square.h"
#include "core/draw/draw.h"
#include "core/draw/membership.h"
#include "core/draw/random.h"

namespace floordraw {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

using testing::ExpectEquallyLikely;

DrawPlan Plan(std::int32_t start, std::int32_t end, std::int32_t count) {
  return std::get<DrawPlan>(PlanDraw(start, end, count));
}

// Read off the memory the draw asks for, so a row cannot drift silently onto
// the other set when the switch point moves.
bool UsesBitmap(const DrawPlan& plan) {
  const auto count = static_cast<std::uint64_t>(plan.count);
  return DrawBytes(plan) == count * sizeof(std::int32_t) + detail::BitmapSet::Bytes(plan.total);
}

// Draws report progress only at their end or after 4096 candidates, far more
// than any draw here needs, so a stuck draw is cancelled and fails, not hangs.
class StopIfStuck final : public DrawProgress {
 public:
  bool Continue(std::uint64_t drawn, std::uint64_t wanted) override { return drawn == wanted; }
};

// Winners as offsets into the range; false unless the draw ended with the
// right number of distinct in-range floors. The generator is drawn through
// its own overload, as the window draws.
template <class Source>
bool DrawOffsets(const DrawPlan& plan, Source& random, std::vector<std::uint32_t>& offsets) {
  StopIfStuck progress;
  const auto winners = DrawWinners(plan, random, &progress);
  if (!winners || winners->size() != static_cast<std::size_t>(plan.count)) return false;
  offsets.resize(winners->size());
  // Raw pointers keep the quadratic check quick in sanitized debug builds.
  std::uint32_t* o = offsets.data();
  const std::int32_t* w = winners->data();
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    o[i] = static_cast<std::uint32_t>(w[i]) - static_cast<std::uint32_t>(plan.start);
    if (o[i] >= plan.total) return false;
    for (std::size_t j = 0; j < i; ++j) {
      if (o[j] == o[i]) return false;
    }
  }
  return true;
}

// Draws repeatedly from one seeded stream, as the window does, handing each
// draw's offsets to tally. Stops at the first broken draw: a stuck one costs
// 4096 candidates.
template <class Tally>
void RepeatDraw(const DrawPlan& plan, std::uint32_t seed, int draws, Tally tally) {
  SplitMixSource random(seed);
  std::vector<std::uint32_t> offsets;
  for (int i = 0; i < draws; ++i) {
    if (!DrawOffsets(plan, random, offsets)) {
      ADD_FAILURE() << "draw " << i << " stuck or with repeated or out-of-range winners";
      return;
    }
    tally(offsets);
  }
}

std::uint32_t Bucket(std::uint32_t offset, std::uint64_t total, std::size_t cells) {
  return static_cast<std::uint32_t>(std::uint64_t{offset} * cells / total);
}

enum class Method { Bitmap, Filter, Shuffle };

Method MethodOf(const DrawPlan& plan) {
  if (UseShuffle(plan)) return Method::Shuffle;
  return UsesBitmap(plan) ? Method::Bitmap : Method::Filter;
}

TEST(RandomnessDraw, FirstAndLastWinnersAreUniformByEachMethod) {
  // Totals divide evenly into the cells. The count-32 rows sit either side of
  // the switch from the bitmap to the filter, where repeats are frequent
  // enough to matter; the shuffle's rows sit at either end of the 32-bit range.
  struct Row {
    std::int32_t start, end, count;
    Method method;
    std::size_t cells;
    int draws;
  } rows[] = {
      {1, 20, 3, Method::Bitmap, 20, 20000},          // every floor its own cell
      {-7, 1976, 32, Method::Bitmap, 32, 16000},      // a bitmap near its largest (2048)
      {1, 2112, 32, Method::Filter, 32, 16000},       // the filter, just past it
      {1, 1000000000, 3, Method::Filter, 32, 16000},  // bounded step with rejection
      {kMin, kMax, 3, Method::Filter, 32, 16000},     // every 32-bit offset
      {kMin, kMin + 31, 24, Method::Shuffle, 32, 16000},
      {kMax - 31, kMax, 31, Method::Shuffle, 32, 16000},
  };
  std::uint32_t seed = 11;
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.start << ".." << row.end << " count " << row.count);
    const DrawPlan plan = Plan(row.start, row.end, row.count);
    ASSERT_EQ(MethodOf(plan), row.method);
    std::vector<std::uint64_t> first(row.cells), last(row.cells);
    RepeatDraw(plan, seed++, row.draws, [&](const std::vector<std::uint32_t>& o) {
      ++first[Bucket(o.front(), plan.total, row.cells)];
      ++last[Bucket(o.back(), plan.total, row.cells)];
    });
    ExpectEquallyLikely(first);
    ExpectEquallyLikely(last);
  }
}

TEST(RandomnessDraw, LeftOutFloorIsUniformWhenAllButOneAreDrawn) {
  ASSERT_EQ(MethodOf(Plan(1, 10, 9)), Method::Shuffle);
  std::vector<std::uint64_t> leftOut(10);
  RepeatDraw(Plan(1, 10, 9), 23, 20000, [&](const std::vector<std::uint32_t>& o) {
    std::uint32_t missing = 0 + 1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9;
    for (const std::uint32_t r : o) missing -= r;
    ++leftOut[missing];
  });
  ExpectEquallyLikely(leftOut);
}

TEST(RandomnessDraw, OneOfTwoFloorsIsHalfAndHalf) {
  // Two cells, df 1: the two-sided binomial z-test.
  std::vector<std::uint64_t> counts(2);
  RepeatDraw(Plan(0, 1, 1), 37, 20000,
             [&](const std::vector<std::uint32_t>& o) { ++counts[o[0]]; });
  ExpectEquallyLikely(counts);
}

TEST(RandomnessDraw, EveryOrderedTripleOfFiveFloorsIsEquallyLikely) {
  // Catches a repeat resolved any way but a fresh draw, e.g. to a neighbour,
  // which keeps each position uniform but skews the order.
  ASSERT_EQ(MethodOf(Plan(1, 5, 3)), Method::Shuffle);
  std::vector<std::uint64_t> triples(125);
  RepeatDraw(Plan(1, 5, 3), 41, 30000,
             [&](const std::vector<std::uint32_t>& o) { ++triples[(o[0] * 5 + o[1]) * 5 + o[2]]; });
  // Only the 60 cells without a repeated floor can fill; none may stay empty.
  std::erase(triples, std::uint64_t{0});
  ASSERT_EQ(triples.size(), 60u);
  ExpectEquallyLikely(triples);
}

TEST(RandomnessDraw, ConsecutiveSparseWinnersAreIndependent) {
  // Two winners of a sparse draw are the low and high words of one SplitMix64
  // output, so a fault in the split shows up here as a skewed 8x8 table.
  for (const auto& [start, end, seed] :
       {std::array<std::int32_t, 3>{1, 1000000000, 53}, {kMin, kMax, 59}}) {
    SCOPED_TRACE(::testing::Message() << start << ".." << end);
    const DrawPlan plan = Plan(start, end, 2);
    std::vector<std::uint64_t> pairs(64);
    RepeatDraw(plan, static_cast<std::uint32_t>(seed), 32000,
               [&](const std::vector<std::uint32_t>& o) {
                 ++pairs[Bucket(o[0], plan.total, 8) * 8 + Bucket(o[1], plan.total, 8)];
               });
    ExpectEquallyLikely(pairs);
  }
}

TEST(RandomnessDraw, NeighboursInAShuffleAreIndependent) {
  // One large shuffle: disjoint pairs of neighbouring winners in an 8x8 table.
  // A bucket left in order, or buckets not independent of one another, shows
  // up as neighbours that share their cells.
  for (const auto& [end, seed] : {std::pair{65536, 61}, {(1 << 20) + 4096, 67}}) {
    SCOPED_TRACE(::testing::Message() << "1.." << end);
    const DrawPlan plan = Plan(1, end, end - 1);
    ASSERT_EQ(MethodOf(plan), Method::Shuffle);
    SplitMixSource random(static_cast<std::uint32_t>(seed));
    const auto winners = DrawWinners(plan, random);
    ASSERT_TRUE(winners);
    const auto cell = [&](std::int32_t floor) {
      return Bucket(static_cast<std::uint32_t>(floor - 1), plan.total, 8);
    };
    std::vector<std::uint64_t> pairs(64);
    for (std::size_t i = 0; i + 1 < winners->size(); i += 2) {
      ++pairs[cell((*winners)[i]) * 8 + cell((*winners)[i + 1])];
    }
    ExpectEquallyLikely(pairs);
  }
}

TEST(RandomnessBelow, ValuesAreUniformForSmallHugeAndFullBounds) {
  // For n = 3 * 2^30, 2^32 mod n = 2^30, so x % n would put half the values
  // in the lowest third, and multiply-high without the rejection half on
  // multiples of 3: either way a statistic near N / 8 = 32768 against 32.
  // 2^31 + 1 rejects about every other word: the retry loop at its busiest.
  enum Cells { kHigh, kLow };
  struct Row {
    std::uint64_t n;
    std::size_t cells;
    Cells by;
  } rows[] = {
      {3, 3, kHigh},
      {7, 7, kHigh},
      {3ull << 30, 3, kHigh},
      {3ull << 30, 3, kLow},
      {(1ull << 31) + 1, 3, kHigh},
      {(1ull << 31) + 1, 3, kLow},
      {1ull << 32, 16, kHigh},
      {1ull << 32, 16, kLow},
  };
  std::uint32_t seed = 71;
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "n " << row.n << (row.by == kHigh ? " high" : " low"));
    SplitMixSource random(seed++);
    std::vector<std::uint64_t> counts(row.cells);
    int outOfRange = 0;
    for (int i = 0; i < (1 << 18); ++i) {
      const std::uint32_t r = random.Below(row.n);
      outOfRange += r >= row.n ? 1 : 0;
      ++counts[row.by == kHigh ? Bucket(r, row.n, row.cells) : r % row.cells];
    }
    EXPECT_EQ(outOfRange, 0);
    ExpectEquallyLikely(counts);
  }
}

TEST(RandomnessGenerator, WordsAreSplitMix64OutputsLowHalfFirst) {
  // Published SplitMix64 outputs for seed 1234567: 6457827717110365317 and
  // 3203168211198807973.
  SplitMixSource random(1234567);
  const std::uint32_t expected[] = {0xFB08FC85u, 0x599ED017u, 0x58540FA5u, 0x2C73F084u};
  for (const std::uint32_t word : expected) EXPECT_EQ(random.Next32(), word);
}

}  // namespace
}  // namespace floordraw
