// windows.h would otherwise turn std::min into its own macro.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <limits>

#include "memory.h"

namespace floordraw::platform {

// Large pages need the right to lock pages in memory, which an ordinary
// account does not have, so blocks stay as the heap gives them.
void UseLargePages() {}

std::uint64_t AvailableMemoryBytes() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return std::numeric_limits<std::uint64_t>::max();
  // A 32-bit process runs out of address space long before the machine runs
  // out of memory, so the smaller of the two is what a draw can have.
  const std::uint64_t room = std::min(status.ullAvailPhys, status.ullAvailVirtual);
  return room / 4 * 3;
}

}  // namespace floordraw::platform
