// The result list's geometry and painting: rows as the old item view sized
// and drew them, and a scroll bar that counts lines.
#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <algorithm>

#include "core/session/result_line.h"
#include "qt_text.h"
#include "result_list.h"
#include "result_list_parts.h"

namespace floordraw::linux_app {

// Measured once and kept in rowHeight_, where 0 means not yet measured; event() sets it back to 0.
// The result is at least 1, as RowsShown, LineRect and LineAt divide by it.
int ResultList::RowHeight() const {
  if (rowHeight_ == 0) {
    // A row as the old item view's delegate sized it, for the widest line.
    QStyleOptionViewItem option;
    option.initFrom(this);
    option.font = font();
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = ToQString(FormatResultLine(std::numeric_limits<std::int32_t>::min()));
    rowHeight_ = std::max(
        {1, style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height(),
         fontMetrics().height()});
  }
  return rowHeight_;
}

// Counts whole rows only: a viewport 205 pixels high with rows of 20 gives 10, leaving out the cut
// row below. At least 1, so paging moves even in a tiny viewport.
std::size_t ResultList::RowsShown() const {
  return static_cast<std::size_t>(std::max(1, viewport()->height() / RowHeight()));
}

std::size_t ResultList::FirstVisibleLine() const {
  return static_cast<std::size_t>(verticalScrollBar()->value());
}

// The distance from the top line is checked before it is narrowed to int and multiplied, so a far
// line cannot overflow. With rows of 20, a height of 205 lets row 10 through, partly visible at
// 200; a height of 200 lets it through as well, but the intersection test then finds it outside.
QRect ResultList::LineRect(std::size_t line) const {
  const std::size_t first = FirstVisibleLine();
  const int height = RowHeight();
  if (line < first || line >= floors_.size() ||
      line - first > static_cast<std::size_t>(viewport()->height() / height)) {
    return {};
  }
  const QRect rect(0, static_cast<int>(line - first) * height, viewport()->width(), height);
  return rect.intersects(viewport()->rect()) ? rect : QRect();
}

void ResultList::UpdateScrollBar() {
  const std::size_t rows = RowsShown();
  const std::size_t lines = floors_.size();
  QScrollBar* bar = verticalScrollBar();
  // The largest value is the top line that puts the last line in the bottom whole row: 100 lines
  // with 10 rows give 90, showing 90 to 99.
  bar->setRange(0, lines > rows ? ClampToInt(lines - rows) : 0);
  bar->setPageStep(ClampToInt(rows));
  bar->setSingleStep(1);
}

void ResultList::ScrollTo(std::size_t line) {
  const std::size_t first = FirstVisibleLine();
  const std::size_t rows = RowsShown();
  if (line < first) {
    verticalScrollBar()->setValue(ClampToInt(line));
  } else if (line >= first + rows) {
    verticalScrollBar()->setValue(ClampToInt(line - rows + 1));
  }
}

std::int64_t ResultList::LineAt(int y) const {
  const int height = RowHeight();
  // Rounds down for negative heights too, where plain division would round towards zero. With rows
  // of 20, y = -1 gives -20 / 20 = -1, the row above; -1 / 20 would give 0, the top row itself.
  const int row = y >= 0 ? y / height : (y - height + 1) / height;
  return static_cast<std::int64_t>(FirstVisibleLine()) + row;
}

void ResultList::scrollContentsBy(int, int) {
  // The scroll bar counts lines, not pixels.
  viewport()->update();
}

bool ResultList::event(QEvent* event) {
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    // Cleared before the scroll bar is updated, since that measures the row again through
    // RowsShown.
    rowHeight_ = 0;
    UpdateScrollBar();
  }
  return QAbstractScrollArea::event(event);
}

void ResultList::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBar();
}

void ResultList::paintEvent(QPaintEvent*) {
  if (floors_.empty()) return;
  QPainter painter(viewport());
  // Drawn by the style as the old item view drew its rows, so both windows
  // keep their look.
  QStyleOptionViewItem base;
  base.initFrom(this);
  // initFrom takes these states from the whole widget; focus is put back below for the current
  // line alone, or every row would show it.
  base.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
  if (isEnabled()) base.palette.setCurrentColorGroup(QPalette::Normal);
  base.font = font();
  const int icon = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
  base.decorationSize = QSize(icon, icon);
  base.decorationPosition = QStyleOptionViewItem::Left;
  base.decorationAlignment = Qt::AlignCenter;
  base.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
  base.textElideMode = Qt::ElideNone;
  base.showDecorationSelected =
      style()->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, nullptr, this);
  base.features = QStyleOptionViewItem::HasDisplay;
  base.locale = locale();
  base.widget = this;
  const bool focused = hasFocus();
  const int height = RowHeight();
  // Walks just the rows that begin inside the viewport, so painting costs the same for a short and
  // a huge list; the last row may be cut by the bottom edge.
  for (std::size_t line = FirstVisibleLine(), y = 0;
       line < floors_.size() && y < static_cast<std::size_t>(viewport()->height());
       ++line, y += static_cast<std::size_t>(height)) {
    // A fresh copy for each row, so one line's selected or focused state does not carry over to
    // the next.
    QStyleOptionViewItem option = base;
    option.rect = QRect(0, static_cast<int>(y), viewport()->width(), height);
    option.text = LineText(line);
    if (IsSelected(line)) option.state |= QStyle::State_Selected;
    if (focused && line == current_) option.state |= QStyle::State_HasFocus;
    style()->drawControl(QStyle::CE_ItemViewItem, &option, &painter, this);
  }
}

void ResultList::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  // Repaints because the current line shows its focus state only while the list has focus.
  viewport()->update();
}

void ResultList::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

}  // namespace floordraw::linux_app
