// The sets that remember which offsets a draw has taken. Both answer exactly
// what a scan of the winners drawn so far would, so the choice between them
// changes speed and memory, never the winners.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>

namespace floordraw::detail {

// One bit per floor: for ranges not much larger than the count.
class BitmapSet {
 public:
  static std::uint64_t Bytes(std::uint64_t total) { return (total + 63) / 64 * 8; }

  explicit BitmapSet(std::uint64_t total)
      : words_(std::make_unique<std::uint64_t[]>(static_cast<std::size_t>((total + 63) / 64))) {}

  // Marks r taken; true when it was free. Branch-free, since in a dense draw
  // repeats and fresh floors alternate unpredictably.
  bool Insert(std::uint32_t r) {
    std::uint64_t& word = words_[r >> 6];
    const std::uint64_t bit = std::uint64_t{1} << (r & 63);
    const bool fresh = (word & bit) == 0;
    word |= bit;
    return fresh;
  }

 private:
  std::unique_ptr<std::uint64_t[]> words_;
};

// Open addressing with linear probing, at most half full: for sparse ranges.
// Slot 0 means empty, so offset 0 is remembered apart.
class HashSet {
 public:
  static unsigned Bits(std::uint64_t count) {
    const std::uint64_t slots = std::max<std::uint64_t>(64, count * 2);
    return static_cast<unsigned>(std::bit_width(slots - 1));
  }
  static std::uint64_t Bytes(std::uint64_t count) {
    return (std::uint64_t{1} << Bits(count)) * sizeof(std::uint32_t);
  }

  explicit HashSet(std::uint64_t count)
      : bits_(Bits(count)),
        mask_(static_cast<std::uint32_t>((std::uint64_t{1} << bits_) - 1)),
        slots_(std::make_unique<std::uint32_t[]>(static_cast<std::size_t>(mask_) + 1)) {}

  void Prefetch(std::uint32_t r) const {
#if defined(__GNUC__)
    __builtin_prefetch(&slots_[Home(r)]);
#endif
  }

  bool Insert(std::uint32_t r) {
    if (r == 0) {
      const bool fresh = !has_zero_;
      has_zero_ = true;
      return fresh;
    }
    for (std::uint32_t i = Home(r);; i = (i + 1) & mask_) {
      if (slots_[i] == r) return false;
      if (slots_[i] == 0) {
        slots_[i] = r;
        return true;
      }
    }
  }

 private:
  // Fibonacci hashing: the top bits of r times 2^32 divided by the golden ratio.
  std::uint32_t Home(std::uint32_t r) const {
    return static_cast<std::uint32_t>((std::uint64_t{r * 0x9E3779B9u} << bits_) >> 32);
  }

  unsigned bits_;
  std::uint32_t mask_;
  std::unique_ptr<std::uint32_t[]> slots_;
  bool has_zero_ = false;
};

}  // namespace floordraw::detail
