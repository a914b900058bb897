/*
 * Arranges a window's controls by nested boxes and scrolls them when the window is too small. A
 * Box is a tree of rows, columns, groups, gaps and controls: Scaled adds up sizes from the leaves,
 * and Place hands rectangles back down, with Lengths dividing the room in a row or column.
 * WindowLayout sizes the window from that tree in Open, then answers its messages through Handle.
 * Resizing and scrolling end in Arrange, which sets both scroll bars, reads their positions back
 * into scroll_ and places the tree shifted by them.
 */
#include "layout.h"

#include <algorithm>
#include <utility>

#include "core/session/app_rules.h"

namespace floordraw::windows_app {

namespace {

// A group box's frame around its content: the caption on the top border.
constexpr int kGroupTop = 20;
constexpr int kGroupSide = 10;
constexpr int kGroupBottom = 10;

SCROLLINFO BarOf(HWND window, int bar) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(window, bar, &info);
  return info;
}

// The range and page of a window's scroll bar, and where it stands.
void SetBar(HWND window, int bar, UINT mask, int size, int page, int position) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = mask;
  // The range is inclusive, so 600 pixels run from 0 to 599; the system hides the bar once the
  // page is at least 600.
  info.nMax = size - 1;
  info.nPage = static_cast<UINT>(page);
  info.nPos = position;
  SetScrollInfo(window, bar, &info, TRUE);
}

}  // namespace

Box Box::Row(int spacing) {
  return Box(Kind::Row, spacing);
}

Box Box::Column(int spacing) {
  return Box(Kind::Column, spacing);
}

Box& Box::Add(HWND control, Extent minimum, int stretch, bool fills) {
  return Add(control, minimum, minimum, stretch, fills);
}

Box& Box::Add(HWND control, Extent minimum, Extent preferred, int stretch, bool fills) {
  Box item(Kind::Control, 0);
  item.control_ = control;
  item.minimum_ = minimum;
  // Raised to the minimum, so that Lengths never meets a preferred size below it.
  item.preferred_ = {std::max(minimum.width, preferred.width),
                     std::max(minimum.height, preferred.height)};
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
  // The size runs only along the box, so it depends on the kind of box the gap is added to. A gap
  // is an item with spacing on both sides: between two controls in a row with spacing 6, a gap of
  // 8 parts them by 20.
  item.minimum_ = kind_ == Kind::Row ? Extent{size, 0} : Extent{0, size};
  item.preferred_ = item.minimum_;
  item.stretch_ = stretch;
  items_.push_back(std::move(item));
  return *this;
}

Extent Box::Minimum() const {
  return Scaled(Scale());
}

Extent Box::Preferred() const {
  return Scaled(Scale(), true);
}

// Lengths add up along the box and the largest breadth counts across it: a column with spacing 6
// holding 100 by 20 and 80 by 30 comes to 100 by 56. Each size is scaled before it is added, as in
// Lengths and PlaceItems, so the rounding agrees with what is placed.
Extent Box::Scaled(const Scale& scale, bool preferred) const {
  switch (kind_) {
    case Kind::Control:
    case Kind::Gap: {
      const Extent& size = preferred ? preferred_ : minimum_;
      return {scale(size.width), scale(size.height)};
    }
    case Kind::Group: {
      const Extent inner = items_.front().Scaled(scale, preferred);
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
    const Extent size = item.Scaled(scale, preferred);
    int& along = row ? total.width : total.height;
    int& across = row ? total.height : total.width;
    along += (row ? size.width : size.height);
    across = std::max(across, row ? size.height : size.width);
  }
  // An empty box would otherwise count minus one spacing.
  if (!items_.empty()) {
    (row ? total.width : total.height) += scale(spacing_) * static_cast<int>(items_.size() - 1);
  }
  return total;
}

void Box::Place(const RECT& area, const Scale& scale) const {
  switch (kind_) {
    case Kind::Gap:
      return;
    case Kind::Control:
      SetWindowPos(control_, nullptr, area.left, area.top, area.right - area.left,
                   area.bottom - area.top, SWP_NOZORDER | SWP_NOACTIVATE);
      return;
    case Kind::Group:
      SetWindowPos(control_, nullptr, area.left, area.top, area.right - area.left,
                   area.bottom - area.top, SWP_NOZORDER | SWP_NOACTIVATE);
      // The content gets the same coordinates as the frame, not ones relative to it, so its
      // controls must be children of the frame's own parent.
      items_.front().Place({area.left + scale(kGroupSide), area.top + scale(kGroupTop),
                            area.right - scale(kGroupSide), area.bottom - scale(kGroupBottom)},
                           scale);
      return;
    case Kind::Row:
    case Kind::Column:
      PlaceItems(area, scale);
      return;
  }
}

// With spacing 10, items of 50 to 100 and 50 to 150 need 110 and prefer 260. A length of 170
// leaves 60 to share: the first gets 60 * 50 / 150 = 20, the second the remaining 40, giving 70
// and 90. A length of 290 leaves 30 to spare: stretches of 1 and 2 give 110 and 170. Below the
// minimum the items keep their minimum and overrun the length; with nothing to stretch, spare room
// stays empty at the end.
std::vector<int> Box::Lengths(int length, const Scale& scale) const {
  const bool row = kind_ == Kind::Row;
  const int gaps = items_.empty() ? 0 : scale(spacing_) * static_cast<int>(items_.size() - 1);
  int least = gaps;
  int wanted = gaps;
  int stretches = 0;
  for (const Box& item : items_) {
    least += row ? item.Scaled(scale).width : item.Scaled(scale).height;
    wanted += row ? item.Scaled(scale, true).width : item.Scaled(scale, true).height;
    stretches += item.stretch_;
  }
  // Short of the preferred room, what there is beyond the minimum is shared
  // in proportion to how much more each item asks for; past it, the spare
  // room goes to what stretches.
  const bool roomy = length >= wanted;
  int growth = roomy ? 0 : std::max(0, length - least);
  int asked = wanted - least;
  int spare = roomy ? length - wanted : 0;
  std::vector<int> lengths;
  lengths.reserve(items_.size());
  for (const Box& item : items_) {
    const Extent small = item.Scaled(scale);
    const Extent large = item.Scaled(scale, true);
    const int smallAlong = row ? small.width : small.height;
    const int largeAlong = row ? large.width : large.height;
    int along = roomy ? largeAlong : smallAlong;
    if (!roomy && largeAlong > smallAlong) {
      // The last to ask takes what rounding left.
      const int share =
          asked == largeAlong - smallAlong ? growth : growth * (largeAlong - smallAlong) / asked;
      along += share;
      growth -= share;
      asked -= largeAlong - smallAlong;
    }
    if (item.stretch_ > 0) {
      // Shared in proportion; the last to stretch takes what rounding left.
      const int share = stretches == item.stretch_ ? spare : spare * item.stretch_ / stretches;
      along += share;
      spare -= share;
      stretches -= item.stretch_;
    }
    lengths.push_back(along);
  }
  return lengths;
}

void Box::PlaceItems(const RECT& area, const Scale& scale) const {
  const bool row = kind_ == Kind::Row;
  const int breadth = row ? area.bottom - area.top : area.right - area.left;
  const std::vector<int> lengths =
      Lengths(row ? area.right - area.left : area.bottom - area.top, scale);
  int at = row ? area.left : area.top;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const Box& item = items_[i];
    const Extent small = item.Scaled(scale);
    const Extent large = item.Scaled(scale, true);
    const int smallAcross = row ? small.height : small.width;
    const int largeAcross = row ? large.height : large.width;
    // An item that does not fill is held between its minimum and preferred breadth: with 20 and
    // 24, a row 30 high gives 24 and an offset of 3, and one 22 high gives 22.
    const int across =
        item.fills_ ? breadth : std::min(largeAcross, std::max(smallAcross, breadth));
    // In a row a label stands level with the edit beside it; a column keeps
    // its items to the left.
    const int offset = row ? (breadth - across) / 2 : 0;
    const int along = lengths[i];
    const RECT place = row ? RECT{at, area.top + offset, at + along, area.top + offset + across}
                           : RECT{area.left, at, area.left + across, at + along};
    item.Place(place, scale);
    at += along + scale(spacing_);
  }
}

Extent SizeOf(HWND control, const Scale& scale) {
  RECT rect;
  GetWindowRect(control, &rect);
  // Rounded up: at a scale of 3 to 2, 35 pixels become 24 units, which scale to 36 and still hold
  // the control.
  return {scale.Unscaled(rect.right - rect.left), scale.Unscaled(rect.bottom - rect.top)};
}

int TextBoxHeight(int lines, HFONT font, const Scale& scale) {
  // The frame, the scroll bar and a little room under the last line.
  return scale.Unscaled(lines * TextHeight(font) + 2 * GetSystemMetrics(SM_CYEDGE) +
                        GetSystemMetrics(SM_CYHSCROLL) + 3);
}

WindowLayout::WindowLayout(HWND window, Box box, const Scale& scale, int margin)
    : window_(window), box_(std::move(box)), scale_(scale), margin_(margin) {}

Extent WindowLayout::Client(const Extent& inner) const {
  return {inner.width + 2 * scale_(margin_), inner.height + 2 * scale_(margin_)};
}

Extent WindowLayout::MinimumClient() const {
  return Client(box_.Scaled(scale_));
}

Extent WindowLayout::PreferredClient() const {
  return Client(box_.Scaled(scale_, true));
}

Extent WindowLayout::Frame(const Extent& client) const {
  RECT frame{0, 0, client.width, client.height};
  // FALSE stands for no menu bar. This call does not count scroll bars, so Arrange has to deal
  // with the room they take.
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE)));
  return {frame.right - frame.left, frame.bottom - frame.top};
}

void WindowLayout::Open(const RECT& workArea) {
  // Stored before the window is resized, since resizing can ask for the tracking limits, which
  // read it.
  workArea_ = workArea;
  const Extent frame = Frame(PreferredClient());
  const ScreenRect place =
      PlaceInWorkArea({static_cast<int>(workArea.left), static_cast<int>(workArea.top),
                       static_cast<int>(workArea.right - workArea.left),
                       static_cast<int>(workArea.bottom - workArea.top)},
                      frame.width, frame.height);
  SetWindowPos(window_, nullptr, place.left, place.top, place.width, place.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  // A window already of this size gets no WM_SIZE, so the controls are placed here in any case.
  Arrange();
}

std::optional<LRESULT> WindowLayout::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!window_) return std::nullopt;
  switch (message) {
    case WM_SIZE:
      Arrange();
      return 0;
    case WM_GETMINMAXINFO:
      LimitTracking(*reinterpret_cast<MINMAXINFO*>(lParam));
      return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      // A scroll bar control of its own reports itself; the window's do not.
      if (lParam) return std::nullopt;
      Scroll(message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL: {
      const SCROLLINFO info = BarOf(window_, SB_VERT);
      if (info.nMax - info.nMin + 1 <= static_cast<int>(info.nPage)) return std::nullopt;
      // Three lines a notch, as the system's lists scroll.
      const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
      // One notch is a delta of 120: unscaled, it moves 60 pixels, say from 100 up to 40, and a
      // smaller delta moves in proportion.
      ScrollTo(SB_VERT, info.nPos - MulDiv(delta, 3 * scale_(20), WHEEL_DELTA));
      return 0;
    }
    default:
      return std::nullopt;
  }
}

void WindowLayout::LimitTracking(MINMAXINFO& info) const {
  // Never more than the work area holds: past that the content scrolls.
  Extent least = Frame(MinimumClient());
  if (!IsRectEmpty(&workArea_)) {
    least.width = std::min<int>(least.width, workArea_.right - workArea_.left);
    least.height = std::min<int>(least.height, workArea_.bottom - workArea_.top);
  }
  info.ptMinTrackSize = {least.width, least.height};
  // It may take a work area larger than the screen the system measured.
  info.ptMaxTrackSize.x = std::max<LONG>(info.ptMaxTrackSize.x, workArea_.right - workArea_.left);
  info.ptMaxTrackSize.y = std::max<LONG>(info.ptMaxTrackSize.y, workArea_.bottom - workArea_.top);
}

void WindowLayout::Scroll(int bar, WORD request) {
  const SCROLLINFO info = BarOf(window_, bar);
  const int line = scale_(20);
  const int page = static_cast<int>(info.nPage);
  int position = info.nPos;
  switch (request) {
    case SB_LINEUP:
      position -= line;
      break;
    case SB_LINEDOWN:
      position += line;
      break;
    case SB_PAGEUP:
      position -= page;
      break;
    case SB_PAGEDOWN:
      position += page;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      position = info.nTrackPos;
      break;
    case SB_TOP:
      position = info.nMin;
      break;
    case SB_BOTTOM:
      position = info.nMax;
      break;
    default:
      return;
  }
  // The position may lie outside the range here, as the bar limits it: SB_BOTTOM asks for nMax and
  // gets nMax - nPage + 1.
  ScrollTo(bar, position);
}

void WindowLayout::Reveal(HWND control) {
  if (!window_ || !control || !IsChild(window_, control)) return;
  RECT place;
  GetWindowRect(control, &place);
  MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&place), 2);
  RECT client;
  GetClientRect(window_, &client);
  const int margin = scale_(margin_);
  // The near edge first, for a control larger than the view.
  const auto shift = [margin](LONG from, LONG to, LONG low, LONG high) {
    // With a view of 0 to 300 and a margin of 10, a control starting at -15 shifts by -25 and
    // lands at 10; one from 290 to 330 shifts by 40 and ends at 290; one from 50 to 500 shifts by
    // only 50, so its top stays in view.
    if (from < low) return from - low - margin;
    if (to > high) return std::min(to - high + margin, from - low);
    return 0L;
  };
  const LONG down = shift(place.top, place.bottom, client.top, client.bottom);
  const LONG across = shift(place.left, place.right, client.left, client.right);
  if (down) ScrollTo(SB_VERT, scroll_.y + down);
  if (across) ScrollTo(SB_HORZ, scroll_.x + across);
}

void WindowLayout::ScrollTo(int bar, int position) {
  // Only SIF_POS is set, so the zeros for size and page are ignored. The result must be in scroll_
  // before Arrange, which writes it to the bars again.
  SetBar(window_, bar, SIF_POS, 0, 0, position);
  // Where the bar let it go.
  (bar == SB_HORZ ? scroll_.x : scroll_.y) = GetScrollPos(window_, bar);
  Arrange();
  InvalidateRect(window_, nullptr, TRUE);
}

void WindowLayout::Arrange() {
  // Showing or hiding a bar resizes the client area and sends WM_SIZE, which can come back here
  // through Handle; arranging_ stops that inner call.
  if (!window_ || arranging_) return;
  arranging_ = true;
  const Extent need = MinimumClient();
  // A bar shown takes room from the client area, which may call for the other.
  for (int pass = 0; pass < 3; ++pass) {
    // Say 400 by 300 is needed in 410 by 290 and a bar is 17 thick. The first pass shows the
    // vertical bar, leaving a width of 393; the second therefore shows the horizontal one, leaving
    // a height of 273; the third gives the vertical bar its new page and finds the size settled.
    RECT before;
    GetClientRect(window_, &before);
    for (const int bar : {SB_HORZ, SB_VERT}) {
      const bool across = bar == SB_HORZ;
      SetBar(window_, bar, SIF_RANGE | SIF_PAGE | SIF_POS, across ? need.width : need.height,
             across ? before.right : before.bottom, across ? scroll_.x : scroll_.y);
    }
    RECT after;
    GetClientRect(window_, &after);
    if (EqualRect(&before, &after)) break;
  }
  // When the window has grown, the bars may have lowered the position; taking it over lets the
  // content slide back instead of leaving a blank.
  scroll_ = {GetScrollPos(window_, SB_HORZ), GetScrollPos(window_, SB_VERT)};
  RECT client;
  GetClientRect(window_, &client);
  const int margin = scale_(margin_);
  // At least what is needed, so the boxes keep their minimum and the view moves over them. With a
  // client width of 300, a need of 400, a margin of 10 and a scroll of 50, the content runs from
  // -40 to 340.
  const int width = std::max<int>(client.right, need.width);
  const int height = std::max<int>(client.bottom, need.height);
  box_.Place({margin - scroll_.x, margin - scroll_.y, width - margin - scroll_.x,
              height - margin - scroll_.y},
             scale_);
  arranging_ = false;
}

}  // namespace floordraw::windows_app
