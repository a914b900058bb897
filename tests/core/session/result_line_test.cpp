/*
 * Checks how drawn floors become lines of text, both for display and for saving. ResultLines
 * combines a row of floors with the number of winners in it, and floors past that number are
 * labelled as replacements. SavedLinesText writes the selected lines, or all of them, with a given
 * line end, and SaveAsMenuText words the menu entry to match.
 */
#include "core/session/result_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/text/utf.h"

namespace floordraw {
namespace {

TEST(ResultLines, WinnersThenReplacementsEachAsShown) {
  // Includes both ends of the 32-bit range, as the smallest value has no positive counterpart to
  // format.
  const std::int32_t floors[] = {7, -2147483648, 2147483647, 12};
  const ResultLines lines{floors, 2};
  std::u16string shown;
  for (std::size_t line = 0; line < lines.size(); ++line) {
    // Adds to the text already there and writes no line end; the caller supplies it.
    lines.Append(shown, line);
    shown += u'\n';
  }
  EXPECT_EQ(shown, u"幸运楼层：7\n幸运楼层：-2147483648\n候补楼层：2147483647\n候补楼层：12\n");
  EXPECT_EQ(FormatResultLine(-5), u"幸运楼层：-5");
  EXPECT_EQ(FormatReplacementLine(0), u"候补楼层：0");
}

// Saved as shown: a public draw's replacements are never written as winners.
TEST(SavedLinesText, SelectionWhenPartlySelectedElseAllWithThePlatformsLineEnd) {
  const std::int32_t floors[] = {4, 10, 13, 26, 28};
  // Without a winner count every floor is a winner. The public list below has three, so 26 and 28
  // are replacements.
  const ResultLines mainList{floors};
  const ResultLines publicList{floors, 3};
  const struct {
    const char* name;
    const ResultLines& lines;
    // Line numbers start at 0 and both ends belong to the range: {2, 3} on the public list is 13
    // and 26, a winner and a replacement.
    std::vector<LineRange> selection;
    const char* lineEnd;
    std::string saved;
    const char16_t* menu;
  } cases[] = {
      {"none selected",
       mainList,
       {},
       "\n",
       "幸运楼层：4\n幸运楼层：10\n幸运楼层：13\n幸运楼层：26\n幸运楼层：28\n",
       u"另存为(&S)…"},
      {"all selected",
       mainList,
       {{0, 4}},
       "\r\n",
       "幸运楼层：4\r\n幸运楼层：10\r\n幸运楼层：13\r\n幸运楼层：26\r\n幸运楼层：28\r\n",
       u"另存为(&S)…"},
      {"all selected in pieces",
       mainList,
       {{0, 1}, {2, 4}},
       "\n",
       "幸运楼层：4\n幸运楼层：10\n幸运楼层：13\n幸运楼层：26\n幸运楼层：28\n",
       u"另存为(&S)…"},
      {"two lines apart",
       mainList,
       {{1, 1}, {3, 3}},
       "\r\n",
       "幸运楼层：10\r\n幸运楼层：26\r\n",
       u"所选内容另存为(&S)…"},
      {"with replacements",
       publicList,
       {},
       "\n",
       "幸运楼层：4\n幸运楼层：10\n幸运楼层：13\n候补楼层：26\n候补楼层：28\n",
       u"另存为(&S)…"},
      {"a winner and a replacement",
       publicList,
       {{2, 3}},
       "\n",
       "幸运楼层：13\n候补楼层：26\n",
       u"所选内容另存为(&S)…"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SavedLinesText(c.lines, c.selection, c.lineEnd), c.saved);
    std::size_t selected = 0;
    // The ranges {0, 1} and {2, 4} count 2 + 3 = 5 lines, the whole list, so the menu reads as it
    // does with nothing selected.
    for (const LineRange& range : c.selection) selected += range.last - range.first + 1;
    EXPECT_EQ(SaveAsMenuText(selected, c.lines.size()), c.menu);
  }
  // An empty list saves as empty text, without a lone line end.
  EXPECT_EQ(SavedLinesText({}, {}, "\n"), "");
}

}  // namespace
}  // namespace floordraw
