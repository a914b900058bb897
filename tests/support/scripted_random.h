#pragma once

#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/draw/random.h"

namespace floordraw::testing {

// Hands out the given offsets in order and records every bound it was asked
// for. Running dry is a test failure, never a silent wrap.
class ScriptedRandom final : public RandomSource {
 public:
  explicit ScriptedRandom(std::vector<std::uint32_t> script) : script_(std::move(script)) {}

  std::uint32_t Below(std::uint64_t n) override {
    bounds_.push_back(n);
    if (next_ == script_.size()) throw std::logic_error("scripted random source ran dry");
    const std::uint32_t r = script_[next_++];
    if (r >= n) throw std::logic_error("scripted value out of range");
    return r;
  }

  std::size_t used() const { return next_; }
  const std::vector<std::uint64_t>& bounds() const { return bounds_; }

 private:
  std::vector<std::uint32_t> script_;
  std::size_t next_ = 0;
  std::vector<std::uint64_t> bounds_;
};

// Forwards to another source through the interface, so the draw cannot take
// its inlined fast path: both paths must give the same winners.
class Forwarding final : public RandomSource {
 public:
  explicit Forwarding(RandomSource& inner) : inner_(inner) {}
  std::uint32_t Below(std::uint64_t n) override { return inner_.Below(n); }

 private:
  RandomSource& inner_;
};

}  // namespace floordraw::testing
