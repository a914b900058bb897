#include "core/draw/blocks.h"

#include <atomic>

namespace floordraw {

namespace {

void NoAdvice(void*, std::size_t) {}

// Null until the advice is set or a large block is first handed out, then
// never changed again: the advice, or NoAdvice.
std::atomic<LargePageAdvice> advice{nullptr};

LargePageAdvice Settled() {
  LargePageAdvice now = nullptr;
  advice.compare_exchange_strong(now, NoAdvice, std::memory_order_acq_rel);
  return advice.load(std::memory_order_acquire);
}

bool Large(std::size_t bytes) {
  return bytes >= kLargeBlock;
}

}  // namespace

bool SetLargePageAdvice(LargePageAdvice given) {
  LargePageAdvice none = nullptr;
  return given && advice.compare_exchange_strong(none, given, std::memory_order_acq_rel);
}

void AdviseLargeBlock(void* block, std::size_t bytes) {
  if (Large(bytes)) Settled()(block, bytes);
}

void* AllocateBlock(std::size_t bytes) {
  if (!Large(bytes)) return ::operator new(bytes);
  const LargePageAdvice advise = Settled();
  // Without advice the block is left as the allocator gives it: aligning it
  // would only cost address space, which a 32-bit program is short of.
  if (advise == NoAdvice) return ::operator new(bytes);
  void* const block = ::operator new (bytes, std::align_val_t{kLargePage});
  advise(block, bytes);
  return block;
}

void FreeBlock(void* block, std::size_t bytes) noexcept {
  // A large block was handed out, so the advice is settled.
  if (Large(bytes) && advice.load(std::memory_order_acquire) != NoAdvice) {
    ::operator delete (block, std::align_val_t{kLargePage});
  } else {
    ::operator delete(block);
  }
}

}  // namespace floordraw
