// A record's lists, differences and text as the verifiers show them.
#include <algorithm>
#include <string>

#include "core/public/public_draw.h"
#include "core/public/public_record.h"

namespace floordraw {

namespace {

// Characters of a record's text shown in a message.
constexpr std::size_t kShownChars = 40;

}  // namespace

// Compares only the first n items, n being the shorter length, so std::mismatch cannot read past
// the end of b. Lists that agree that far give n: {4, 9, 12} and {4, 9} give 2, and two equal
// lists give their length.
std::size_t FirstDifference(std::span<const std::int32_t> a, std::span<const std::int32_t> b) {
  const std::size_t n = std::min(a.size(), b.size());
  return static_cast<std::size_t>(
      std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n), b.begin()).first -
      a.begin());
}

std::string ShownList(std::span<const std::int32_t> floors, std::size_t firstDifference) {
  if (floors.size() <= kShownListItems) return FloorListText(floors);
  constexpr std::size_t kItems = 10;
  // Starts three items before the difference for context; testing before subtracting keeps the
  // unsigned index from wrapping. With 25 floors and a difference at 12, from is 9 and items 9 to
  // 18 are shown, with "…" on both sides. The outer min keeps from within the list, as subspan
  // requires.
  const std::size_t from = std::min(floors.size(), firstDifference > 3 ? firstDifference - 3 : 0);
  const std::size_t n = std::min(kItems, floors.size() - from);
  std::string shown = from > 0 ? "…, " : "";
  shown += FloorListText(floors.subspan(from, n));
  if (from + n < floors.size()) shown += ", …";
  return shown;
}

namespace {

std::string Printed(std::span<const std::int32_t> floors, std::size_t firstDifference) {
  if (floors.empty()) return "(none)";
  std::string shown = ShownList(floors, firstDifference);
  if (floors.size() > kShownListItems) {
    shown += " (" + std::to_string(floors.size()) + " floors)";
  }
  return shown;
}

}  // namespace

std::size_t FirstDifference(const RecordDifference& d) {
  return d.recomputed ? FirstDifference(d.claimed, *d.recomputed) : 0;
}

std::string PrintedClaim(const RecordDifference& d) {
  if (d.key == RecordKey::Fingerprint) return d.claimedText;
  return Printed(d.claimed, FirstDifference(d));
}

std::string PrintedRecomputation(const RecordDifference& d) {
  if (d.key == RecordKey::Fingerprint) return d.recomputedText;
  if (!d.recomputed) {
    return "(not drawn: the record lists " + std::to_string(d.claimed.size()) +
           " winners, count is " + std::to_string(d.count) + ")";
  }
  return Printed(*d.recomputed, FirstDifference(d));
}

std::string ShownItem(std::string_view text) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A character starts at each byte that does not continue one.
    if ((text[i] & 0xC0) != 0x80 && chars++ == kShownChars) {
      // chars++ compares before it counts, so this is reached at the start of the forty-first
      // character; i is then a boundary and no UTF-8 character is split. A text of exactly forty
      // comes back whole.
      return std::string(text.substr(0, i)) + "…";
    }
  }
  return std::string(text);
}

}  // namespace floordraw
