// What a draw keeps to tell new floors from repeats. The bitmap answers
// exactly; the filter may call a new floor seen, and MaybeSet then settles
// those by a pass over the winners, so the choice between the bitmap and the
// filter changes speed and memory, never the winners.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#include "core/draw/blocks.h"

namespace floordraw::detail {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

// A cleared array from calloc: a large one comes as untouched zero pages, so
// making it costs nothing until it is used, and a cancel is not held up
// while gigabytes are cleared.
template <class T>
using ZeroedArray = std::unique_ptr<T[], FreeDeleter>;

template <class T>
ZeroedArray<T> MakeZeroed(std::size_t count) {
  auto* p = static_cast<T*>(std::calloc(std::max<std::size_t>(count, 1), sizeof(T)));
  if (!p) throw std::bad_alloc();
  AdviseLargeBlock(p, count * sizeof(T));
  return ZeroedArray<T>(p);
}

// One bit per floor: for ranges not much larger than the count.
class BitmapSet {
 public:
  static std::uint64_t Bytes(std::uint64_t total) { return (total + 63) / 64 * 8; }

  explicit BitmapSet(std::uint64_t total)
      : words_(MakeZeroed<std::uint64_t>(static_cast<std::size_t>((total + 63) / 64))) {}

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
  ZeroedArray<std::uint64_t> words_;
};

// A blocked bloom filter over the winners, 16 bits per winner and two bits
// per value, both in one 64-bit word so a test costs one memory access. No
// value is ever wrongly called new; about 1 in 60 new values, once the filter
// is full, is wrongly called perhaps seen.
class Filter {
 public:
  struct Probe {
    std::uint32_t word;
    std::uint64_t bits;
  };

  static std::uint64_t Words(std::uint64_t count) { return std::max<std::uint64_t>(1, count / 4); }
  static std::uint64_t Bytes(std::uint64_t count) { return Words(count) * 8; }

  explicit Filter(std::uint64_t count)
      : wordsCount_(static_cast<std::uint32_t>(Words(count))),
        words_(MakeBlockArray<std::uint64_t>(wordsCount_)) {
    std::fill_n(words_.get(), wordsCount_, 0);
  }

  // The word from the hash's top half, the bit positions from just below it;
  // a table lookup, not a shift by a variable count, which costs more.
  Probe At(std::uint32_t r) const {
    const std::uint64_t x = r * 0x9E3779B97F4A7C15u;
    return {static_cast<std::uint32_t>((x >> 32) * wordsCount_ >> 32), Bit(x >> 26) | Bit(x >> 20)};
  }

  void Prefetch(const Probe& p) const {
#if defined(__GNUC__)
    __builtin_prefetch(&words_[p.word]);
#else
    (void)p;
#endif
  }

  // Sets the probe's bits; 1 when they were all set already.
  std::uint32_t TestAndSet(const Probe& p) {
    std::uint64_t& word = words_[p.word];
    const std::uint32_t seen = (word & p.bits) == p.bits ? 1 : 0;
    word |= p.bits;
    return seen;
  }

 private:
  // Bits 0 to 5 of x pick the bit.
  static std::uint64_t Bit(std::uint64_t x) {
    return kBits[static_cast<std::size_t>(x & 63)];
  }

  static constexpr auto kBits = [] {
    std::array<std::uint64_t, 64> bits{};
    for (unsigned i = 0; i < 64; ++i) bits[i] = std::uint64_t{1} << i;
    return bits;
  }();

  std::uint32_t wordsCount_;
  // Cleared as it is made: a sparse draw's first touches land all over it,
  // and faulting its pages in at random costs more than clearing them in
  // order, which takes a few milliseconds at the largest sparse count.
  BlockArray<std::uint64_t> words_;
};

// The values the filter could not vouch for in one round, and whether a pass
// over the winners in draw order has met each yet: met twice is a repeat. A
// byte sieve, 16 bytes per value, spares most winners a probe of the table.
class MaybeSet {
 public:
  static std::uint64_t Bytes(std::uint64_t values) {
    const std::uint64_t slots = std::uint64_t{1} << SlotBits(values);
    return slots * sizeof(std::uint32_t) + (slots + 63) / 64 * 8 + SieveBytes(values);
  }

  explicit MaybeSet(std::uint32_t values)
      : slotBits_(SlotBits(values)),
        mask_((1u << slotBits_) - 1),
        sieveBytes_(static_cast<std::uint32_t>(SieveBytes(values))),
        slots_(MakeZeroed<std::uint32_t>(std::size_t{mask_} + 1)),
        met_(MakeZeroed<std::uint64_t>((std::size_t{mask_} + 64) / 64)),
        sieve_(MakeZeroed<std::uint8_t>(sieveBytes_)) {}

  void Add(std::uint32_t r) {
    sieve_[Sifter().Index(r)] = 1;
    if (r == 0) {
      hasZero_ = true;
      return;
    }
    std::uint32_t i = Home(r);
    while (slots_[i] != 0 && slots_[i] != r) i = (i + 1) & mask_;
    slots_[i] = r;
  }

  // Answers 1 when r may be one of the values, 0 when it is not. Held by
  // value, so a loop that stores as it tests need not reload the set.
  class Sieve {
   public:
    std::uint32_t MayHold(std::uint32_t r) const { return bytes_[Index(r)]; }

   private:
    friend class MaybeSet;
    Sieve(const std::uint8_t* bytes, std::uint32_t size) : bytes_(bytes), size_(size) {}
    // A multiplier apart from the filter's, so values that share filter bits
    // do not also share a sieve byte.
    std::uint32_t Index(std::uint32_t r) const {
      return static_cast<std::uint32_t>(std::uint64_t{r * 0x85EBCA6Bu} * size_ >> 32);
    }
    const std::uint8_t* bytes_;
    std::uint32_t size_;
  };
  Sieve Sifter() const { return {sieve_.get(), sieveBytes_}; }

  // True when r is one of the values and was met before.
  bool MeetAgain(std::uint32_t r) {
    if (r == 0) {
      const bool again = zeroMet_;
      zeroMet_ = hasZero_;
      return again;
    }
    for (std::uint32_t i = Home(r); slots_[i] != 0; i = (i + 1) & mask_) {
      if (slots_[i] == r) {
        std::uint64_t& word = met_[i >> 6];
        const std::uint64_t bit = std::uint64_t{1} << (i & 63);
        const bool again = (word & bit) != 0;
        word |= bit;
        return again;
      }
    }
    return false;
  }

 private:
  // At most half full.
  static unsigned SlotBits(std::uint64_t values) {
    return static_cast<unsigned>(std::bit_width(std::max<std::uint64_t>(8, values * 2) - 1));
  }
  static std::uint64_t SieveBytes(std::uint64_t values) {
    return std::max<std::uint64_t>(64, values * 16);
  }
  std::uint32_t Home(std::uint32_t r) const { return (r * 0xC2B2AE35u) >> (32 - slotBits_); }

  unsigned slotBits_;
  std::uint32_t mask_;
  std::uint32_t sieveBytes_;
  ZeroedArray<std::uint32_t> slots_;  // 0: empty, so 0 is kept apart
  ZeroedArray<std::uint64_t> met_;
  ZeroedArray<std::uint8_t> sieve_;
  bool hasZero_ = false;
  bool zeroMet_ = false;
};

}  // namespace floordraw::detail
