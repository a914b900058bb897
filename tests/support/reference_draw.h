// The draw by its plainest rule: each candidate compared with every winner
// drawn before it, in order. Slow, obviously right, and the yardstick for the
// fast draw.
#pragma once

#include <cstdint>
#include <vector>

#include "core/plan.h"
#include "core/random.h"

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

}  // namespace floordraw::testing
