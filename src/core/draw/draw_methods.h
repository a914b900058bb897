// The draw's two families of methods, between which draw.cpp chooses:
// rejection (draw_rejection.cpp) and the partial shuffle (draw_shuffle.cpp).
// Each writes the plan's winners to `out` in draw order and returns false
// when cancelled. The generator's overloads inline its steps; any other
// source is asked through the interface, with the same requests in the same
// order.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/draw/draw.h"

namespace floordraw::detail {

// Candidates between two progress reports: a few microseconds of work, so a
// cancel is seen at once even with a slow random source.
inline constexpr std::uint32_t kReportEvery = 1 << 12;
// Values drawn before the memory they lead to is touched, that memory
// fetched meanwhile; small enough to stay in the first-level cache.
inline constexpr std::uint32_t kBatch = 256;

inline std::uint64_t Count(const DrawPlan& plan) {
  return static_cast<std::uint64_t>(std::max(plan.count, 0));
}

bool DrawRejecting(SplitMixSource& random, const DrawPlan& plan, std::int32_t* out,
                   DrawProgress* progress);
bool DrawRejecting(RandomSource& random, const DrawPlan& plan, std::int32_t* out,
                   DrawProgress* progress);
// The winners and the set that tells new floors from repeats.
std::uint64_t RejectingBytes(const DrawPlan& plan);

// `out` has room for every floor of a range of up to kCachedShuffle floors,
// which is shuffled in place; for the winners alone past that.
bool DrawShuffled(SplitMixSource& random, const DrawPlan& plan, std::int32_t* out,
                  DrawProgress* progress);
bool DrawShuffled(RandomSource& random, const DrawPlan& plan, std::int32_t* out,
                  DrawProgress* progress);
// The arrays the shuffle works in, the winners among them.
std::uint64_t ShuffledBytes(const DrawPlan& plan);

}  // namespace floordraw::detail
