// The result list's keyboard and mouse: moving the current line and making
// the selection, as the old item view did.
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <optional>

#include "result_list.h"

namespace floordraw::linux_app {

std::optional<std::size_t> ResultList::KeyTarget(int key) const {
  const std::size_t last = floors_.empty() ? 0 : floors_.size() - 1;
  const std::size_t page = RowsShown();
  switch (key) {
    case Qt::Key_Up:
      return current_ == 0 ? 0 : current_ - 1;
    case Qt::Key_Down:
      return std::min(current_ + 1, last);
    case Qt::Key_PageUp:
      return current_ - std::min(current_, page);
    case Qt::Key_PageDown:
      return std::min(current_ + page, last);
    case Qt::Key_Home:
      return 0;
    case Qt::Key_End:
      return last;
    case Qt::Key_Space:
      return current_;
    default:
      return std::nullopt;
  }
}

void ResultList::SelectCurrent(bool toggle) {
  if (toggle) {
    Toggle(current_);
    // The toggled line becomes the start of the next shift-extension, and kept_ records what that
    // extension can add to.
    anchor_ = current_;
    kept_ = selection_;
  } else {
    AddRange({current_, current_});
  }
  SelectionChanged();
}

void ResultList::keyPressEvent(QKeyEvent* event) {
  if (event == QKeySequence::Copy) {
    CopySelection();
    event->accept();
    return;
  }
  if (event == QKeySequence::SelectAll) {
    SelectAll();
    event->accept();
    return;
  }
  const std::optional<std::size_t> line = KeyTarget(event->key());
  if (!line) {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  event->accept();
  if (floors_.empty()) return;
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  const bool control = event->modifiers() & Qt::ControlModifier;
  if (event->key() == Qt::Key_Space) {
    SelectCurrent(control);
  } else if (control && !shift) {
    // Moves without selecting, as Ctrl+Space then picks lines apart.
    current_ = *line;
    ScrollTo(*line);
    SelectionChanged();
  } else {
    MoveTo(*line, shift, control);
  }
}

// A press first takes focus, then picks by position and modifiers. LineAt may answer outside the
// list, so its signed result is checked before it becomes an index; on an empty list every press
// ends in that branch.
void ResultList::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  const std::int64_t at = LineAt(event->position().toPoint().y());
  if (at < 0 || static_cast<std::size_t>(at) >= floors_.size()) {
    // Below the last line, as in the old view: nothing stays selected.
    if (event->modifiers() == Qt::NoModifier && !selection_.empty()) {
      selection_.clear();
      SelectionChanged();
    }
    return;
  }
  const auto line = static_cast<std::size_t>(at);
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  const bool control = event->modifiers() & Qt::ControlModifier;
  // A right press on a line that is not selected falls through to the branches below, so without
  // modifiers it selects that line alone before the menu acts.
  if (event->button() == Qt::RightButton && IsSelected(line)) {
    // The menu acts on the selection the line is part of.
    current_ = line;
    SelectionChanged();
  } else if (control && !shift) {
    Toggle(line);
    current_ = anchor_ = line;
    kept_ = selection_;
    SelectionChanged();
  } else {
    MoveTo(line, shift, control);
  }
}

void ResultList::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton) || floors_.empty()) return;
  const std::int64_t at = std::clamp<std::int64_t>(LineAt(event->position().toPoint().y()), 0,
                                                   static_cast<std::int64_t>(floors_.size() - 1));
  const auto line = static_cast<std::size_t>(at);
  // Movement within the current row changes nothing, so the selection is not rebuilt for every
  // pixel.
  if (line != current_) MoveTo(line, true, event->modifiers() & Qt::ControlModifier);
}

void ResultList::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
}
}  // namespace floordraw::linux_app
