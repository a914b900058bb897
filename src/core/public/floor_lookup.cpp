/*
 * Reads a typed floor and answers where it stands in a verified record. FloorAnswer trims and
 * parses the field, then tests range, exclusions, winners and replacements in that order, and the
 * first match decides the answer. Nothing is stored, so each call works from the lists it is
 * given.
 */
#include "core/public/floor_lookup.h"

#include <algorithm>

#include "core/text/convert.h"
#include "core/text/digits.h"
#include "core/text/texts.h"

namespace floordraw {

namespace {

// 1-based; none when the list lacks the floor.
std::optional<std::uint64_t> Position(const std::vector<std::int32_t>& list, std::int32_t floor) {
  const auto found = std::find(list.begin(), list.end(), floor);
  if (found == list.end()) return std::nullopt;
  return static_cast<std::uint64_t>(found - list.begin()) + 1;
}

// Finds the first run starting above the floor; only the run before it can hold the floor,
// provided runs are ascending and apart. With runs 5-7 and 10-12, floor 8 is checked against 7 and
// is not excluded.
bool Excluded(const std::vector<FloorRun>& runs, std::int32_t floor) {
  const auto after =
      std::upper_bound(runs.begin(), runs.end(), floor,
                       [](std::int32_t f, const FloorRun& run) { return f < run.low; });
  return after != runs.begin() && std::prev(after)->high >= floor;
}

std::u16string Decimal(std::int32_t number) {
  std::u16string text;
  AppendInt(text, number);
  return text;
}

}  // namespace

std::optional<std::int32_t> ReadFloorField(std::u16string_view text) {
  text = TrimBlanks(text);
  if (text.ends_with(texts::kFloorMark)) {
    text.remove_suffix(texts::kFloorMark.size());
    // Trims again, for blanks between the number and the mark.
    text = TrimBlanks(text);
  }
  return ReadInt32(text, IntSpelling::Canonical);
}

std::u16string FloorAnswer(const RecordFloors& floors, std::u16string_view field) {
  if (TrimBlanks(field).empty()) return {};
  const std::optional<std::int32_t> floor = ReadFloorField(field);
  if (!floor) return std::u16string(texts::kFloorUnreadable);
  const std::u16string f = Decimal(*floor);
  if (*floor < floors.first || *floor > floors.last) {
    return texts::FloorOutsideText(f, Decimal(floors.first), Decimal(floors.last));
  }
  if (Excluded(floors.excluded, *floor)) return texts::Joined(f, texts::kFloorExcluded);
  if (const auto i = Position(floors.winners, *floor)) return texts::FloorWinnerText(f, *i);
  if (const auto j = Position(floors.replacements, *floor)) {
    return texts::FloorReplacementText(f, *j);
  }
  return texts::Joined(f, texts::kFloorNoWin);
}

}  // namespace floordraw
