// What the operating system can really give this process, asked fresh before
// each draw. Linux promises more than it has and kills the process later, so
// the draw checks this figure instead of trusting the allocator.
#pragma once

#include <cstdint>

namespace floordraw::platform {

// Three quarters of what the system, every cgroup from this process's own up
// to the root, and its address space limit can still give: the rest stays for
// the desktop, so a large draw never pushes the machine into swap.
std::uint64_t AvailableMemoryBytes();

// Has the draw's large blocks backed by large pages where the system offers
// them; called once at start-up, before the first draw.
void UseLargePages();

// A 32-bit program cannot address one block of 2^31 bytes however much memory
// is free, so storage larger than this must be refused before it is asked for.
constexpr std::uint64_t LargestBlockBytes() {
  return static_cast<std::uint64_t>(PTRDIFF_MAX);
}

}  // namespace floordraw::platform
