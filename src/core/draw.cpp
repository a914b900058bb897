/*
 * Draws distinct floors at random from a range, after checking the request and the memory it
 * needs. CheckDraw turns the three numbers into a DrawPlan, CheckStorage weighs it against the
 * budget, and DrawWinners takes candidates until enough fresh ones are found. Repeats are caught
 * by a bitmap or a hash set, whichever is smaller for the plan; both keep the same winners from
 * the same random numbers. DrawFloors runs the whole sequence for a window.
 */
#include "draw.h"

#include <algorithm>
#include <cstddef>
#include <new>

#include "errors.h"
#include "membership.h"
#include "texts.h"

namespace floordraw {

namespace {

// Candidates between two progress reports: a few microseconds of work, so a
// cancel is seen at once even with a slow random source.
constexpr std::uint64_t kReportEvery = 1 << 12;
// Candidates whose hash slots are fetched ahead; never more than the winners
// still missing, so the draw takes no random number the scan would not.
constexpr std::uint32_t kBatch = 32;

// CheckDraw lets a negative count through, so it is clamped here before it is used as a size.
std::uint64_t Count(const DrawPlan& plan) {
  return static_cast<std::uint64_t>(std::max(plan.count, 0));
}

bool UseBitmap(const DrawPlan& plan) {
  return detail::BitmapSet::Bytes(plan.total) <= detail::HashSet::Bytes(Count(plan));
}

// Added unsigned because the offset can exceed the signed range: start -2147483648 with offset
// 4294967295 wraps to 2147483647.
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
      // With start 1 and offsets 4, 4, 7, floor 5 is written to slot 0, then again to slot 1,
      // where 8 replaces it because the repeat did not advance `got`.
      const std::uint32_t r = next();
      out[got] = Floor(plan.start, r);
      got += taken.Insert(r) ? 1 : 0;
    }
    if (progress && !progress->Continue(got, wanted)) return false;
  }
  return true;
}

template <class Next>
bool DrawSparse(Next& next, const DrawPlan& plan, std::int32_t* out, DrawProgress* progress) {
  detail::HashSet taken(Count(plan));
  const auto wanted = static_cast<std::uint32_t>(plan.count);
  std::uint32_t got = 0;
  std::uint64_t sinceReport = 0;
  std::uint32_t batch[kBatch];
  while (got < wanted) {
    const std::uint32_t n = std::min(kBatch, wanted - got);
    for (std::uint32_t i = 0; i < n; ++i) {
      batch[i] = next();
      taken.Prefetch(batch[i]);
    }
    for (std::uint32_t i = 0; i < n; ++i) {
      // Inserted in the order drawn, so a repeat within the batch is caught as well. For 40
      // winners, a first batch of 32 with 2 repeats leaves 10 for the next.
      if (taken.Insert(batch[i])) out[got++] = Floor(plan.start, batch[i]);
    }
    sinceReport += n;
    // The second condition gives even a short draw one final report, and a cancel there still
    // discards the result.
    if (sinceReport >= kReportEvery || got == wanted) {
      sinceReport = 0;
      if (progress && !progress->Continue(got, wanted)) return false;
    }
  }
  return true;
}

template <class Next>
bool Draw(Next next, const DrawPlan& plan, std::int32_t* out, DrawProgress* progress) {
  return UseBitmap(plan) ? DrawDense(next, plan, out, progress)
                         : DrawSparse(next, plan, out, progress);
}

}  // namespace

std::variant<Message, DrawPlan> CheckDraw(std::int32_t StartFloor, std::int32_t EndFloor,
                                          std::int32_t DrawCount) {
  if (EndFloor < StartFloor) {
    return Message{texts::kRangeRefusal, texts::kRefusalCaption, MessageKind::Warning};
  }
  // Widened before subtracting, as the full 32-bit range holds 4294967296 floors.
  const std::uint64_t total = static_cast<std::uint64_t>(std::int64_t{EndFloor} - StartFloor) + 1;
  // A count equal to the total is refused too: floors 1 to 10 allow at most 9. A negative count
  // passes here and is refused by CheckStorage.
  if (DrawCount >= 0 && static_cast<std::uint64_t>(DrawCount) >= total) {
    return Message{texts::kCountRefusal, texts::kRefusalCaption, MessageKind::Warning};
  }
  return DrawPlan{StartFloor, total, DrawCount};
}

std::uint64_t DrawMemoryNeed(const DrawPlan& plan, const MemoryBudget& budget) {
  const std::uint64_t count = Count(plan);
  const std::uint64_t set =
      UseBitmap(plan) ? detail::BitmapSet::Bytes(plan.total) : detail::HashSet::Bytes(count);
  return count * sizeof(std::int32_t) + set + count * budget.resultBytesPerWinner;
}

void CheckStorage(const DrawPlan& plan, const MemoryBudget& budget) {
  // The sign is tested first, since a negative count cast to unsigned would look huge. These
  // counts raise a range error, not the out-of-memory one below.
  if (plan.count < 0 || static_cast<std::uint64_t>(plan.count) >
                            static_cast<std::uint64_t>(PTRDIFF_MAX) / sizeof(std::int32_t)) {
    throw ERangeError();
  }
  if (plan.count == 0) return;
  const std::uint64_t need = DrawMemoryNeed(plan, budget);
  if (need > budget.available || need > SIZE_MAX) throw EOutOfMemory();
}

// No value means the draw was cancelled, while a count of zero gives an empty list; callers must
// keep the two apart.
std::optional<std::vector<std::int32_t>> DrawWinners(const DrawPlan& plan, RandomSource& random,
                                                     const MemoryBudget& budget,
                                                     DrawProgress* progress) {
  CheckStorage(plan, budget);
  if (plan.count == 0) return std::vector<std::int32_t>{};
  try {
    std::vector<std::int32_t> winners(static_cast<std::size_t>(plan.count));
    // The generator's calls inline into the loops; any other source is asked
    // through the interface, with the same requests in the same order.
    auto* fast = dynamic_cast<SplitMixSource*>(&random);
    const bool done =
        fast ? Draw(SplitMixSource::Range(*fast, plan.total), plan, winners.data(), progress)
             : Draw([&random, &plan] { return random.Below(plan.total); }, plan, winners.data(),
                    progress);
    if (!done) return std::nullopt;
    return winners;
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
}

void AppendResultLine(std::u16string& out, std::int32_t floor) {
  out += texts::kResultLinePrefix;
  auto magnitude = static_cast<std::uint32_t>(floor);
  if (floor < 0) {
    out += u'-';
    // Unsigned negation also works for the lowest value, -2147483648, whose magnitude has no
    // signed 32-bit form.
    magnitude = 0u - magnitude;
  }
  texts::AppendDecimal(out, magnitude);
}

std::u16string FormatResultLine(std::int32_t floor) {
  std::u16string line;
  AppendResultLine(line, floor);
  return line;
}

void DrawFloors(std::int32_t StartFloor, std::int32_t EndFloor, std::int32_t DrawCount,
                DrawContext& context) {
  const auto checked = CheckDraw(StartFloor, EndFloor, DrawCount);
  if (const auto* refusal = std::get_if<Message>(&checked)) {
    context.window.ShowMessage(*refusal);
    return;
  }
  const auto& plan = std::get<DrawPlan>(checked);
  const MemoryBudget budget{context.availableMemory, context.window.ResultBytesPerWinner()};
  // Checked before a runner is involved; DrawWinners repeats the check for its direct callers.
  CheckStorage(plan, budget);
  const auto winners = context.runner ? context.runner->Run(plan, context.random, budget)
                                      : DrawWinners(plan, context.random, budget, context.progress);
  // A cancelled draw leaves the window's results untouched.
  if (!winners) return;
  try {
    context.window.AppendResults(*winners);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
}

}  // namespace floordraw
