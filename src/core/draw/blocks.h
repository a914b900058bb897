// Storage for the draw's large arrays. A fresh page costs the system a fault
// on first touch, and a hundred million winners fill a hundred thousand
// small pages; a platform that can back a block with large pages is told
// about each large block before its first touch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <utility>

namespace floordraw {

// Tells the platform a block of `bytes` at `block` is about to be filled. A
// block from AllocateBlock starts on a large page; one passed to
// AdviseLargeBlock may start anywhere.
using LargePageAdvice = void (*)(void* block, std::size_t bytes);

// Blocks this large are aligned to a large page and advised; smaller ones
// gain little and would waste the alignment.
inline constexpr std::size_t kLargeBlock = std::size_t{4} << 20;
inline constexpr std::size_t kLargePage = std::size_t{2} << 20;

// Set once at start-up, before the first draw: the first advice given stays,
// and none is taken once a large block has been handed out, since how a block
// was aligned must not change before it is freed. False when not taken.
bool SetLargePageAdvice(LargePageAdvice advice);

// Passes a large block of memory already obtained to the advice, if any.
void AdviseLargeBlock(void* block, std::size_t bytes);

// Uninitialized storage; throws std::bad_alloc.
void* AllocateBlock(std::size_t bytes);
void FreeBlock(void* block, std::size_t bytes) noexcept;

// Hands out blocks without clearing them, so the winners of a large draw are
// not written twice and a cancel is not held up by a block being zeroed.
template <class T>
struct BlockAllocator {
  using value_type = T;

  BlockAllocator() = default;
  template <class U>
  BlockAllocator(const BlockAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(AllocateBlock(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { FreeBlock(p, n * sizeof(T)); }

  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }

  template <class U>
  bool operator==(const BlockAllocator<U>&) const noexcept {
    return true;
  }
};

class BlockDeleter {
 public:
  BlockDeleter() = default;
  explicit BlockDeleter(std::size_t bytes) : bytes_(bytes) {}
  void operator()(void* p) const noexcept { FreeBlock(p, bytes_); }

 private:
  std::size_t bytes_ = 0;
};

// An uninitialized array of trivial values.
template <class T>
using BlockArray = std::unique_ptr<T[], BlockDeleter>;

template <class T>
BlockArray<T> MakeBlockArray(std::size_t count) {
  T* const p = BlockAllocator<T>().allocate(count);
  return BlockArray<T>(p, BlockDeleter(count * sizeof(T)));
}

}  // namespace floordraw
