#include "layout.h"

#include <algorithm>
#include <utility>

namespace floordraw::windows_app {

namespace {

// A group box's frame around its content: the caption on the top border.
constexpr int kGroupTop = 20;
constexpr int kGroupSide = 10;
constexpr int kGroupBottom = 10;

}  // namespace

Box Box::Row(int spacing) {
  return Box(Kind::Row, spacing);
}

Box Box::Column(int spacing) {
  return Box(Kind::Column, spacing);
}

Box& Box::Add(HWND control, Extent minimum, int stretch, bool fills) {
  Box item(Kind::Control, 0);
  item.control_ = control;
  item.minimum_ = minimum;
  item.stretch_ = stretch;
  item.fills_ = fills;
  items_.push_back(std::move(item));
  return *this;
}

Box& Box::Add(Box box, int stretch) {
  box.stretch_ = stretch;
  box.fills_ = true;
  items_.push_back(std::move(box));
  return *this;
}

Box& Box::Group(HWND frame, Box content, int stretch) {
  Box item(Kind::Group, 0);
  item.control_ = frame;
  item.stretch_ = stretch;
  item.items_.push_back(std::move(content));
  items_.push_back(std::move(item));
  return *this;
}

Box& Box::Gap(int size, int stretch) {
  Box item(Kind::Gap, 0);
  item.minimum_ = kind_ == Kind::Row ? Extent{size, 0} : Extent{0, size};
  item.stretch_ = stretch;
  items_.push_back(std::move(item));
  return *this;
}

Extent Box::Minimum() const {
  return Scaled(Scale());
}

Extent Box::Scaled(const Scale& scale) const {
  switch (kind_) {
    case Kind::Control:
    case Kind::Gap:
      return {scale(minimum_.width), scale(minimum_.height)};
    case Kind::Group: {
      const Extent inner = items_.front().Scaled(scale);
      return {inner.width + 2 * scale(kGroupSide),
              inner.height + scale(kGroupTop) + scale(kGroupBottom)};
    }
    case Kind::Row:
    case Kind::Column:
      break;
  }
  const bool row = kind_ == Kind::Row;
  Extent total;
  for (const Box& item : items_) {
    const Extent size = item.Scaled(scale);
    int& along = row ? total.width : total.height;
    int& across = row ? total.height : total.width;
    along += (row ? size.width : size.height);
    across = std::max(across, row ? size.height : size.width);
  }
  if (!items_.empty()) {
    (row ? total.width : total.height) += scale(spacing_) * static_cast<int>(items_.size() - 1);
  }
  return total;
}

void Box::Place(const RECT& area, const Scale& scale) const {
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  switch (kind_) {
    case Kind::Gap:
      return;
    case Kind::Control: {
      SetWindowPos(control_, nullptr, area.left, area.top, width, height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return;
    }
    case Kind::Group: {
      SetWindowPos(control_, nullptr, area.left, area.top, width, height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      items_.front().Place({area.left + scale(kGroupSide), area.top + scale(kGroupTop),
                            area.right - scale(kGroupSide), area.bottom - scale(kGroupBottom)},
                           scale);
      return;
    }
    case Kind::Row:
    case Kind::Column:
      break;
  }
  const bool row = kind_ == Kind::Row;
  const int length = row ? width : height;
  const int breadth = row ? height : width;
  int needed = 0;
  int stretches = 0;
  for (const Box& item : items_) {
    const Extent size = item.Scaled(scale);
    needed += row ? size.width : size.height;
    stretches += item.stretch_;
  }
  if (!items_.empty()) needed += scale(spacing_) * static_cast<int>(items_.size() - 1);
  int spare = std::max(0, length - needed);
  int at = row ? area.left : area.top;
  for (const Box& item : items_) {
    const Extent size = item.Scaled(scale);
    int along = row ? size.width : size.height;
    if (item.stretch_ > 0) {
      // Shared in proportion; the last to stretch takes what rounding left.
      const int share = stretches == item.stretch_ ? spare : spare * item.stretch_ / stretches;
      along += share;
      spare -= share;
      stretches -= item.stretch_;
    }
    const int across = item.fills_ ? breadth : (row ? size.height : size.width);
    // In a row a label stands level with the edit beside it; a column keeps
    // its items to the left.
    const int offset = row ? (breadth - across) / 2 : 0;
    const RECT place = row ? RECT{at, area.top + offset, at + along, area.top + offset + across}
                           : RECT{area.left, at, area.left + across, at + along};
    item.Place(place, scale);
    at += along + scale(spacing_);
  }
}

}  // namespace floordraw::windows_app
