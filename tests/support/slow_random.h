#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "core/draw/random.h"

namespace floordraw::testing {

// Offsets 0, 1, 2, ... (so every candidate wins), with a pause every 64th
// request: a draw of many winners lasts seconds, yet reaches its next
// progress report within a few tens of milliseconds.
class SlowRandom final : public RandomSource {
 public:
  std::uint32_t Below(std::uint64_t n) override {
    const std::uint64_t i = calls_++;
    if (i % 64 == 63) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return static_cast<std::uint32_t>(i % n);
  }
  std::uint64_t Calls() const { return calls_; }

 private:
  std::atomic<std::uint64_t> calls_ = 0;
};

}  // namespace floordraw::testing
