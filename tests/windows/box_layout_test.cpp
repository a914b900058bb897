// Rows and columns sharing out a window's room: minimums, stretch in
// proportion, labels level with their edits, group frames, scaling.
#include <windows.h>

#include "harness.h"
#include "windows/layout.h"

namespace floordraw::windows_tests {
namespace {

using windows_app::Box;
using windows_app::Extent;
using windows_app::Scale;

// A hidden window with plain children to move about.
class Parent {
 public:
  // WS_POPUP has no border, so the client area is the full 800 by 600. Without WS_VISIBLE nothing
  // appears on screen.
  Parent()
      : handle_(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr)) {}
  // Destroying a window destroys its children too, so the handles from Child need no cleanup and
  // must not be used after the Parent is gone.
  ~Parent() { DestroyWindow(handle_); }
  // A copy would destroy the same window twice.
  Parent(const Parent&) = delete;
  Parent& operator=(const Parent&) = delete;

  // Each child starts as 1x1 at the origin, so a control that Place left alone cannot match the
  // sizes the tests want.
  HWND Child() const {
    return CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 1, 1, handle_, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  }

 private:
  HWND handle_;
};

// Compares in the parent's client coordinates, the ones Place is given. A mismatch prints both
// rectangles, as EXPECT alone would not show the numbers.
bool At(HWND control, int left, int top, int width, int height) {
  const RECT r = ClientRectOf(control);
  const bool ok =
      r.left == left && r.top == top && r.right - r.left == width && r.bottom - r.top == height;
  if (!ok) {
    std::printf("    at %ld,%ld %ldx%ld, want %d,%d %dx%d\n", r.left, r.top, r.right - r.left,
                r.bottom - r.top, left, top, width, height);
  }
  return ok;
}

WINDOW_TEST("a row gives its spare room to what stretches, labels level with edits") {
  const Parent parent;
  const HWND label = parent.Child(), edit = parent.Child(), button = parent.Child();
  Box row = Box::Row();
  row.Add(label, {40, 13}).Add(edit, {100, 21}, 1).Add(button, {80, 25});
  const Extent least = row.Minimum();
  // Widths add up with two gaps of 8, giving 236; the height is that of the tallest item, not a
  // sum.
  EXPECT(least.width == 40 + 100 + 80 + 2 * 8 && least.height == 25);

  // The row is 300 wide, 64 more than its minimum, and only the edit stretches: 100 + 64 = 164.
  // Lower items are centred in the height of 25: the label starts at 10 + (25 - 13) / 2 = 16, the
  // edit at 10 + (25 - 21) / 2 = 12.
  row.Place({10, 10, 310, 35}, Scale());
  EXPECT(At(label, 10, 16, 40, 13));
  EXPECT(At(edit, 58, 12, 164, 21));
  EXPECT(At(button, 230, 10, 80, 25));

  // Squeezed: each keeps its minimum and the row runs over.
  row.Place({0, 0, 100, 25}, Scale());
  // The edit starts at 40 + 8 and keeps its 100, so the button ends at 236, well past the 100
  // given.
  EXPECT(At(edit, 48, 2, 100, 21));
  EXPECT(At(button, 156, 0, 80, 25));
}

WINDOW_TEST("spare room is shared in proportion to stretch, none lost to rounding") {
  const struct {
    // With stretch 1 to 2, a spare of 31 gives the first 31 / 3 = 10 and the second the remaining
    // 21, so the two always fill the column.
    int spare, first, second;
  } cases[] = {{30, 10, 20}, {31, 10, 21}, {1, 0, 1}, {0, 0, 0}};
  for (const auto& c : cases) {
    const Parent parent;
    const HWND a = parent.Child(), b = parent.Child();
    Box column = Box::Column(0);
    // The final true lets an item fill the column's breadth: both become 70 wide although they ask
    // for 50.
    column.Add(a, {50, 10}, 1, true).Add(b, {50, 10}, 2, true);
    column.Place({0, 0, 70, 20 + c.spare}, Scale());
    EXPECT(At(a, 0, 0, 70, 10 + c.first));
    EXPECT(At(b, 0, 10 + c.first, 70, 10 + c.second));
  }
}

WINDOW_TEST("a group frames its content below its caption, and boxes within fill") {
  const Parent parent;
  const HWND frame = parent.Child(), edit = parent.Child(), list = parent.Child(),
             button = parent.Child();
  Box inner = Box::Column();
  inner.Add(Box::Row().Add(edit, {100, 21}, 1)).Add(list, {120, 60}, 1, true).Add(button, {75, 25});
  Box outer = Box::Column();
  outer.Group(frame, std::move(inner), 1).Gap(4);
  const Extent least = outer.Minimum();
  // The widest content, the list, plus a margin of 10 on each side.
  EXPECT(least.width == 120 + 2 * 10);
  // Contents and their two gaps of 6, then 20 above for the caption and 10 below; outside the
  // frame come the column's own spacing of 6 and the Gap of 4.
  EXPECT(least.height == 21 + 60 + 25 + 2 * 6 + 20 + 10 + 6 + 4);

  // The frame gets 190 of the 200. Inside, the button ends 10 above its bottom, at 180, and the
  // list takes what lies between: from 47 to 149, a height of 102.
  outer.Place({0, 0, 300, 200}, Scale());
  EXPECT(At(frame, 0, 0, 300, 200 - 6 - 4));
  EXPECT(At(edit, 10, 20, 280, 21));
  EXPECT(At(list, 10, 47, 280, 190 - 10 - 47 - 6 - 25));
  EXPECT(At(button, 10, 190 - 10 - 25, 75, 25));
}

WINDOW_TEST("sizes and spacing scale with the window's font") {
  const Parent parent;
  const HWND a = parent.Child(), b = parent.Child();
  Box row = Box::Row(8);
  row.Add(a, {40, 20}).Add(b, {60, 20});
  // At 3/2 the sizes and the gap grow, 40 to 60 and 8 to 12, so b starts at 72. The rectangle
  // passed to Place is already in pixels and is not scaled.
  row.Place({0, 0, 400, 30}, Scale(3, 2));
  EXPECT(At(a, 0, 0, 60, 30));
  EXPECT(At(b, 72, 0, 90, 30));
}

WINDOW_TEST("short of the preferred room items grow towards it evenly, past it what stretches") {
  // One asks for 20 more than its least, the other for 10 more and stretches.
  const struct {
    // The minimums total 20 and the preferred sizes 50. At 36 there are 16 to share over a want of
    // 20 and 10: the first gets 16 * 20 / 30 = 10, the second the other 6. At 60 the 10 beyond the
    // preferred total go to the second alone.
    int length, first, second;
  } cases[] = {{10, 10, 10}, {20, 10, 10}, {35, 20, 15}, {36, 20, 16}, {50, 30, 20}, {60, 30, 30}};
  for (const auto& c : cases) {
    const Parent parent;
    const HWND a = parent.Child(), b = parent.Child();
    Box column = Box::Column(0);
    column.Add(a, {40, 10}, {40, 30}, 0, true).Add(b, {40, 10}, {40, 20}, 1, true);
    EXPECT(column.Minimum().height == 20 && column.Preferred().height == 50);
    column.Place({0, 0, 40, c.length}, Scale());
    EXPECT(At(a, 0, 0, 40, c.first));
    EXPECT(At(b, 0, c.first, 40, c.second));
  }
}

WINDOW_TEST("across a row an item takes its preferred breadth where there is room") {
  // A breadth of 5 is below the minimum, so the item keeps 10 and is centred at (5 - 10) / 2 = -2,
  // over the edge on both sides. At 30 it stops at its preferred 20.
  const struct { int breadth, height; } cases[] = {{5, 10}, {15, 15}, {30, 20}};
  for (const auto& c : cases) {
    const Parent parent;
    const HWND item = parent.Child();
    Box row = Box::Row();
    row.Add(item, {40, 10}, {60, 20});
    EXPECT(row.Preferred().width == 60 && row.Preferred().height == 20);
    row.Place({0, 0, 60, c.breadth}, Scale());
    EXPECT(At(item, 0, (c.breadth - c.height) / 2, 60, c.height));
  }
}

}  // namespace
}  // namespace floordraw::windows_tests
