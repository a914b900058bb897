#include "result_list.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <algorithm>
#include <limits>
#include <utility>

#include "core/result_line.h"
#include "core/texts.h"
#include "error_box.h"
#include "qt_text.h"

namespace floordraw::linux_app {

int WinnersModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(floors_.size());
}

QVariant WinnersModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  std::u16string line;
  AppendLine(line, static_cast<std::size_t>(index.row()));
  return ToQString(line);
}

void WinnersModel::AppendLine(std::u16string& out, std::size_t row) const {
  if (row >= replacementsFrom_) {
    out += FormatReplacementLine(floors_[row]);
  } else {
    AppendResultLine(out, floors_[row]);
  }
}

void WinnersModel::Clear() {
  beginResetModel();
  owned_ = {};
  floors_ = {};
  replacementsFrom_ = SIZE_MAX;
  endResetModel();
}

void WinnersModel::Append(Winners winners) {
  if (winners.empty()) return;
  const int first = static_cast<int>(floors_.size());
  beginInsertRows({}, first, first + static_cast<int>(winners.size()) - 1);
  if (owned_.empty()) {
    owned_ = std::move(winners);  // a hundred million lines are not copied
  } else {
    owned_.insert(owned_.end(), winners.begin(), winners.end());
  }
  floors_ = owned_;
  endInsertRows();
}

void WinnersModel::Show(std::span<const std::int32_t> floors, std::size_t replacementsFrom) {
  beginResetModel();
  owned_ = {};
  floors_ = floors;
  replacementsFrom_ = replacementsFrom;
  endResetModel();
}

ResultList::ResultList(QWidget* parent) : QListView(parent), model_(this) {
  setModel(&model_);
  // Every line has the same height, which spares the view measuring ten
  // million of them.
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setTextElideMode(Qt::ElideNone);
  setWordWrap(true);
  setContextMenuPolicy(Qt::DefaultContextMenu);
}

std::uint64_t ResultList::MaxLines() const {
  // A row as the delegate sizes it, for the widest line there is.
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.features |= QStyleOptionViewItem::HasDisplay;
  option.text = ToQString(FormatResultLine(std::numeric_limits<std::int32_t>::min()));
  const int row = std::max(
      {1, style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height(),
       fontMetrics().height()});
  // Room to spare for the view's margins and spacing.
  constexpr int kSpare = 1 << 16;
  return static_cast<std::uint64_t>((std::numeric_limits<int>::max() - kSpare) / (row + spacing()));
}

QString ResultList::Lines(std::size_t first, std::size_t last) const {
  QString text;
  text.reserve(static_cast<qsizetype>((last - first + 1) * 18));
  std::u16string line;
  for (std::size_t row = first; row <= last; ++row) {
    line.clear();
    model_.AppendLine(line, row);
    line += u'\n';
    text.append(reinterpret_cast<const QChar*>(line.data()), static_cast<qsizetype>(line.size()));
  }
  return text;
}

QString ResultList::Text() const {
  return model_.Size() == 0 ? QString() : Lines(0, model_.Size() - 1);
}

std::vector<std::pair<std::size_t, std::size_t>> ResultList::SelectedRanges() const {
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  for (const QItemSelectionRange& range : selectionModel()->selection()) {
    ranges.emplace_back(range.top(), range.bottom());
  }
  std::sort(ranges.begin(), ranges.end());
  std::vector<std::pair<std::size_t, std::size_t>> merged;
  std::size_t next = 0;
  for (auto [top, bottom] : ranges) {
    top = std::max(top, next);
    if (top > bottom) continue;
    merged.emplace_back(top, bottom);
    next = bottom + 1;
  }
  return merged;
}

QString ResultList::SelectedText() const {
  QString text;
  for (const auto& [top, bottom] : SelectedRanges()) text += Lines(top, bottom);
  return text;
}

bool ResultList::PartlySelected() const {
  std::size_t selected = 0;
  for (const auto& [top, bottom] : SelectedRanges()) selected += bottom - top + 1;
  return selected != 0 && selected < model_.Size();
}

void ResultList::SaveAs() {
  RunHandler([this] {
    if (model_.Size() == 0 || !saveFileName_) return;
    const QString path = saveFileName_(this, ToQString(texts::kResultsFileName));
    if (path.isEmpty()) return;
    std::vector<std::int32_t> floors;
    if (PartlySelected()) {
      for (const auto& [top, bottom] : SelectedRanges()) {
        for (std::size_t row = top; row <= bottom; ++row) floors.push_back(model_.At(row));
      }
    } else {
      for (std::size_t row = 0; row < model_.Size(); ++row) floors.push_back(model_.At(row));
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

void ResultList::keyPressEvent(QKeyEvent* event) {
  if (event == QKeySequence::Copy) {
    CopySelection();
    event->accept();
    return;
  }
  QListView::keyPressEvent(event);
}

void ResultList::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  FillContextMenu(menu);
  menu.exec(event->globalPos());
}

void ResultList::FillContextMenu(QMenu& menu) {
  QAction* copy = menu.addAction(ToQString(texts::kCopyMenu), this, &ResultList::CopySelection);
  copy->setShortcut(QKeySequence::Copy);
  copy->setEnabled(selectionModel()->hasSelection());
  QAction* all =
      menu.addAction(ToQString(texts::kSelectAllMenu), this, &QAbstractItemView::selectAll);
  all->setShortcut(QKeySequence::SelectAll);
  all->setEnabled(model_.Size() != 0);
  if (!saveFileName_) return;
  menu.addSeparator();
  QAction* save =
      menu.addAction(ToQString(PartlySelected() ? texts::kSaveSelectionAsMenu : texts::kSaveAsMenu),
                     this, &ResultList::SaveAs);
  save->setEnabled(model_.Size() != 0);
  if (openPublicDraw_) menu.addAction(ToQString(texts::kPublicDrawMenu), this, openPublicDraw_);
}

}  // namespace floordraw::linux_app
