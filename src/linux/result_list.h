// The result list: a view over the winners that formats each line only when
// it is shown or copied, so ten million lines cost a few bytes each instead of
// a text document's hundreds.
#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <cstdint>

#include "core/draw.h"

namespace floordraw::linux_app {

class WinnersModel final : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  void Clear();
  void Append(Winners winners);
  std::int32_t At(std::size_t row) const { return winners_[row]; }
  std::size_t Size() const { return winners_.size(); }

 private:
  Winners winners_;
};

class ResultList final : public QListView {
  Q_OBJECT
 public:
  explicit ResultList(QWidget* parent);

  void Clear() { model_.Clear(); }
  void Append(Winners winners) { model_.Append(std::move(winners)); }
  std::size_t LineCount() const { return model_.Size(); }
  // The most lines the view can lay out: it places rows in pixels held in an
  // int, and past that shows nothing at all, not even the first line.
  std::uint64_t MaxLines() const;
  // The lines as the user copies them: one per winner, in draw order.
  QString Text() const;
  QString SelectedText() const;
  void CopySelection() const;

  // Bytes the list holds for each line, for the check made before a draw.
  static constexpr std::uint64_t kBytesPerLine = 2 * sizeof(std::int32_t) + 16;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QString Lines(std::size_t first, std::size_t last) const;

  WinnersModel model_;
};

}  // namespace floordraw::linux_app
