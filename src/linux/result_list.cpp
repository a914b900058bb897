/*
 * Holds the drawn floors as lines of a scroll area, with their selection, for copying, saving and
 * screen readers. The floors are either owned, gathered by Append, or borrowed through Show;
 * floors_ spans whichever is in use, and text is made from it on demand. The selection is a sorted
 * list of separate inclusive ranges, so selecting a huge result takes a single entry. AddRange and
 * Toggle keep that order, which IsSelected relies on, and SelectionChanged repaints and tells
 * assistive tools.
 */
#include "result_list.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <algorithm>
#include <utility>

#include "core/session/result_line.h"
#include "core/text/texts.h"
#include "error_box.h"
#include "qt_text.h"
#include "result_list_parts.h"

namespace floordraw::linux_app {

// Counts above 2147483647 become that value instead of wrapping to a negative one.
int ClampToInt(std::size_t n) {
  return static_cast<int>(std::min<std::size_t>(n, std::numeric_limits<int>::max()));
}

ResultList::ResultList(QWidget* parent) : QAbstractScrollArea(parent) {
  InstallLineAccessibility();
  setFocusPolicy(Qt::StrongFocus);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setContextMenuPolicy(Qt::DefaultContextMenu);
  viewport()->setBackgroundRole(QPalette::Base);
  UpdateScrollBar();
}

void ResultList::Reset() {
  selection_.clear();
  kept_.clear();
  current_ = anchor_ = 0;
  UpdateScrollBar();
  verticalScrollBar()->setValue(0);
  viewport()->update();
}

void ResultList::Clear() {
  owned_ = {};
  floors_ = {};
  // No line index reaches this, so no line counts as a replacement.
  replacementsFrom_ = SIZE_MAX;
  Reset();
}

void ResultList::Append(Winners winners) {
  if (winners.empty()) return;
  if (owned_.empty()) {
    owned_ = std::move(winners);  // a hundred million lines are not copied
  } else {
    owned_.insert(owned_.end(), winners.begin(), winners.end());
  }
  // The insert may have moved the vector's storage, so the span must be taken anew each time.
  floors_ = owned_;
  UpdateScrollBar();
  viewport()->update();
}

// Only the span is kept: the caller's floors must stay alive and unmoved until the next Show or
// Clear.
void ResultList::Show(std::span<const std::int32_t> floors, std::size_t replacementsFrom) {
  owned_ = {};
  floors_ = floors;
  replacementsFrom_ = replacementsFrom;
  Reset();
}

void ResultList::AppendLine(std::u16string& out, std::size_t line) const {
  ResultLines{floors_, replacementsFrom_}.Append(out, line);
}

QString ResultList::LineText(std::size_t line) const {
  std::u16string text;
  AppendLine(text, line);
  return ToQString(text);
}

QString ResultList::Lines(std::size_t first, std::size_t last) const {
  QString text;
  text.reserve(static_cast<qsizetype>((last - first + 1) * 18));
  std::u16string line;
  for (std::size_t row = first; row <= last; ++row) {
    line.clear();
    AppendLine(line, row);
    line += u'\n';
    text.append(reinterpret_cast<const QChar*>(line.data()), static_cast<qsizetype>(line.size()));
  }
  return text;
}

QString ResultList::Text() const {
  // On an empty list size() - 1 would wrap round to the largest index.
  return floors_.empty() ? QString() : Lines(0, floors_.size() - 1);
}

QString ResultList::SelectedText() const {
  QString text;
  for (const auto& [first, last] : selection_) text += Lines(first, last);
  return text;
}

std::size_t ResultList::SelectedCount() const {
  std::size_t selected = 0;
  for (const auto& [first, last] : selection_) selected += last - first + 1;
  return selected;
}

bool ResultList::PartlySelected() const {
  return SavesSelection(SelectedCount(), floors_.size());
}

bool ResultList::IsSelected(std::size_t line) const {
  auto after = std::upper_bound(selection_.begin(), selection_.end(), line,
                                [](std::size_t l, const Range& range) { return l < range.first; });
  return after != selection_.begin() && std::prev(after)->last >= line;
}

// Ranges that overlap or merely touch are joined. With 2-4 and 8-9 held, adding 5-7 first grows to
// 2-7, then to 2-9, and is stored once at the end.
void ResultList::AddRange(Range range) {
  std::vector<Range> merged;
  merged.reserve(selection_.size() + 1);
  bool placed = false;
  for (const Range& held : selection_) {
    if (held.last + 1 < range.first) {
      merged.push_back(held);
    } else if (range.last + 1 < held.first) {
      if (!placed) merged.push_back(range);
      placed = true;
      merged.push_back(held);
    } else {
      range = {std::min(range.first, held.first), std::max(range.last, held.last)};
    }
  }
  if (!placed) merged.push_back(range);
  selection_ = std::move(merged);
}

void ResultList::Toggle(std::size_t line) {
  if (!IsSelected(line)) {
    AddRange({line, line});
    return;
  }
  std::vector<Range> rest;
  for (const Range& held : selection_) {
    if (line < held.first || line > held.last) {
      rest.push_back(held);
      continue;
    }
    if (held.first < line) rest.push_back({held.first, line - 1});
    if (line < held.last) rest.push_back({line + 1, held.last});
  }
  selection_ = std::move(rest);
}

void ResultList::SelectLines(std::size_t first, std::size_t last) {
  // A start past the end selects nothing, while an end past it is cut: of 10 lines, 8 to 20
  // selects 8-9.
  if (floors_.empty() || first > last || first >= floors_.size()) return;
  AddRange({first, std::min(last, floors_.size() - 1)});
  SelectionChanged();
}

void ResultList::SelectAll() {
  if (floors_.empty()) return;
  selection_ = {{0, floors_.size() - 1}};
  SelectionChanged();
}

void ResultList::MoveTo(std::size_t line, bool extend, bool keep) {
  current_ = line;
  if (extend) {
    // The selection is rebuilt from the anchor each time, so it can shrink again: from anchor 5,
    // extending to 8 and then to 6 leaves 5-6. With keep, the ranges in kept_ are put back first.
    selection_ = keep ? kept_ : std::vector<Range>();
    AddRange({std::min(anchor_, line), std::max(anchor_, line)});
  } else {
    anchor_ = line;
    selection_ = {{line, line}};
    kept_.clear();
  }
  ScrollTo(line);
  SelectionChanged();
}

void ResultList::SelectionChanged() {
  viewport()->update();
  if (!QAccessible::isActive()) return;
  QAccessibleEvent selection(this, QAccessible::SelectionWithin);
  QAccessible::updateAccessibility(&selection);
  // The focus is reported only while the list has it, or a screen reader would be drawn away from
  // another control.
  if (!hasFocus() || floors_.empty()) return;
  if (QAccessibleInterface* line =
          QAccessible::queryAccessibleInterface(this)->child(ClampToInt(current_))) {
    QAccessibleEvent focus(line, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
  }
}
void ResultList::SaveAs() {
  RunHandler([this] {
    if (floors_.empty() || !saveFileName_) return;
    const QString path = saveFileName_(this, ToQString(texts::kResultsFileName));
    if (path.isEmpty()) return;
    SaveTextFile(this, path,
                 SavedLinesText({floors_, replacementsFrom_}, selection_, kFileLineEnd));
  });
}

// Until this is called with a save function, SaveAs does nothing and the context menu ends after
// Select All.
void ResultList::AddFileActions(SaveFileNameFunction saveFileName,
                                std::function<void()> openPublicDraw) {
  saveFileName_ = std::move(saveFileName);
  openPublicDraw_ = std::move(openPublicDraw);
}

void ResultList::CopySelection() const {
  // Ten million lines are hundreds of megabytes of text; a failure to get
  // them ends in the error box, not in Qt's event loop.
  RunHandler([this] {
    const QString text = SelectedText();
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
  });
}

void ResultList::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  FillContextMenu(menu);
  menu.exec(event->globalPos());
}

void ResultList::FillContextMenu(QMenu& menu) {
  QAction* copy = menu.addAction(ToQString(texts::kCopyMenu), this, &ResultList::CopySelection);
  copy->setShortcut(QKeySequence::Copy);
  copy->setEnabled(!selection_.empty());
  QAction* all = menu.addAction(ToQString(texts::kSelectAllMenu), this, &ResultList::SelectAll);
  all->setShortcut(QKeySequence::SelectAll);
  all->setEnabled(!floors_.empty());
  if (!saveFileName_) return;
  menu.addSeparator();
  QAction* save = menu.addAction(ToQString(SaveAsMenuText(SelectedCount(), floors_.size())), this,
                                 &ResultList::SaveAs);
  save->setEnabled(!floors_.empty());
  if (openPublicDraw_) menu.addAction(ToQString(texts::kPublicDrawMenu), this, openPublicDraw_);
}

}  // namespace floordraw::linux_app
