// Shortcuts for tests whose inputs are known to pass.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string_view>
#include <variant>

#include "core/public/public_draw.h"
#include "core/text/utf.h"
#include "platform/sha256.h"

namespace floordraw {

// Failures show the message, not the bytes.
inline void PrintTo(const Refusal& refusal, std::ostream* out) {
  *out << ToUtf8(refusal.message) << " (field " << static_cast<int>(refusal.field) << ")";
}

}  // namespace floordraw

namespace floordraw::testing {

// MustDraw uses this unless a test passes another Sha256Function.
inline constexpr Sha256Function kSha256 = &platform::Sha256;

// ADD_FAILURE does not stop the test: after a refusal it goes on with a default Announcement, so
// later failures may only follow from the first.
inline Announcement MustAnnounce(const AnnouncementInput& input) {
  auto announced = Announce(input);
  if (const auto* refusal = std::get_if<Refusal>(&announced)) {
    ADD_FAILURE() << "refused: " << static_cast<int>(refusal->field);
    return {};
  }
  return std::get<Announcement>(std::move(announced));
}

// The announcement goes through MustAnnounce first. If that is refused, its default is still
// planned here, so one bad input can report twice.
inline PublicPlan MustPlan(const AnnouncementInput& input, std::u16string_view value,
                           std::int32_t replacements) {
  auto planned = PlanPublicDraw(MustAnnounce(input), value, replacements);
  if (const auto* refusal = std::get_if<Refusal>(&planned)) {
    ADD_FAILURE() << "refused: " << static_cast<int>(refusal->field);
    return {};
  }
  return std::get<PublicPlan>(std::move(planned));
}

// A draw that yields nothing counts as cancelled and returns default Winners, so a caller that
// indexes them must check their number first.
inline Winners MustDraw(const PublicPlan& plan, Sha256Function sha256 = kSha256) {
  auto drawn = DrawPublic(plan, sha256, {});
  if (!drawn) {
    ADD_FAILURE() << "cancelled";
    return {};
  }
  return std::move(*drawn);
}

}  // namespace floordraw::testing
