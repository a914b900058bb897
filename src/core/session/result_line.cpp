/*
 * Writes winners as text lines, in UTF-16 for the list and in UTF-8 for saving. Both choose the
 * prefix by comparing the line's index with replacementsFrom. SavesSelection decides for the menu
 * text and the saved text alike, so the two agree.
 */
#include "core/session/result_line.h"

#include "core/text/digits.h"
#include "core/text/texts.h"
#include "core/text/utf.h"

namespace floordraw {

void AppendResultLine(std::u16string& out, std::int32_t floor) {
  out += texts::kResultLinePrefix;
  AppendInt(out, floor);
}

std::u16string FormatResultLine(std::int32_t floor) {
  std::u16string line;
  AppendResultLine(line, floor);
  return line;
}

std::u16string FormatReplacementLine(std::int32_t floor) {
  std::u16string line(texts::kReplacementLinePrefix);
  AppendInt(line, floor);
  return line;
}

// `line` must be below size(); it is not checked here.
void ResultLines::Append(std::u16string& out, std::size_t line) const {
  out += line < replacementsFrom ? texts::kResultLinePrefix : texts::kReplacementLinePrefix;
  AppendInt(out, floors[line]);
}

// Of 5 lines, 3 selected gives true; 0 or 5 gives false.
bool SavesSelection(std::size_t selected, std::size_t lines) {
  return selected != 0 && selected < lines;
}

std::u16string_view SaveAsMenuText(std::size_t selected, std::size_t lines) {
  return SavesSelection(selected, lines) ? texts::kSaveSelectionAsMenu : texts::kSaveAsMenu;
}

std::string SavedLinesText(const ResultLines& lines, std::span<const LineRange> selection,
                           std::string_view lineEnd) {
  // Returns early because size() - 1 below would wrap round for an empty list.
  if (lines.size() == 0) return {};
  std::size_t selected = 0;
  for (const LineRange& range : selection) selected += range.last - range.first + 1;
  const LineRange all{0, lines.size() - 1};
  if (!SavesSelection(selected, lines.size())) {
    selection = std::span(&all, 1);
    selected = lines.size();
  }
  const std::string winner = ToUtf8(texts::kResultLinePrefix);
  const std::string replacement = ToUtf8(texts::kReplacementLinePrefix);
  std::string text;
  // 11 is the longest floor, "-2147483648": a minus and ten digits.
  text.reserve(selected * (winner.size() + 11 + lineEnd.size()));
  for (const LineRange& range : selection) {
    // Each range must end inside the list, as floors is indexed unchecked.
    for (std::size_t line = range.first; line <= range.last; ++line) {
      text += line < lines.replacementsFrom ? winner : replacement;
      AppendInt(text, lines.floors[line]);
      text += lineEnd;
    }
  }
  return text;
}

}  // namespace floordraw
