// What the operating system can really give this process, asked fresh before
// each draw. Linux promises more than it has and kills the process later, so
// the draw checks this figure instead of trusting the allocator.
#pragma once

#include <cstdint>

namespace floordraw::platform {

std::uint64_t AvailableMemoryBytes();

}  // namespace floordraw::platform
