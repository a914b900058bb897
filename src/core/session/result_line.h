// The result lists' lines: how each reads, and what "另存为…" saves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace floordraw {

// "幸运楼层：%d".
std::u16string FormatResultLine(std::int32_t floor);
void AppendResultLine(std::u16string& out, std::int32_t floor);
// "候补楼层：%d": a public draw's replacement winner.
std::u16string FormatReplacementLine(std::int32_t floor);

// A result list's lines: one a floor, in order; those from `replacementsFrom`
// on are a public draw's replacement winners.
struct ResultLines {
  std::span<const std::int32_t> floors;
  std::size_t replacementsFrom = SIZE_MAX;

  std::size_t size() const { return floors.size(); }
  // Line `line` as the list shows it, after what `out` holds.
  void Append(std::u16string& out, std::size_t line) const;
};

// Lines `first` to `last` of a list.
struct LineRange {
  std::size_t first = 0;
  std::size_t last = 0;
};

// "另存为…" saves the selected lines when some but not all are selected, and
// every line otherwise; its menu item says which.
bool SavesSelection(std::size_t selected, std::size_t lines);
std::u16string_view SaveAsMenuText(std::size_t selected, std::size_t lines);

// What "另存为…" writes of `lines` with `selection` (ascending, apart)
// selected: each line saved as the list shows it, UTF-8, `lineEnd` after each.
std::string SavedLinesText(const ResultLines& lines, std::span<const LineRange> selection,
                           std::string_view lineEnd);

}  // namespace floordraw
