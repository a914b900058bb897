// The result list: a view over the winners that formats each line only when
// it is shown or copied, so ten million lines cost a few bytes each instead of
// a text document's hundreds. Its context menu copies and saves the lines and,
// in the main window, opens the public draw.
#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QMenu>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/draw.h"
#include "text_file.h"

namespace floordraw::linux_app {

class WinnersModel final : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  void Clear();
  void Append(Winners winners);
  // Floors held elsewhere, which must outlive their showing; rows from
  // `replacementsFrom` on are replacement winners.
  void Show(std::span<const std::int32_t> floors, std::size_t replacementsFrom);
  std::int32_t At(std::size_t row) const { return floors_[row]; }
  std::size_t Size() const { return floors_.size(); }
  void AppendLine(std::u16string& out, std::size_t row) const;

 private:
  Winners owned_;
  std::span<const std::int32_t> floors_;
  std::size_t replacementsFrom_ = SIZE_MAX;
};

class ResultList final : public QListView {
  Q_OBJECT
 public:
  explicit ResultList(QWidget* parent);

  void Clear() { model_.Clear(); }
  void Append(Winners winners) { model_.Append(std::move(winners)); }
  void Show(std::span<const std::int32_t> floors, std::size_t replacementsFrom) {
    model_.Show(floors, replacementsFrom);
  }
  std::size_t LineCount() const { return model_.Size(); }
  // The most lines the view can lay out: it places rows in pixels held in an
  // int, and past that shows nothing at all, not even the first line.
  std::uint64_t MaxLines() const;
  // The lines as the user copies them: one per winner, in draw order.
  QString Text() const;
  QString SelectedText() const;
  void CopySelection() const;
  // Some of the lines selected, not none and not all.
  bool PartlySelected() const;
  // "另存为…": the selected lines when partly selected, else all.
  void SaveAs();

  // Gives the menu "另存为…" and, with `openPublicDraw`, "公开抽奖…".
  void AddFileActions(SaveFileNameFunction saveFileName, std::function<void()> openPublicDraw);
  void FillContextMenu(QMenu& menu);

  // Bytes the list holds for each line, for the check made before a draw.
  static constexpr std::uint64_t kBytesPerLine = 2 * sizeof(std::int32_t) + 16;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QString Lines(std::size_t first, std::size_t last) const;
  // Selected rows as ascending, disjoint ranges, whatever order they were picked in.
  std::vector<std::pair<std::size_t, std::size_t>> SelectedRanges() const;

  WinnersModel model_;
  SaveFileNameFunction saveFileName_;
  std::function<void()> openPublicDraw_;
};

}  // namespace floordraw::linux_app
