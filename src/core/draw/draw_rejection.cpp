// Rejection: each candidate comes from one request to the random source, and
// a repeat of an earlier winner is drawn again. A bitmap of the range tells
// repeats apart where it is small; a bloom filter where the range is sparse.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <memory>
#include <optional>

#include "core/draw/draw_methods.h"
#include "core/draw/membership.h"

namespace floordraw::detail {

namespace {

// Winners sieved before the few that may matter are looked up.
constexpr std::uint32_t kBlock = 256;

// Values a round may leave undecided before it stops to settle them. A
// sparse draw leaves under 1 in 100 undecided, so rounds seldom stop early.
std::uint32_t MaybeCap(std::uint64_t count) {
  return static_cast<std::uint32_t>(std::max<std::uint64_t>(4, count / 16));
}

std::uint64_t SparseBytes(std::uint64_t count) {
  const std::uint32_t cap = MaybeCap(count);
  return Filter::Bytes(count) + (std::uint64_t{cap} + 1) * sizeof(std::uint32_t) +
         MaybeSet::Bytes(cap);
}

// The bitmap is used while it is no larger than a half-full table of 4-byte
// offsets, at least 64 slots, would be: past that the range is sparse enough
// for the filter, which is smaller still.
bool UseBitmap(const DrawPlan& plan) {
  const std::uint64_t slots = std::max<std::uint64_t>(64, Count(plan) * 2);
  const std::uint64_t table = (std::uint64_t{1} << std::bit_width(slots - 1)) * 4;
  return BitmapSet::Bytes(plan.total) <= table;
}

std::int32_t Floor(std::int32_t start, std::uint32_t offset) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(start) + offset);
}

// The draw loops ask `next()` for each candidate's offset.
template <class Next>
bool DrawDense(Next& next, const DrawPlan& plan, std::int32_t* out, DrawProgress* progress) {
  BitmapSet taken(plan.total);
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
  MaybeSet maybe(count);
  for (std::uint32_t i = 0; i < count; ++i) maybe.Add(maybes[i]);
  std::uint32_t kept = got;
  const MaybeSet::Sieve sieve = maybe.Sifter();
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
  Filter filter(wanted);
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
      Filter::Probe probes[kBatch];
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

template <class Next>
bool Rejecting(Next next, const DrawPlan& plan, std::int32_t* out, DrawProgress* progress) {
  return UseBitmap(plan) ? DrawDense(next, plan, out, progress)
                         : DrawSparse(next, plan, out, progress);
}

}  // namespace

bool DrawRejecting(SplitMixSource& random, const DrawPlan& plan, std::int32_t* out,
                   DrawProgress* progress) {
  return Rejecting(SplitMixSource::Range(random, plan.total), plan, out, progress);
}

bool DrawRejecting(RandomSource& random, const DrawPlan& plan, std::int32_t* out,
                   DrawProgress* progress) {
  return Rejecting([&random, &plan] { return random.Below(plan.total); }, plan, out, progress);
}

std::uint64_t RejectingBytes(const DrawPlan& plan) {
  const std::uint64_t count = Count(plan);
  const std::uint64_t set = UseBitmap(plan) ? BitmapSet::Bytes(plan.total) : SparseBytes(count);
  return count * sizeof(std::int32_t) + set;
}

}  // namespace floordraw::detail
