/*
 * Takes the seed from a clock that only moves forward, falling back to steady-clock milliseconds
 * when the raw clock cannot be read.
 */
#include <time.h>

#include <chrono>

#include "seed.h"

namespace floordraw::platform {

std::uint32_t RandomSeed() {
  timespec now{};
  if (clock_gettime(CLOCK_MONOTONIC_RAW, &now) == 0) {
    const auto ns = static_cast<std::uint64_t>(now.tv_sec) * 1000000000u +
                    static_cast<std::uint64_t>(now.tv_nsec);
    // The cast keeps the count modulo 2^32, so the seed wraps about every 4.29 seconds.
    return static_cast<std::uint32_t>(ns);
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<std::uint32_t>(ms.count());
}

}  // namespace floordraw::platform
