#include "core/draw/draw.h"

#include <cstddef>
#include <new>

#include "core/draw/draw_methods.h"
#include "core/text/errors.h"

namespace floordraw {

namespace {

using detail::Count;

// The shuffle is used once the floors left out are at most this many times
// the winners: in one piece, it sets every floor of the range before its
// first step, and rejection is faster past about three floors per winner; in
// buckets, every floor costs a pass more, and rejection is faster past two.
constexpr std::uint64_t kShuffleShare = 2;
constexpr std::uint64_t kBucketShare = 1;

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
std::optional<Winners> Reject(const DrawPlan& plan, Source& random, DrawProgress* progress) {
  return DrawWith(plan, static_cast<std::size_t>(Count(plan)), [&](std::int32_t* out) {
    return detail::DrawRejecting(random, plan, out, progress);
  });
}

template <class Source>
std::optional<Winners> Draw(const DrawPlan& plan, Source& random, DrawProgress* progress) {
  if (!UseShuffle(plan)) return Reject(plan, random, progress);
  // A range shuffled in one piece is shuffled within the winners' own
  // storage, at most three times their size and four megabytes, which the
  // winners keep.
  const auto slots =
      static_cast<std::size_t>(plan.total <= kCachedShuffle ? plan.total : Count(plan));
  return DrawWith(plan, slots, [&](std::int32_t* out) {
    return detail::DrawShuffled(random, plan, out, progress);
  });
}

// Runs `step` over the generator itself, so that its steps are inlined into
// the draw, or over the interface for any other source.
template <class Step>
std::optional<Winners> WithSource(RandomSource& random, Step step) {
  if (auto* generator = dynamic_cast<SplitMixSource*>(&random)) return step(*generator);
  return step(random);
}

}  // namespace

bool UseShuffle(const DrawPlan& plan) {
  const std::uint64_t share = plan.total <= kCachedShuffle ? kShuffleShare : kBucketShare;
  return plan.count > 0 && plan.total - Count(plan) <= Count(plan) * share;
}

std::uint64_t DrawBytes(const DrawPlan& plan) {
  return UseShuffle(plan) ? detail::ShuffledBytes(plan) : detail::RejectingBytes(plan);
}

std::uint64_t DrawByRejectionBytes(const DrawPlan& plan) {
  return detail::RejectingBytes(plan);
}

std::optional<Winners> DrawWinners(const DrawPlan& plan, RandomSource& random,
                                   DrawProgress* progress) {
  return WithSource(random, [&](auto& source) { return Draw(plan, source, progress); });
}

std::optional<Winners> DrawByRejection(const DrawPlan& plan, RandomSource& random,
                                       DrawProgress* progress) {
  return WithSource(random, [&](auto& source) { return Reject(plan, source, progress); });
}

}  // namespace floordraw
