/*
 * Turns a request into a plan, then weighs the plan against storage. A bad range or count comes
 * back as a Message, while CheckStorage throws.
 */
#include "core/draw/plan.h"

#include "core/draw/draw.h"
#include "core/text/errors.h"
#include "core/text/texts.h"

namespace floordraw {

std::variant<Message, DrawPlan> PlanDraw(std::int32_t start, std::int32_t end, std::int32_t count) {
  if (end < start) {
    return Message{texts::kRangeRefusal, texts::kRefusalCaption, MessageKind::Warning};
  }
  // Widened before subtracting: the full 32-bit range holds 2^32 floors, too many for 32 bits.
  const std::uint64_t total = static_cast<std::uint64_t>(std::int64_t{end} - start) + 1;
  // A count equal to total is refused too: of floors 1 to 10, 9 can be asked for, 10 cannot.
  if (count >= 0 && static_cast<std::uint64_t>(count) >= total) {
    return Message{texts::kCountRefusal, texts::kRefusalCaption, MessageKind::Warning};
  }
  return DrawPlan{start, total, count};
}

std::uint64_t BytesNeeded(const DrawPlan& plan, std::uint64_t bytesPerLine) {
  // Without the clamp, the cast would turn -1 into 2^64 - 1.
  const auto count = static_cast<std::uint64_t>(std::max(plan.count, 0));
  return DrawBytes(plan) + count * bytesPerLine;
}

void CheckStorage(const DrawPlan& plan, const StorageLimits& limits) {
  CheckStorage(plan, limits, DrawBytes(plan));
}

void CheckStorage(const DrawPlan& plan, const StorageLimits& limits, std::uint64_t drawBytes) {
  if (plan.count < 0 ||
      static_cast<std::uint64_t>(plan.count) > limits.largestBlockBytes / sizeof(std::int32_t)) {
    throw ERangeError();
  }
  if (plan.count == 0) return;
  if (static_cast<std::uint64_t>(plan.count) > limits.maxLines) throw EOutOfMemory();
  const std::uint64_t need =
      drawBytes + static_cast<std::uint64_t>(plan.count) * limits.bytesPerLine;
  // The SIZE_MAX test matters where size_t is narrower than 64 bits.
  if (need > limits.availableBytes || need > SIZE_MAX) throw EOutOfMemory();
}

}  // namespace floordraw
