// "我的楼层": once a record verified, each of the audience types a floor
// and reads at once where it stands (docs/public-draw.md). Answered from the
// record's own lists, never by drawing again, so a keystroke costs a scan.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/public/public_input.h"

namespace floordraw {

// The floors a record that verified lists.
struct RecordFloors {
  std::int32_t first = 0;
  std::int32_t last = 0;
  std::vector<FloorRun> excluded;  // ascending, apart
  std::vector<std::int32_t> winners;
  std::vector<std::int32_t> replacements;

  friend bool operator==(const RecordFloors&, const RecordFloors&) = default;
};

// A floor as typed: blanks around it, an optional "楼" after it, and the
// number as a record spells one, -?(0|[1-9][0-9]*), not -0, 32 bits. None
// for anything else: "２" or "1e3" is not a floor the record could name.
std::optional<std::int32_t> ReadFloorField(std::u16string_view text);

// Where the floor typed stands: outside the range, excluded, the i-th
// winner, the j-th replacement, or no winner; that it is no floor; nothing
// for a field empty or blank.
std::u16string FloorAnswer(const RecordFloors& floors, std::u16string_view field);

}  // namespace floordraw
