// What a draw needs from outside the core, whichever window or command asks
// for it.
#pragma once

#include <cstdint>
#include <functional>

#include "core/draw/draw_job.h"
#include "core/draw/plan.h"

namespace floordraw {

// What the result list can take: bytes it holds for each line it is given,
// and the most lines it can show whole.
struct ResultListCapacity {
  std::uint64_t bytesPerLine;
  std::uint64_t maxLines;
};

// What a draw needs from beyond the window; the platform supplies it, tests
// put their own in its place.
struct DrawServices {
  std::function<std::uint64_t()> availableMemory;  // none: no limit
  std::uint64_t largestBlockBytes = PTRDIFF_MAX;
  JobControl::ThreadStarter startThread;  // none: a detached std::thread
};

// What a draw may use now, asked of the services, for a result list that
// takes `capacity`.
StorageLimits StorageLimitsFor(const DrawServices& services, ResultListCapacity capacity);

}  // namespace floordraw
