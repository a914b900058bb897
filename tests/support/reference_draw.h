// The draw by its plainest rules: each candidate compared with every winner
// drawn before it, in order, and a shuffle of an array of every floor. Slow,
// obviously right, and the yardsticks for the fast draw.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/draw/draw.h"
#include "core/draw/plan.h"
#include "core/draw/random.h"

namespace floordraw::testing {

inline std::vector<std::int32_t> LinearScanDraw(const DrawPlan& plan, RandomSource& random) {
  std::vector<std::int32_t> winners(static_cast<std::size_t>(plan.count));
  for (std::size_t k = 0; k < winners.size(); ++k) {
    for (;;) {
      const auto candidate = static_cast<std::int32_t>(static_cast<std::uint32_t>(plan.start) +
                                                       random.Below(plan.total));
      bool repeat = false;
      for (std::size_t i = 0; i < k && !repeat; ++i) repeat = winners[i] == candidate;
      if (!repeat) {
        winners[k] = candidate;
        break;
      }
    }
  }
  return winners;
}

// A Fisher-Yates shuffle over every floor of the range, stopped after the
// winners: step k swaps position k with one drawn from k to the end.
inline std::vector<std::int32_t> ReferenceShuffleDraw(const DrawPlan& plan, RandomSource& random) {
  std::vector<std::uint32_t> offsets(static_cast<std::size_t>(plan.total));
  for (std::size_t i = 0; i < offsets.size(); ++i) offsets[i] = static_cast<std::uint32_t>(i);
  std::vector<std::int32_t> winners(static_cast<std::size_t>(plan.count));
  for (std::size_t k = 0; k < winners.size(); ++k) {
    const std::size_t j = k + random.Below(plan.total - k);
    std::swap(offsets[k], offsets[j]);
    winners[k] = static_cast<std::int32_t>(static_cast<std::uint32_t>(plan.start) + offsets[k]);
  }
  return winners;
}

// The shuffle in 256 buckets, written plainly: each offset's bucket from the
// bytes of full 32-bit numbers, low byte first; the buckets' offsets in
// order; each bucket shuffled as above until the winners are complete.
inline std::vector<std::int32_t> ReferenceBucketDraw(const DrawPlan& plan, RandomSource& random) {
  std::vector<std::vector<std::uint32_t>> buckets(256);
  std::vector<std::uint8_t> bucketOf(static_cast<std::size_t>(plan.total));
  for (std::size_t x = 0; x < bucketOf.size(); x += 4) {
    const std::uint32_t word = random.Below(std::uint64_t{1} << 32);
    for (std::size_t i = 0; i < 4 && x + i < bucketOf.size(); ++i) {
      bucketOf[x + i] = static_cast<std::uint8_t>(word >> (8 * i));
    }
  }
  for (std::size_t x = 0; x < bucketOf.size(); ++x) {
    buckets[bucketOf[x]].push_back(static_cast<std::uint32_t>(x));
  }
  std::vector<std::int32_t> winners;
  for (auto& bucket : buckets) {
    for (std::size_t k = 0;
         k < bucket.size() && winners.size() < static_cast<std::size_t>(plan.count); ++k) {
      std::swap(bucket[k], bucket[k + random.Below(bucket.size() - k)]);
      winners.push_back(
          static_cast<std::int32_t>(static_cast<std::uint32_t>(plan.start) + bucket[k]));
    }
  }
  return winners;
}

// The plain reference for the method the draw uses on the plan's shape.
inline std::vector<std::int32_t> ReferenceDraw(const DrawPlan& plan, RandomSource& random) {
  if (!UseShuffle(plan)) return LinearScanDraw(plan, random);
  if (plan.total <= kCachedShuffle) return ReferenceShuffleDraw(plan, random);
  return ReferenceBucketDraw(plan, random);
}

}  // namespace floordraw::testing
