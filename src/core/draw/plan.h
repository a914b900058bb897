// The tests a draw passes before anything is drawn: the range and the count,
// then the storage, all at once and before any long work.
#pragma once

#include <cstdint>
#include <limits>
#include <variant>

#include "core/text/message.h"

namespace floordraw {

// A request that passed the range and count tests, or a public draw's
// indices of eligible floors.
struct DrawPlan {
  std::int32_t start;
  std::uint64_t total;  // floors in the range: 1 to 2^32
  // Below total from PlanDraw, up to total from a public plan (every eligible
  // floor drawn); may be negative, which the storage step refuses.
  std::int32_t count;
};

// The range refusal, the count refusal (in that order), or the plan.
std::variant<Message, DrawPlan> PlanDraw(std::int32_t start, std::int32_t end, std::int32_t count);

struct StorageLimits {
  // What the machine can really give now.
  std::uint64_t availableBytes = std::numeric_limits<std::uint64_t>::max();
  // The largest block the platform can express: a 32-bit program cannot
  // address one of 2^31 bytes however much memory is free.
  std::uint64_t largestBlockBytes = PTRDIFF_MAX;
  // What the result list holds for each line it is given.
  std::uint64_t bytesPerLine = 0;
  // The most lines the result list can show whole.
  std::uint64_t maxLines = std::numeric_limits<std::uint64_t>::max();
};

// Bytes a draw needs at its peak: its own working memory and the result
// list's share.
std::uint64_t BytesNeeded(const DrawPlan& plan, std::uint64_t bytesPerLine);

// ERangeError for a negative count or a block of winners the platform cannot
// express; EOutOfMemory when the result list could not show every line or
// the machine cannot give what the draw needs.
void CheckStorage(const DrawPlan& plan, const StorageLimits& limits);
// The same for a draw that needs `drawBytes` of its own.
void CheckStorage(const DrawPlan& plan, const StorageLimits& limits, std::uint64_t drawBytes);

}  // namespace floordraw
