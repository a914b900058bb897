// Runs with large-page advice set before anything else, as the programs do;
// floordraw_core_tests runs the same draws without it.
#include "core/draw/blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "core/draw/draw.h"
#include "core/draw/membership.h"
#include "core/draw/plan.h"
#include "core/draw/random.h"

namespace floordraw {
namespace {

struct Advised {
  std::uintptr_t block;
  std::size_t bytes;
  bool operator<(const Advised& o) const {
    return std::pair(block, bytes) < std::pair(o.block, o.bytes);
  }
};

std::mutex adviceMutex;
std::vector<Advised> advised;

void Record(void* block, std::size_t bytes) {
  const std::lock_guard lock(adviceMutex);
  advised.push_back({reinterpret_cast<std::uintptr_t>(block), bytes});
}

std::vector<Advised> TakeAdvised() {
  const std::lock_guard lock(adviceMutex);
  return std::exchange(advised, {});
}

bool Aligned(std::uintptr_t block) {
  return block % kLargePage == 0;
}

void NoteOnly(void*, std::size_t) {}

TEST(LargePageAdvice, TheFirstAdviceStays) {
  EXPECT_FALSE(SetLargePageAdvice(NoteOnly));
  EXPECT_FALSE(SetLargePageAdvice(nullptr));
  Winners winners(kLargeBlock / sizeof(std::int32_t));
  EXPECT_EQ(TakeAdvised().size(), 1u);
}

// Each shape's large arrays, the winners' storage among them, each advised
// once with its whole size and starting on a large page. A draw that still
// works afterwards has freed them as it got them.
TEST(LargePageAdvice, EveryMethodsLargeArraysAreAdvised) {
  struct Case {
    const char* name;
    DrawPlan plan;
    std::set<std::size_t> advisedBytes;
  } cases[] = {
      // The winners, and a bucket for every floor with three bytes of slack.
      {"buckets", {1, 5'000'001, 5'000'000}, {20'000'000, 5'000'001 + 3}},
      // The winners, and the filter: two bytes per winner.
      {"filter", {0, std::uint64_t{1} << 31, 3'000'000}, {12'000'000, 6'000'000}},
      // The winners' storage holds every floor of the range.
      {"shuffle in one piece",
       {1, kCachedShuffle, static_cast<std::int32_t>(kCachedShuffle - 1)},
       {kCachedShuffle * 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TakeAdvised();
    SplitMixSource random(7);
    const auto winners = DrawWinners(c.plan, random);
    ASSERT_TRUE(winners);
    const std::vector<Advised> got = TakeAdvised();
    std::set<std::size_t> sizes;
    for (const Advised& a : got) {
      EXPECT_TRUE(Aligned(a.block)) << a.bytes;
      sizes.insert(a.bytes);
    }
    EXPECT_EQ(sizes, c.advisedBytes);
    EXPECT_EQ(got.size(), c.advisedBytes.size());
    const bool winnersAdvised = std::any_of(got.begin(), got.end(), [&](const Advised& a) {
      return a.block == reinterpret_cast<std::uintptr_t>(winners->data());
    });
    EXPECT_TRUE(winnersAdvised);
    std::vector<std::int32_t> sorted(winners->begin(), winners->end());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  }
}

TEST(LargePageAdvice, SmallBlocksAreLeftAlone) {
  TakeAdvised();
  SplitMixSource random(7);
  ASSERT_TRUE(DrawWinners({1, 2001, 1000}, random));
  ASSERT_TRUE(DrawWinners({0, std::uint64_t{1} << 32, 100'000}, random));
  ASSERT_TRUE(DrawWinners({1, 1'000'001, 1'000'000}, random));
  Winners justUnder(kLargeBlock / sizeof(std::int32_t) - 1);
  EXPECT_TRUE(TakeAdvised().empty());
}

// Cleared arrays come from the allocator's own zero pages, so they start
// wherever it puts them; they are advised all the same.
TEST(LargePageAdvice, ClearedArraysAreAdvisedWhereTheyStart) {
  TakeAdvised();
  const std::size_t words = kLargeBlock / 8 * 3;
  const auto zeroed = detail::MakeZeroed<std::uint64_t>(words);
  const std::vector<Advised> got = TakeAdvised();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].block, reinterpret_cast<std::uintptr_t>(zeroed.get()));
  EXPECT_EQ(got[0].bytes, words * 8);
  EXPECT_EQ(zeroed[words - 1], 0u);
}

}  // namespace
}  // namespace floordraw

int main(int argc, char** argv) {
  if (!floordraw::SetLargePageAdvice(floordraw::Record)) return 1;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
