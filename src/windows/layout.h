// Rows and columns of controls that share out a window's room, so that a
// window can be resized: each item gets at least its minimum size (in pixels
// at 96 dpi, scaled as the window's font is), and what is left along a row or
// column goes to the items that stretch, in proportion to their stretch.
#pragma once

#include <windows.h>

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
  Box& Add(Box box, int stretch = 0);
  // A group box with `content` inside its frame, below its caption.
  Box& Group(HWND frame, Box content, int stretch = 0);
  // Empty room; with a stretch it pushes what follows to the far end.
  Box& Gap(int size, int stretch = 0);

  // The least room the box needs, in pixels at 96 dpi.
  Extent Minimum() const;
  // Moves every control into `area`, in the parent's client pixels. Given
  // less than the minimum, items keep their minimum and run over the end.
  void Place(const RECT& area, const Scale& scale) const;

 private:
  enum class Kind { Control, Row, Column, Group, Gap };
  Box(Kind kind, int spacing) : kind_(kind), spacing_(spacing) {}
  // The minimum in pixels.
  Extent Scaled(const Scale& scale) const;

  Kind kind_;
  int spacing_ = 0;
  HWND control_ = nullptr;  // the control, or the group's frame
  Extent minimum_;          // a control's or a gap's
  int stretch_ = 0;
  bool fills_ = true;
  std::vector<Box> items_;  // a row's or column's; a group's content
};

}  // namespace floordraw::windows_app
