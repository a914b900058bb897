// Rows and columns of controls that share out a window's room, so that a
// window can be resized: each item gets at least its minimum size (in pixels
// at 96 dpi, scaled as the window's font is), and what is left along a row or
// column goes to the items that stretch, in proportion to their stretch.
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

#include "controls.h"

namespace floordraw::windows_app {

struct Extent {
  int width = 0;
  int height = 0;
};

class Box {
 public:
  // Items side by side, or one under another, `spacing` apart.
  static Box Row(int spacing = 8);
  static Box Column(int spacing = 6);

  // A control at least `minimum` large. Across the box it keeps its minimum
  // (centred in a row, to the left in a column) unless it `fills` the box's
  // breadth; a box within a box always fills.
  Box& Add(HWND control, Extent minimum, int stretch = 0, bool fills = false);
  // The same, asking for `preferred` where there is room: between the
  // minimum and the preferred size items grow towards it evenly, and past it
  // the spare room goes to what stretches.
  Box& Add(HWND control, Extent minimum, Extent preferred, int stretch = 0, bool fills = false);
  Box& Add(Box box, int stretch = 0);
  // A group box with `content` inside its frame, below its caption.
  Box& Group(HWND frame, Box content, int stretch = 0);
  // Empty room; with a stretch it pushes what follows to the far end.
  Box& Gap(int size, int stretch = 0);

  // The least room the box needs, in pixels at 96 dpi.
  Extent Minimum() const;
  // The room that shows everything as it asks to be shown.
  Extent Preferred() const;
  // Moves every control into `area`, in the parent's client pixels. Given
  // less than the minimum, items keep their minimum and run over the end.
  void Place(const RECT& area, const Scale& scale) const;

 private:
  friend class WindowLayout;
  enum class Kind { Control, Row, Column, Group, Gap };
  Box(Kind kind, int spacing) : kind_(kind), spacing_(spacing) {}
  // The minimum, or the preferred size, in pixels.
  Extent Scaled(const Scale& scale, bool preferred = false) const;
  // A row's or column's items placed one after another in `area`.
  void PlaceItems(const RECT& area, const Scale& scale) const;
  // Each item's length along the row or column, `length` shared out.
  std::vector<int> Lengths(int length, const Scale& scale) const;

  Kind kind_;
  int spacing_ = 0;
  HWND control_ = nullptr;  // the control, or the group's frame
  Extent minimum_;          // a control's or a gap's
  Extent preferred_;
  int stretch_ = 0;
  bool fills_ = true;
  std::vector<Box> items_;  // a row's or column's; a group's content
};

// A control's present size in 96-dpi units, as a label sized to its text.
Extent SizeOf(HWND control, const Scale& scale);
// The height, in 96-dpi units, of a text box that shows `lines` lines of
// `font` above its horizontal scroll bar.
int TextBoxHeight(int lines, HFONT font, const Scale& scale);

// A window whose controls a box lays out on every WM_SIZE, a margin inside
// its client area. It opens at the box's preferred size cut to a work area,
// cannot be made smaller than the box's minimum (nor than the work area), and
// when its client area is smaller than that minimum, scroll bars on the
// window (and the mouse wheel) move the content.
class WindowLayout {
 public:
  WindowLayout() = default;
  WindowLayout(HWND window, Box box, const Scale& scale, int margin = 8);

  // Sized and placed by the core's PlaceInWorkArea.
  void Open(const RECT& workArea);
  // Its share of the window's messages: an answer when it took the message.
  std::optional<LRESULT> Handle(UINT message, WPARAM wParam, LPARAM lParam);

  // Scrolls so that `control`, one of the window's, is in view, as when the
  // keyboard moves the focus to it.
  void Reveal(HWND control);

  // The client size, in pixels, that the content needs at least or asks for.
  Extent MinimumClient() const;
  Extent PreferredClient() const;
  // How far the content is scrolled, in pixels.
  POINT Scrolled() const { return scroll_; }

 private:
  Extent Client(const Extent& inner) const;
  // The window's frame around a client area of the given size.
  Extent Frame(const Extent& client) const;
  void Arrange();
  // Scrolls along one bar by a scroll bar's request or the wheel.
  void ScrollTo(int bar, int position);
  // The window's own scroll bar moved by `request` (SB_LINEUP and the rest).
  void Scroll(int bar, WORD request);
  // The least and largest sizes the user may drag the window to.
  void LimitTracking(MINMAXINFO& info) const;

  HWND window_ = nullptr;
  Box box_ = Box::Column();
  Scale scale_;
  int margin_ = 0;
  RECT workArea_{};
  POINT scroll_{};
  bool arranging_ = false;
};

}  // namespace floordraw::windows_app
