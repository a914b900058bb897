// The result list: a view over the winners that formats each line only when
// it is shown or copied, and keeps nothing per line but the winner itself, so
// a hundred million lines cost their four bytes each and show at once. Its
// context menu copies and saves the lines and, in the main window, opens the
// public draw.
#pragma once

#include <QAbstractScrollArea>
#include <QMenu>
#include <QRect>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/draw/draw.h"
#include "core/session/result_line.h"
#include "files.h"

namespace floordraw::linux_app {

class ResultList final : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit ResultList(QWidget* parent);

  void Clear();
  void Append(Winners winners);
  // Floors held elsewhere, which must outlive their showing; lines from
  // `replacementsFrom` on are replacement winners.
  void Show(std::span<const std::int32_t> floors, std::size_t replacementsFrom);
  std::size_t LineCount() const { return floors_.size(); }
  // The most lines the view can scroll through: its scroll bar counts lines
  // in an int.
  std::uint64_t MaxLines() const { return std::numeric_limits<int>::max(); }
  // The lines as the user copies them: one per winner, in draw order.
  QString Text() const;
  QString LineText(std::size_t line) const;
  QString SelectedText() const;
  void CopySelection() const;
  std::size_t SelectedCount() const;
  // Some of the lines selected, not none and not all.
  bool PartlySelected() const;
  bool IsSelected(std::size_t line) const;
  // Adds the lines `first` to `last` to the selection.
  void SelectLines(std::size_t first, std::size_t last);
  void SelectAll();
  // "另存为…": the lines the core's SavedLinesText picks, as they are shown.
  void SaveAs();

  std::size_t CurrentLine() const { return current_; }
  std::size_t FirstVisibleLine() const;
  // Where a line is drawn, in the viewport's coordinates; empty when out of view.
  QRect LineRect(std::size_t line) const;

  // Gives the menu "另存为…" and, with `openPublicDraw`, "公开抽奖…".
  void AddFileActions(SaveFileNameFunction saveFileName, std::function<void()> openPublicDraw);
  void FillContextMenu(QMenu& menu);

  // Bytes the list holds for each line, for the check made before a draw.
  static constexpr std::uint64_t kBytesPerLine = sizeof(std::int32_t);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  using Range = LineRange;

  void Reset();
  void AppendLine(std::u16string& out, std::size_t line) const;
  QString Lines(std::size_t first, std::size_t last) const;
  int RowHeight() const;
  std::size_t RowsShown() const;
  void UpdateScrollBar();
  void AddRange(Range range);
  void Toggle(std::size_t line);
  // Makes `line` current: alone selected, or with `extend` the lines from the
  // anchor to it, added to the rest with `keep`.
  void MoveTo(std::size_t line, bool extend, bool keep);
  void ScrollTo(std::size_t line);
  // The line a moving key leads to (Space: the current one); none for
  // other keys.
  std::optional<std::size_t> KeyTarget(int key) const;
  // Space: adds the current line to the selection, or with `toggle` flips it
  // and keeps the selection for a later shift-extension.
  void SelectCurrent(bool toggle);
  // The line at a height in the viewport, counting on past either end.
  std::int64_t LineAt(int y) const;
  void SelectionChanged();

  Winners owned_;
  std::span<const std::int32_t> floors_;
  std::size_t replacementsFrom_ = SIZE_MAX;
  // Ascending and disjoint, so all of a hundred million lines is one range.
  std::vector<Range> selection_;
  // The selection as it was before a shift-extension from the anchor.
  std::vector<Range> kept_;
  std::size_t current_ = 0;
  std::size_t anchor_ = 0;
  mutable int rowHeight_ = 0;
  SaveFileNameFunction saveFileName_;
  std::function<void()> openPublicDraw_;
};

}  // namespace floordraw::linux_app
