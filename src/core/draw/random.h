#pragma once

#include <cstdint>

namespace floordraw {

// Where every candidate floor comes from: one request per candidate.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A uniformly distributed r with 0 <= r < n, for 2 <= n <= 2^32.
  virtual std::uint32_t Below(std::uint64_t n) = 0;
};

// SplitMix64 (Steele, Lea and Flood, 2014), each 64-bit output split into two
// 32-bit words, low word first. Its state advances by one addition, so the
// draw's tight loops are not held up by a long dependency chain; the bounded
// step is Lemire's multiply-and-reject (Range), written out in fixed-width
// arithmetic so one seed gives the same winners with every compiler and word
// size.
class SplitMixSource final : public RandomSource {
 public:
  explicit SplitMixSource(std::uint32_t seed) : state_(seed) {}

  // Lemire's rejection with 2^32 mod n found only for the words that may
  // need it: the shuffle asks a new n every time.
  std::uint32_t Below(std::uint64_t n) override {
    std::uint32_t x = Next32();
    if (n > 0xFFFFFFFFu) return x;
    const auto bound = static_cast<std::uint32_t>(n);
    std::uint64_t m = std::uint64_t{x} * bound;
    if (static_cast<std::uint32_t>(m) < bound) {
      const std::uint32_t threshold = (0u - bound) % bound;
      while (static_cast<std::uint32_t>(m) < threshold) {
        x = Next32();
        m = std::uint64_t{x} * bound;
      }
    }
    return static_cast<std::uint32_t>(m >> 32);
  }

  // Below(n) for one n asked many times, as a draw does: the same words give
  // the same values, but 2^32 mod n is found once instead of on every call
  // whose low product is small (half of them when n is 2^31).
  class Range {
   public:
    Range(SplitMixSource& source, std::uint64_t n)
        : source_(source),
          n_(static_cast<std::uint32_t>(n)),
          whole_(n > 0xFFFFFFFFu),
          threshold_(whole_ ? 0 : (0u - n_) % n_) {}

    std::uint32_t operator()() {
      std::uint32_t x = source_.Next32();
      if (whole_) return x;  // n == 2^32: every word is a value
      std::uint64_t m = std::uint64_t{x} * n_;
      // Lemire's rejection: words whose low product falls below 2^32 mod n
      // would make the smallest values more likely.
      while (static_cast<std::uint32_t>(m) < threshold_) {
        x = source_.Next32();
        m = std::uint64_t{x} * n_;
      }
      return static_cast<std::uint32_t>(m >> 32);
    }

   private:
    SplitMixSource& source_;
    std::uint32_t n_;
    bool whole_;
    std::uint32_t threshold_;
  };

  // The raw word stream, for tests of the generator itself.
  std::uint32_t Next32() {
    if (hasHigh_) {
      hasHigh_ = false;
      return high_;
    }
    const std::uint64_t z = Next64();
    high_ = static_cast<std::uint32_t>(z >> 32);
    hasHigh_ = true;
    return static_cast<std::uint32_t>(z);
  }

 private:
  std::uint64_t Next64() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }

  std::uint64_t state_;
  std::uint32_t high_ = 0;
  bool hasHigh_ = false;
};

}  // namespace floordraw
