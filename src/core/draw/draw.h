// The draw of distinct winning floors. Every ordered list of distinct floors
// is equally likely. Two methods give that: rejection, where each candidate
// comes from one request to the random source and a repeat of an earlier
// winner is drawn again; and, for counts that nearly fill the range, a
// partial shuffle that asks one number per winner.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/draw/blocks.h"
#include "core/draw/plan.h"
#include "core/draw/random.h"

namespace floordraw {

// The winners of one draw, in draw order.
using Winners = std::vector<std::int32_t, BlockAllocator<std::int32_t>>;

class DrawProgress {
 public:
  virtual ~DrawProgress() = default;
  // Called every few thousand candidates during a draw; false cancels it,
  // and the draw then asks the random source for nothing more.
  virtual bool Continue(std::uint64_t drawn, std::uint64_t wanted) = 0;
};

// The shuffle asks one number per winner where rejection asks about
// total * ln(total / (total - count)), but it handles every floor of the
// range; it is used once the winners fill a third of a range that fits the
// cache, or half of a larger one.
bool UseShuffle(const DrawPlan& plan);
// Ranges up to this many floors are shuffled in one piece; larger ones in
// buckets that each fit the cache.
inline constexpr std::uint64_t kCachedShuffle = std::uint64_t{1} << 20;

// Bytes the draw itself needs at its peak: the winners and the set that tells
// new floors from repeats, or the arrays the shuffle works in.
std::uint64_t DrawBytes(const DrawPlan& plan);
std::uint64_t DrawByRejectionBytes(const DrawPlan& plan);

// The winners in draw order, by the method that suits the plan's shape.
// Throws ERangeError for a negative count and EOutOfMemory when the
// allocator says no. Empty when cancelled. The generator's steps are inlined
// into the draw; any other source is asked through the interface, with the
// same requests in the same order.
std::optional<Winners> DrawWinners(const DrawPlan& plan, RandomSource& random,
                                   DrawProgress* progress = nullptr);

// By rejection whatever the shape: exactly the winners a linear scan of those
// drawn so far would give from the same random numbers, one request per
// candidate. A published draw procedure relies on it.
std::optional<Winners> DrawByRejection(const DrawPlan& plan, RandomSource& random,
                                       DrawProgress* progress = nullptr);

}  // namespace floordraw
