// Pearson's test against equally likely cells, with thresholds that a correct
// program crosses less than once in ten million runs.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace floordraw::testing {

// Upper-tail chi-square points at p = 1e-7, found offline by inverting the
// regularized gamma function: a tenth of the one-in-a-million budget, the rest
// left for the approximation's error with 500 or more expected per cell.
inline double ChiSquareLimit(std::size_t df) {
  switch (df) {
    case 1:
      return 28.374;
    case 2:
      return 32.236;
    case 6:
      return 43.338;
    case 9:
      return 50.172;
    case 14:
      return 60.396;
    case 15:
      return 62.326;
    case 19:
      return 69.782;
    case 31:
      return 90.443;
    case 59:
      return 133.724;
    case 63:
      return 139.583;
  }
  ADD_FAILURE() << "no limit for df " << df;
  return 0;
}

inline double ChiSquare(const std::vector<std::uint64_t>& counts) {
  double total = 0;
  for (const std::uint64_t c : counts) total += static_cast<double>(c);
  const double expected = total / static_cast<double>(counts.size());
  double sum = 0;
  for (const std::uint64_t c : counts) {
    const double d = static_cast<double>(c) - expected;
    sum += d * d / expected;
  }
  return sum;
}

inline void ExpectEquallyLikely(const std::vector<std::uint64_t>& counts) {
  EXPECT_LT(ChiSquare(counts), ChiSquareLimit(counts.size() - 1))
      << ::testing::PrintToString(counts);
}

}  // namespace floordraw::testing
