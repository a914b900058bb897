// The partial Fisher-Yates shuffle, for counts that nearly fill the range: one
// random number per winner, but every floor of the range handled. A range
// that fits the cache is shuffled in one piece, a larger one in buckets.
#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "core/draw/draw_methods.h"

namespace floordraw::detail {

namespace {

constexpr std::size_t kBuckets = 256;
// Shuffles of up to this many positions stay in the nearer caches, where a
// plain loop beats gathering the swaps in batches.
constexpr std::size_t kNearShuffle = std::size_t{1} << 19;
// Floors a pass of the bucketed shuffle handles between two looks at a
// cancel: a millisecond or so, even where fresh pages are slow to come.
constexpr std::size_t kPassChunk = std::size_t{1} << 16;

// Reports a shuffle's progress every few thousand steps, and on demand
// during the passes that come before its steps.
class Reporter {
 public:
  Reporter(DrawProgress* progress, std::uint64_t wanted) : progress_(progress), wanted_(wanted) {}

  bool Advance(std::uint32_t steps) {
    done_ += steps;
    since_ += steps;
    if (steps > 0 && since_ < kReportEvery) return true;
    since_ = 0;
    return !progress_ || progress_->Continue(done_, wanted_);
  }
  bool Finish() { return !progress_ || progress_->Continue(wanted_, wanted_); }

 private:
  DrawProgress* progress_;
  std::uint64_t wanted_;
  std::uint64_t done_ = 0;
  std::uint32_t since_ = 0;
};

// Swaps position i of `slots` with one drawn from i..size-1 for each i below
// `steps`, position i then holding the i-th pick; the picks' floors go to
// `out`.
template <class Below>
bool Shuffle(Below& below, std::size_t size, std::uint32_t steps, std::uint32_t* slots,
             std::uint32_t start, std::uint32_t* out, Reporter& report) {
  const auto take = [&](std::uint32_t i, std::size_t pick) {
    const std::uint32_t offset = slots[pick];
    slots[pick] = slots[i];
    out[i] = start + offset;
  };
  if (size <= kNearShuffle) {
    for (std::uint32_t i = 0; i < steps;) {
      const std::uint32_t n = std::min(steps - i, kReportEvery);
      for (const std::uint32_t stop = i + n; i < stop; ++i) take(i, i + below(size - i));
      if (!report.Advance(n)) return false;
    }
    return true;
  }
  // Past the nearer caches, the positions a batch swaps with, which depend
  // only on the random numbers, are fetched together instead of one cache
  // miss at a time.
  std::size_t picks[kBatch];
  for (std::uint32_t i = 0; i < steps;) {
    const std::uint32_t n = std::min(steps - i, kBatch);
    for (std::uint32_t b = 0; b < n; ++b) {
      picks[b] = i + b + below(size - i - b);
#if defined(__GNUC__)
      __builtin_prefetch(&slots[picks[b]]);
#endif
    }
    for (std::uint32_t b = 0; b < n; ++b, ++i) take(i, picks[b]);
    if (!report.Advance(n)) return false;
  }
  return true;
}

// A partial Fisher-Yates shuffle of the floors, for a range that fits the
// cache: `slots` holds every floor of the range, and its first `count`
// become the winners.
template <class Below>
bool ShuffleInPlace(Below& below, const DrawPlan& plan, std::uint32_t* slots, Reporter& report) {
  const auto total = static_cast<std::size_t>(plan.total);
  const auto start = static_cast<std::uint32_t>(plan.start);
  for (std::size_t i = 0; i < total; ++i) slots[i] = start + static_cast<std::uint32_t>(i);
  return Shuffle(below, total, static_cast<std::uint32_t>(plan.count), slots, 0, slots, report);
}

// Where the buckets of the shuffle of Rao and Sandelius fall in the order
// drawn: each one's size and first place, and the one that straddles the
// count's end (kBuckets when none does).
struct Buckets {
  std::array<std::size_t, kBuckets> size{};
  std::array<std::size_t, kBuckets> first{};
  std::size_t straddling = kBuckets;
};

// Draws each offset's bucket, four from each 32-bit number, counting them as
// they are drawn; those past the last offset are taken back.
template <class Below>
bool DealBuckets(Below& below, std::size_t total, std::uint8_t* bucketOf, Buckets& buckets,
                 Reporter& report) {
  for (std::size_t x = 0; x < total; x += 4) {
    const std::uint32_t word = below(std::uint64_t{1} << 32);
    for (std::size_t i = 0; i < 4; ++i) {
      const auto b = static_cast<std::uint8_t>(word >> (8 * i));
      bucketOf[x + i] = b;
      ++buckets.size[b];
    }
    if (x % kPassChunk == 0 && !report.Advance(0)) return false;
  }
  for (std::size_t x = total; x % 4 != 0; ++x) --buckets.size[bucketOf[x]];
  return true;
}

// The buckets one after another in bucket order.
void LineUp(Buckets& buckets, std::size_t wanted) {
  std::size_t at = 0;
  for (std::size_t b = 0; b < kBuckets; ++b) {
    buckets.first[b] = at;
    if (at < wanted && at + buckets.size[b] > wanted) buckets.straddling = b;
    at += buckets.size[b];
  }
}

// Writes each offset to the next place of its bucket: among the first
// `wanted` places of `out`, or `aside` for the straddling bucket's places
// past them; the places of later buckets are not kept.
bool Scatter(const std::uint8_t* bucketOf, std::size_t total, std::size_t wanted,
             const Buckets& buckets, std::uint32_t* out, std::vector<std::uint32_t>& aside,
             Reporter& report) {
  // Fresh pages are given far faster in order than scattered over 256 places.
  for (std::size_t x = 0; x < wanted; x += kPassChunk) {
    std::fill_n(out + x, std::min<std::size_t>(kPassChunk, wanted - x), 0u);
    if (!report.Advance(0)) return false;
  }
  std::array<std::size_t, kBuckets> next = buckets.first;
  // Offsets gathered a cache line at a time per bucket, so the 256 places
  // being written cost one memory access per line, not per offset.
  constexpr std::uint32_t kLine = 16;
  alignas(64) std::uint32_t lines[kBuckets][kLine];
  std::array<std::uint32_t, kBuckets> held{};
  const auto flush = [&](std::size_t b, std::uint32_t n) {
    std::size_t p = next[b];
    next[b] += n;
    if (p + n <= wanted) {
      std::copy_n(lines[b], n, out + p);
      return;
    }
    for (std::uint32_t i = 0; i < n; ++i, ++p) {
      if (p < wanted) {
        out[p] = lines[b][i];
      } else if (b == buckets.straddling) {
        aside[p - buckets.first[b]] = lines[b][i];
      }
    }
  };
  for (std::size_t x = 0; x < total; ++x) {
    const std::uint8_t b = bucketOf[x];
    lines[b][held[b]] = static_cast<std::uint32_t>(x);
    if (++held[b] == kLine) {
      flush(b, kLine);
      held[b] = 0;
    }
    if (x % kPassChunk == 0 && !report.Advance(0)) return false;
  }
  for (std::size_t b = 0; b < kBuckets; ++b) flush(b, held[b]);
  return true;
}

// Shuffles each bucket that starts before the count's end in its place; the
// straddling one is shuffled aside and its first offsets kept.
template <class Below>
bool ShuffleEach(Below& below, const Buckets& buckets, std::size_t wanted, std::uint32_t start,
                 std::uint32_t* out, std::vector<std::uint32_t>& aside, Reporter& report) {
  for (std::size_t b = 0; b < kBuckets && buckets.first[b] < wanted; ++b) {
    std::uint32_t* const placed = out + buckets.first[b];
    const auto steps = static_cast<std::uint32_t>(
        std::min<std::size_t>(buckets.size[b], wanted - buckets.first[b]));
    const bool straddling = b == buckets.straddling;
    std::uint32_t* const slots = straddling ? aside.data() : placed;
    if (straddling) std::copy_n(placed, steps, aside.begin());
    if (!Shuffle(below, buckets.size[b], steps, slots, start, placed, report)) return false;
  }
  return true;
}

// For a range larger than the cache, the shuffle of Rao and Sandelius: every
// offset goes to one of 256 buckets, each bucket is shuffled on its own, and
// the buckets follow one another. Every order is as likely as with one
// shuffle of the whole, while each bucket's swaps stay within the cache.
// Only the buckets before the count's end are placed and shuffled.
template <class Below>
bool ShuffleInBuckets(Below& below, const DrawPlan& plan, std::uint32_t* out, Reporter& report) {
  const auto wanted = static_cast<std::uint32_t>(plan.count);
  // A shuffled range has at most twice the winners' floors: it fits a size_t.
  const auto total = static_cast<std::size_t>(plan.total);
  const auto bucketOf = MakeBlockArray<std::uint8_t>(total + 3);
  Buckets buckets;
  if (!DealBuckets(below, total, bucketOf.get(), buckets, report)) return false;
  LineUp(buckets, wanted);
  const std::size_t straddling = buckets.straddling;
  std::vector<std::uint32_t> aside(straddling < kBuckets ? buckets.size[straddling] : 0);
  return Scatter(bucketOf.get(), total, wanted, buckets, out, aside, report) &&
         ShuffleEach(below, buckets, wanted, static_cast<std::uint32_t>(plan.start), out, aside,
                     report);
}

// `below(m)` gives a uniform value under m.
template <class Below>
bool Shuffled(Below below, const DrawPlan& plan, std::int32_t* out, DrawProgress* progress) {
  Reporter report(progress, static_cast<std::uint64_t>(plan.count));
  auto* const values = reinterpret_cast<std::uint32_t*>(out);
  const bool done = plan.total <= kCachedShuffle ? ShuffleInPlace(below, plan, values, report)
                                                 : ShuffleInBuckets(below, plan, values, report);
  return done && report.Finish();
}

}  // namespace

bool DrawShuffled(SplitMixSource& random, const DrawPlan& plan, std::int32_t* out,
                  DrawProgress* progress) {
  return Shuffled([&random](std::uint64_t m) { return random.Below(m); }, plan, out, progress);
}

bool DrawShuffled(RandomSource& random, const DrawPlan& plan, std::int32_t* out,
                  DrawProgress* progress) {
  return Shuffled([&random](std::uint64_t m) { return random.Below(m); }, plan, out, progress);
}

std::uint64_t ShuffledBytes(const DrawPlan& plan) {
  if (plan.total <= kCachedShuffle) return plan.total * sizeof(std::uint32_t);
  // The bucket of each offset, and the straddling bucket's offsets aside:
  // twice a bucket's expected size, which a bucket of thousands of offsets
  // never comes near exceeding.
  return Count(plan) * sizeof(std::int32_t) + plan.total + 3 +
         plan.total / kBuckets * 2 * sizeof(std::uint32_t);
}

}  // namespace floordraw::detail
