#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace floordraw::platform {

// SHA-256 from the system's own library: libcrypto on Linux, CNG on Windows.
// Safe to call from several threads at once. Throws std::runtime_error when
// the library refuses, which a working system never does.
std::array<std::uint8_t, 32> Sha256(std::span<const std::uint8_t> bytes);

}  // namespace floordraw::platform
