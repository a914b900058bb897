// What the public draw needs from beyond the core, as the fuzzers stand it in.
#pragma once

#include <cstdint>
#include <span>

#include "core/public/public_draw.h"

namespace floordraw::fuzzing {

// Costs far less than SHA-256 under the sanitizers: the fuzzers check the
// draw's bookkeeping, not the hash, and need only a deterministic digest whose
// words spread well enough for draws to finish. The seeds named
// *_fake_signed were drawn with it, so they verify; change it and draw them again.
inline Sha256Digest FakeSha256(std::span<const std::uint8_t> bytes) {
  std::uint64_t state = 0xcbf29ce484222325;  // FNV-1a
  for (const std::uint8_t b : bytes) state = (state ^ b) * 0x100000001b3;
  Sha256Digest digest{};
  for (std::size_t word = 0; word < 4; ++word) {
    // splitmix64
    std::uint64_t z = (state += 0x9e3779b97f4a7c15);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    z ^= z >> 31;
    for (std::size_t i = 0; i < 8; ++i)
      digest[word * 8 + i] = static_cast<std::uint8_t>(z >> (56 - 8 * i));
  }
  return digest;
}

// Small enough that a draw of more than about 10^4 floors is refused for
// storage (one of 10^5 takes a sixth of a second under the sanitizers), so
// the fuzzers keep their pace; the refusals are a path worth reaching too.
inline constexpr StorageLimits kSmallLimits{.availableBytes = std::uint64_t{256} << 10,
                                            .largestBlockBytes = std::uint64_t{64} << 20};

}  // namespace floordraw::fuzzing
