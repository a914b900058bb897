// The result list as screen readers see it: a list whose lines exist only
// while one is asked for.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>
#include <unordered_map>

#include "result_list.h"
#include "result_list_parts.h"

namespace floordraw::linux_app {

namespace {

// One line for a screen reader, made only when asked for; it reads the list
// each time, so it never shows a line the list no longer has.
class LineAccessible final : public QAccessibleInterface {
 public:
  // Holds the list through a QPointer, which turns null when the list is destroyed, so a reader
  // that still keeps this interface gets an invalid line and not a dangling pointer.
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
    // LineRect answers in viewport coordinates, while screen readers expect screen coordinates.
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

// The list's own interface, which makes line interfaces on demand. lines_ remembers the id of each
// one made, so asking twice for an index gives the same object; entries stay until this interface
// is destroyed, even if the list is cleared meanwhile.
class ListAccessible final : public QAccessibleWidget {
 public:
  explicit ListAccessible(ResultList* list) : QAccessibleWidget(list, QAccessible::List) {}
  ~ListAccessible() override {
    for (const auto& [line, id] : lines_) QAccessible::deleteAccessibleInterface(id);
  }

  int childCount() const override { return ClampToInt(List()->LineCount()); }
  // Registering hands ownership of the new line to Qt's accessibility cache, so nothing here
  // deletes it directly; the destructor gives the ids back instead. The range check comes first,
  // so an index outside the list never gets an entry.
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    if (const auto found = lines_.find(index); found != lines_.end()) {
      return QAccessible::accessibleInterface(found->second);
    }
    auto* line = new LineAccessible(List(), static_cast<std::size_t>(index));
    lines_.emplace(index, QAccessible::registerAccessibleInterface(line));
    return line;
  }
  // The cast turns null or a foreign interface into -1, and the parent test does the same for a
  // line of another ResultList.
  int indexOfChild(const QAccessibleInterface* child) const override {
    const auto* line = dynamic_cast<const LineAccessible*>(child);
    return line && line->isValid() && line->parent() == this ? static_cast<int>(line->Line()) : -1;
  }
  // Starts at the first visible line and stops at the first one out of view, so the cost follows
  // the rows on screen and not the length of the list.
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

// Qt offers the factory an object's class names in turn; null for the others lets it go on to its
// own interfaces.
QAccessibleInterface* MakeAccessible(const QString& key, QObject* object) {
  if (key != QLatin1String(ResultList::staticMetaObject.className()) || !object ||
      !object->isWidgetType()) {
    return nullptr;
  }
  return new ListAccessible(static_cast<ResultList*>(object));
}

}  // namespace

void InstallLineAccessibility() {
  // A function-local static is initialised once, so later calls install no second factory.
  static const bool installed = (QAccessible::installFactory(MakeAccessible), true);
  (void)installed;
}

}  // namespace floordraw::linux_app
