#include "result_list.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QWindow>
#include <algorithm>
#include <unordered_map>
#include <utility>

#include "core/session/result_line.h"
#include "core/text/texts.h"
#include "error_box.h"
#include "qt_text.h"

namespace floordraw::linux_app {

namespace {

int ClampToInt(std::size_t n) {
  return static_cast<int>(std::min<std::size_t>(n, std::numeric_limits<int>::max()));
}

// One line for a screen reader, made only when asked for; it reads the list
// each time, so it never shows a line the list no longer has.
class LineAccessible final : public QAccessibleInterface {
 public:
  LineAccessible(ResultList* list, std::size_t line) : list_(list), line_(line) {}

  std::size_t Line() const { return line_; }
  bool isValid() const override { return list_ && line_ < list_->LineCount(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(list_.data());
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text kind) const override {
    return isValid() && kind == QAccessible::Name ? list_->LineText(line_) : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect line = list_->LineRect(line_);
    if (line.isEmpty()) return {};
    return {list_->viewport()->mapToGlobal(line.topLeft()), line.size()};
  }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) {
      state.invalid = true;
      return state;
    }
    state.selectable = true;
    state.focusable = true;
    state.selected = list_->IsSelected(line_);
    state.focused = list_->hasFocus() && list_->CurrentLine() == line_;
    state.offscreen = list_->LineRect(line_).isEmpty();
    state.disabled = !list_->isEnabled();
    return state;
  }

 private:
  QPointer<ResultList> list_;
  std::size_t line_;
};

class ListAccessible final : public QAccessibleWidget {
 public:
  explicit ListAccessible(ResultList* list) : QAccessibleWidget(list, QAccessible::List) {}
  ~ListAccessible() override {
    for (const auto& [line, id] : lines_) QAccessible::deleteAccessibleInterface(id);
  }

  int childCount() const override { return ClampToInt(List()->LineCount()); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    if (const auto found = lines_.find(index); found != lines_.end()) {
      return QAccessible::accessibleInterface(found->second);
    }
    auto* line = new LineAccessible(List(), static_cast<std::size_t>(index));
    lines_.emplace(index, QAccessible::registerAccessibleInterface(line));
    return line;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const auto* line = dynamic_cast<const LineAccessible*>(child);
    return line && line->isValid() && line->parent() == this ? static_cast<int>(line->Line()) : -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const QPoint at = List()->viewport()->mapFromGlobal(QPoint(x, y));
    for (std::size_t line = List()->FirstVisibleLine(); line < List()->LineCount(); ++line) {
      const QRect rect = List()->LineRect(line);
      if (rect.isEmpty()) break;
      if (rect.contains(at)) return child(static_cast<int>(line));
    }
    return nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    if (!List()->hasFocus() || List()->LineCount() == 0) return nullptr;
    return child(ClampToInt(List()->CurrentLine()));
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.multiSelectable = true;
    state.extSelectable = true;
    return state;
  }

 private:
  ResultList* List() const { return static_cast<ResultList*>(widget()); }

  mutable std::unordered_map<int, QAccessible::Id> lines_;
};

QAccessibleInterface* MakeAccessible(const QString& key, QObject* object) {
  if (key != QLatin1String(ResultList::staticMetaObject.className()) || !object ||
      !object->isWidgetType()) {
    return nullptr;
  }
  return new ListAccessible(static_cast<ResultList*>(object));
}

}  // namespace

ResultList::ResultList(QWidget* parent) : QAbstractScrollArea(parent) {
  static const bool accessible = (QAccessible::installFactory(MakeAccessible), true);
  (void)accessible;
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
  floors_ = owned_;
  UpdateScrollBar();
  viewport()->update();
}

void ResultList::Show(std::span<const std::int32_t> floors, std::size_t replacementsFrom) {
  owned_ = {};
  floors_ = floors;
  replacementsFrom_ = replacementsFrom;
  Reset();
}

void ResultList::AppendLine(std::u16string& out, std::size_t line) const {
  if (line >= replacementsFrom_) {
    out += FormatReplacementLine(floors_[line]);
  } else {
    AppendResultLine(out, floors_[line]);
  }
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
  return floors_.empty() ? QString() : Lines(0, floors_.size() - 1);
}

QString ResultList::SelectedText() const {
  QString text;
  for (const auto& [first, last] : selection_) text += Lines(first, last);
  return text;
}

bool ResultList::PartlySelected() const {
  std::size_t selected = 0;
  for (const auto& [first, last] : selection_) selected += last - first + 1;
  return selected != 0 && selected < floors_.size();
}

bool ResultList::IsSelected(std::size_t line) const {
  auto after = std::upper_bound(selection_.begin(), selection_.end(), line,
                                [](std::size_t l, const Range& range) { return l < range.first; });
  return after != selection_.begin() && std::prev(after)->second >= line;
}

void ResultList::AddRange(Range range) {
  std::vector<Range> merged;
  merged.reserve(selection_.size() + 1);
  bool placed = false;
  for (const Range& held : selection_) {
    if (held.second + 1 < range.first) {
      merged.push_back(held);
    } else if (range.second + 1 < held.first) {
      if (!placed) merged.push_back(range);
      placed = true;
      merged.push_back(held);
    } else {
      range = {std::min(range.first, held.first), std::max(range.second, held.second)};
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
    if (line < held.first || line > held.second) {
      rest.push_back(held);
      continue;
    }
    if (held.first < line) rest.emplace_back(held.first, line - 1);
    if (line < held.second) rest.emplace_back(line + 1, held.second);
  }
  selection_ = std::move(rest);
}

void ResultList::SelectLines(std::size_t first, std::size_t last) {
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
    selection_ = keep ? kept_ : std::vector<Range>();
    AddRange(std::minmax(anchor_, line));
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
  if (!hasFocus() || floors_.empty()) return;
  if (QAccessibleInterface* line =
          QAccessible::queryAccessibleInterface(this)->child(ClampToInt(current_))) {
    QAccessibleEvent focus(line, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
  }
}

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

std::size_t ResultList::RowsShown() const {
  return static_cast<std::size_t>(std::max(1, viewport()->height() / RowHeight()));
}

std::size_t ResultList::FirstVisibleLine() const {
  return static_cast<std::size_t>(verticalScrollBar()->value());
}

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
  const int row = y >= 0 ? y / height : (y - height + 1) / height;
  return static_cast<std::int64_t>(FirstVisibleLine()) + row;
}

void ResultList::scrollContentsBy(int, int) {
  // The scroll bar counts lines, not pixels.
  viewport()->update();
}

bool ResultList::event(QEvent* event) {
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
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
  for (std::size_t line = FirstVisibleLine(), y = 0;
       line < floors_.size() && y < static_cast<std::size_t>(viewport()->height());
       ++line, y += static_cast<std::size_t>(height)) {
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
  viewport()->update();
}

void ResultList::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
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
  const std::size_t last = floors_.empty() ? 0 : floors_.size() - 1;
  const std::size_t page = RowsShown();
  std::size_t line = current_;
  switch (event->key()) {
    case Qt::Key_Up:
      line = current_ == 0 ? 0 : current_ - 1;
      break;
    case Qt::Key_Down:
      line = std::min(current_ + 1, last);
      break;
    case Qt::Key_PageUp:
      line = current_ - std::min(current_, page);
      break;
    case Qt::Key_PageDown:
      line = std::min(current_ + page, last);
      break;
    case Qt::Key_Home:
      line = 0;
      break;
    case Qt::Key_End:
      line = last;
      break;
    case Qt::Key_Space:
      break;
    default:
      QAbstractScrollArea::keyPressEvent(event);
      return;
  }
  event->accept();
  if (floors_.empty()) return;
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  const bool control = event->modifiers() & Qt::ControlModifier;
  if (event->key() == Qt::Key_Space) {
    if (control) {
      Toggle(current_);
      anchor_ = current_;
      kept_ = selection_;
    } else {
      AddRange({current_, current_});
    }
    SelectionChanged();
  } else if (control && !shift) {
    // Moves without selecting, as Ctrl+Space then picks lines apart.
    current_ = line;
    ScrollTo(line);
    SelectionChanged();
  } else {
    MoveTo(line, shift, control);
  }
}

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
  if (line != current_) MoveTo(line, true, event->modifiers() & Qt::ControlModifier);
}

void ResultList::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
}

void ResultList::SaveAs() {
  RunHandler([this] {
    if (floors_.empty() || !saveFileName_) return;
    const QString path = saveFileName_(this, ToQString(texts::kResultsFileName));
    if (path.isEmpty()) return;
    if (!PartlySelected()) {
      SaveTextFile(this, path, ResultLinesText(floors_, kFileLineEnd));
      return;
    }
    std::vector<std::int32_t> floors;
    for (const auto& [first, last] : selection_) {
      floors.insert(floors.end(), floors_.begin() + static_cast<std::ptrdiff_t>(first),
                    floors_.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    }
    SaveTextFile(this, path, ResultLinesText(floors, kFileLineEnd));
  });
}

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
  QAction* save =
      menu.addAction(ToQString(PartlySelected() ? texts::kSaveSelectionAsMenu : texts::kSaveAsMenu),
                     this, &ResultList::SaveAs);
  save->setEnabled(!floors_.empty());
  if (openPublicDraw_) menu.addAction(ToQString(texts::kPublicDrawMenu), this, openPublicDraw_);
}

}  // namespace floordraw::linux_app
