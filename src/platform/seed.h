#pragma once

#include <cstdint>

namespace floordraw::platform {

// The low 32 bits of a high-resolution monotonic counter, or a millisecond
// tick count where that counter cannot be read.
std::uint32_t RandomSeed();

}  // namespace floordraw::platform
