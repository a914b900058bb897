/*
 * Seeds from the low half of the performance counter, or from the tick count when that query
 * fails.
 */
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "seed.h"

namespace floordraw::platform {

std::uint32_t RandomSeed() {
  LARGE_INTEGER counter{};
  if (QueryPerformanceCounter(&counter)) return static_cast<std::uint32_t>(counter.QuadPart);
  return static_cast<std::uint32_t>(GetTickCount());
}

}  // namespace floordraw::platform
