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

}  // namespace floordraw::platform
