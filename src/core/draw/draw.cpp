#include "core/draw/draw.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <new>
#include <vector>

#include "core/draw/membership.h"
#include "core/text/errors.h"

namespace floordraw {

namespace {

// Candidates between two progress reports: a few microseconds of work, so a
// cancel is seen at once even with a slow random source.
constexpr std::uint32_t kReportEvery = 1 << 12;
// Candidates drawn before the filter takes them, their filter words fetched
// meanwhile; small enough to stay in the first-level cache.
constexpr std::uint32_t kBatch = 256;
// Winners sieved before the few that may matter are looked up.
constexpr std::uint32_t kBlock = 256;
constexpr std::size_t kBuckets = 256;
// Shuffles of up to this many positions stay in the nearer caches, where a
// plain loop beats gathering the swaps in batches.
constexpr std::size_t kNearShuffle = std::size_t{1} << 19;
// Floors a pass of the bucketed shuffle handles between two looks at a
// cancel: a millisecond or so, even where fresh pages are slow to come.
constexpr std::size_t kPassChunk = std::size_t{1} << 16;
// The shuffle is used once the floors left out are at most this many times
// the winners: in one piece, it sets every floor of the range before its
// first step, and rejection is faster past about three floors per winner; in
// buckets, every floor costs a pass more, and rejection is faster past two.
constexpr std::uint64_t kShuffleShare = 2;
constexpr std::uint64_t kBucketShare = 1;

std::uint64_t Count(const DrawPlan& plan) {
  return static_cast<std::uint64_t>(std::max(plan.count, 0));
}

// Values a round may leave undecided before it stops to settle them. A
// sparse draw leaves under 1 in 100 undecided, so rounds seldom stop early.
std::uint32_t MaybeCap(std::uint64_t count) {
  return static_cast<std::uint32_t>(std::max<std::uint64_t>(4, count / 16));
}

std::uint64_t SparseBytes(std::uint64_t count) {
  const std::uint32_t cap = MaybeCap(count);
  return detail::Filter::Bytes(count) + (std::uint64_t{cap} + 1) * sizeof(std::uint32_t) +
         detail::MaybeSet::Bytes(cap);
}

// The bitmap is used while it is no larger than a half-full table of 4-byte
// offsets, at least 64 slots, would be: past that the range is sparse enough
// for the filter, which is smaller still.
bool UseBitmap(const DrawPlan& plan) {
  const std::uint64_t slots = std::max<std::uint64_t>(64, Count(plan) * 2);
  const std::uint64_t table = (std::uint64_t{1} << std::bit_width(slots - 1)) * 4;
  return detail::BitmapSet::Bytes(plan.total) <= table;
}

std::int32_t Floor(std::int32_t start, std::uint32_t offset) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(start) + offset);
}

// The draw loops ask `next()` for each candidate's offset.
template <class Next>
bool DrawDense(Next& next, const DrawPlan& plan, std::int32_t* out, DrawProgress* progress) {
  detail::BitmapSet taken(plan.total);
  const auto wanted = static_cast<std::uint32_t>(plan.count);
  std::uint32_t got = 0;
  while (got < wanted) {
    // Written unconditionally and kept only when fresh, so a repeat costs no
    // mispredicted branch.
    for (std::uint64_t i = 0; i < kReportEvery && got < wanted; ++i) {
      const std::uint32_t r = next();
      out[got] = Floor(plan.start, r);
      got += taken.Insert(r) ? 1 : 0;
    }
    if (progress && !progress->Continue(got, wanted)) return false;
  }
  return true;
}

// Decides a round's undecided values by one pass over the winners in draw
// order: a value met a second time is a repeat and is dropped, keeping the
// rest in order. Returns how many were dropped; nothing when cancelled.
template <class KeepGoing>
std::optional<std::uint32_t> Settle(std::uint32_t* values, std::uint32_t got, std::uint32_t end,
                                    const std::uint32_t* maybes, std::uint32_t count,
                                    KeepGoing keepGoing) {
  detail::MaybeSet maybe(count);
  for (std::uint32_t i = 0; i < count; ++i) maybe.Add(maybes[i]);
  std::uint32_t kept = got;
  const detail::MaybeSet::Sieve sieve = maybe.Sifter();
  std::uint32_t hits[kBlock];
  for (std::uint32_t block = 0; block < end; block += kBlock) {
    // A pass over ten million winners takes a while: a cancel must not wait for it.
    if (block % kReportEvery == 0 && block > 0 && !keepGoing()) return std::nullopt;
    const std::uint32_t stop = std::min(end, block + kBlock);
    // Indices written unconditionally and kept on a hit: hits are rare and
    // unpredictable.
    std::uint32_t found = 0;
    for (std::uint32_t i = block; i < stop; ++i) {
      hits[found] = i;
      found += sieve.MayHold(values[i]);
    }
    // Earlier rounds' winners are distinct, so only this round can repeat.
    std::uint32_t from = std::max(block, got);
    for (std::uint32_t h = 0; h < found; ++h) {
      const std::uint32_t i = hits[h];
      if (!maybe.MeetAgain(values[i])) continue;
      std::copy(values + from, values + i, values + kept);
      kept += i - from;
      from = i + 1;
    }
    if (from < stop) {
      if (kept != from) std::copy(values + from, values + stop, values + kept);
      kept += stop - from;
    }
  }
  return end - kept;
}

// Rounds of exactly the winners still missing: a bloom filter proves most
// candidates new at once, and the few it cannot are settled together at the
// round's end.
template <class Next>
bool DrawSparse(Next& next, const DrawPlan& plan, std::int32_t* out, DrawProgress* progress) {
  const auto wanted = static_cast<std::uint32_t>(plan.count);
  const std::uint32_t cap = MaybeCap(wanted);
  detail::Filter filter(wanted);
  // One spare slot: each candidate is written there before it is known to be
  // undecided.
  const auto maybes = std::make_unique_for_overwrite<std::uint32_t[]>(std::size_t{cap} + 1);
  // Floors are kept as the same bits unsigned, where wrapping is defined.
  auto* const values = reinterpret_cast<std::uint32_t*>(out);
  const auto start = static_cast<std::uint32_t>(plan.start);
  std::uint32_t got = 0;
  std::uint32_t sinceReport = 0;
  std::uint64_t reported = 0;
  const auto report = [&](std::uint64_t drawn) {
    reported = drawn;
    return !progress || progress->Continue(drawn, wanted);
  };
  while (got < wanted) {
    const std::uint32_t need = wanted - got;
    std::uint32_t taken = 0;
    std::uint32_t undecided = 0;
    while (taken < need && undecided < cap) {
      const std::uint32_t n =
          std::min({need - taken, kBatch, cap - undecided, kReportEvery - sinceReport});
      std::uint32_t* const batch = values + got + taken;
      detail::Filter::Probe probes[kBatch];
      for (std::uint32_t i = 0; i < n; ++i) {
        batch[i] = start + next();
        probes[i] = filter.At(batch[i]);
        filter.Prefetch(probes[i]);
      }
      for (std::uint32_t i = 0; i < n; ++i) {
        maybes[undecided] = batch[i];
        undecided += filter.TestAndSet(probes[i]);
      }
      taken += n;
      sinceReport += n;
      if (sinceReport == kReportEvery) {
        sinceReport = 0;
        if (!report(got + taken - undecided)) return false;
      }
    }
    if (undecided > 0) {
      const auto dropped = Settle(values, got, got + taken, maybes.get(), undecided,
                                  [&] { return report(reported); });
      if (!dropped) return false;
      taken -= *dropped;
    }
    got += taken;
  }
  return report(wanted);
}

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

// For a range larger than the cache, the shuffle of Rao and Sandelius: every
// offset goes to one of 256 buckets, each bucket is shuffled on its own, and
// the buckets follow one another. Every order is as likely as with one
// shuffle of the whole, while each bucket's swaps stay within the cache.
// Only the buckets before the count's end are placed and shuffled; the one
// that straddles it is shuffled aside and its first offsets kept.
template <class Below>
bool ShuffleInBuckets(Below& below, const DrawPlan& plan, std::uint32_t* out, Reporter& report) {
  const auto wanted = static_cast<std::uint32_t>(plan.count);
  // A shuffled range has at most twice the winners' floors: it fits a size_t.
  const auto total = static_cast<std::size_t>(plan.total);
  const auto bucketOf = MakeBlockArray<std::uint8_t>(total + 3);
  std::array<std::size_t, kBuckets> size{};
  // Four buckets from each 32-bit number, counted as they are drawn; those
  // past the last offset are taken back.
  for (std::size_t x = 0; x < total; x += 4) {
    const std::uint32_t word = below(std::uint64_t{1} << 32);
    for (std::size_t i = 0; i < 4; ++i) {
      const auto b = static_cast<std::uint8_t>(word >> (8 * i));
      bucketOf[x + i] = b;
      ++size[b];
    }
    if (x % kPassChunk == 0 && !report.Advance(0)) return false;
  }
  for (std::size_t x = total; x % 4 != 0; ++x) --size[bucketOf[x]];

  std::array<std::size_t, kBuckets> first{};
  std::size_t at = 0;
  std::size_t straddling = kBuckets;
  for (std::size_t b = 0; b < kBuckets; ++b) {
    first[b] = at;
    if (at < wanted && at + size[b] > wanted) straddling = b;
    at += size[b];
  }
  std::vector<std::uint32_t> aside(straddling < kBuckets ? size[straddling] : 0);
  // Fresh pages are given far faster in order than scattered over 256 places.
  for (std::size_t x = 0; x < wanted; x += kPassChunk) {
    std::fill_n(out + x, std::min<std::size_t>(kPassChunk, wanted - x), 0u);
    if (!report.Advance(0)) return false;
  }
  std::array<std::size_t, kBuckets> next = first;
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
      } else if (b == straddling) {
        aside[p - first[b]] = lines[b][i];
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

  const auto start = static_cast<std::uint32_t>(plan.start);
  for (std::size_t b = 0; b < kBuckets && first[b] < wanted; ++b) {
    std::uint32_t* const placed = out + first[b];
    const auto steps =
        static_cast<std::uint32_t>(std::min<std::size_t>(size[b], wanted - first[b]));
    std::uint32_t* const slots = b == straddling ? aside.data() : placed;
    if (b == straddling) std::copy_n(placed, steps, aside.begin());
    if (!Shuffle(below, size[b], steps, slots, start, placed, report)) return false;
  }
  return true;
}

// `below(m)` gives a uniform value under m.
template <class Below>
bool DrawShuffled(Below below, const DrawPlan& plan, std::int32_t* out, DrawProgress* progress) {
  Reporter report(progress, static_cast<std::uint64_t>(plan.count));
  auto* const values = reinterpret_cast<std::uint32_t*>(out);
  const bool done = plan.total <= kCachedShuffle ? ShuffleInPlace(below, plan, values, report)
                                                 : ShuffleInBuckets(below, plan, values, report);
  return done && report.Finish();
}

template <class Next>
bool DrawRejecting(Next next, const DrawPlan& plan, std::int32_t* out, DrawProgress* progress) {
  return UseBitmap(plan) ? DrawDense(next, plan, out, progress)
                         : DrawSparse(next, plan, out, progress);
}

// The winners, `fill(out)` filling them from the start of `slots` places.
template <class Fill>
std::optional<Winners> DrawWith(const DrawPlan& plan, std::size_t slots, Fill fill) {
  if (plan.count < 0) throw ERangeError();
  try {
    Winners winners(slots);
    if (plan.count > 0 && !fill(winners.data())) return std::nullopt;
    winners.resize(static_cast<std::size_t>(plan.count));
    return winners;
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
}

template <class Source>
std::optional<Winners> Draw(const DrawPlan& plan, Source& random, DrawProgress* progress) {
  if (!UseShuffle(plan)) return DrawByRejection(plan, random, progress);
  // A range shuffled in one piece is shuffled within the winners' own
  // storage, at most three times their size and four megabytes, which the
  // winners keep.
  const auto slots =
      static_cast<std::size_t>(plan.total <= kCachedShuffle ? plan.total : Count(plan));
  return DrawWith(plan, slots, [&](std::int32_t* out) {
    return DrawShuffled([&random](std::uint64_t m) { return random.Below(m); }, plan, out,
                        progress);
  });
}

std::uint64_t RejectingBytes(const DrawPlan& plan) {
  const std::uint64_t count = Count(plan);
  const std::uint64_t set =
      UseBitmap(plan) ? detail::BitmapSet::Bytes(plan.total) : SparseBytes(count);
  return count * sizeof(std::int32_t) + set;
}

}  // namespace

bool UseShuffle(const DrawPlan& plan) {
  const std::uint64_t share = plan.total <= kCachedShuffle ? kShuffleShare : kBucketShare;
  return plan.count > 0 && plan.total - Count(plan) <= Count(plan) * share;
}

std::uint64_t DrawBytes(const DrawPlan& plan) {
  if (!UseShuffle(plan)) return RejectingBytes(plan);
  if (plan.total <= kCachedShuffle) return plan.total * sizeof(std::uint32_t);
  // The bucket of each offset, and the straddling bucket's offsets aside:
  // twice a bucket's expected size, which a bucket of thousands of offsets
  // never comes near exceeding.
  return Count(plan) * sizeof(std::int32_t) + plan.total + 3 +
         plan.total / kBuckets * 2 * sizeof(std::uint32_t);
}

std::uint64_t DrawByRejectionBytes(const DrawPlan& plan) {
  return RejectingBytes(plan);
}

std::optional<Winners> DrawWinners(const DrawPlan& plan, SplitMixSource& random,
                                   DrawProgress* progress) {
  return Draw(plan, random, progress);
}

std::optional<Winners> DrawWinners(const DrawPlan& plan, RandomSource& random,
                                   DrawProgress* progress) {
  return Draw(plan, random, progress);
}

std::optional<Winners> DrawByRejection(const DrawPlan& plan, SplitMixSource& random,
                                       DrawProgress* progress) {
  return DrawWith(plan, static_cast<std::size_t>(Count(plan)), [&](std::int32_t* out) {
    return DrawRejecting(SplitMixSource::Range(random, plan.total), plan, out, progress);
  });
}

std::optional<Winners> DrawByRejection(const DrawPlan& plan, RandomSource& random,
                                       DrawProgress* progress) {
  return DrawWith(plan, static_cast<std::size_t>(Count(plan)), [&](std::int32_t* out) {
    return DrawRejecting([&random, &plan] { return random.Below(plan.total); }, plan, out,
                         progress);
  });
}

}  // namespace floordraw
