// The public draw window's controls, made in the order of the steps, and
// how they share out the window's room.
#include "public_window.h"

#include <commctrl.h>

#include "core/text/texts.h"
#include "win_text.h"

namespace floordraw::windows_app {

namespace {

// Lines the boxes show at the window's first size: the announcement with its
// fingerprint, and a record of three winners and two replacements.
constexpr int kAnnouncementLines = 8;
constexpr int kRecordLines = 11;
// The boxes' width at that size, and the winners' list's, in 96-dpi units.
constexpr int kBoxWidth = 600;
constexpr int kListWidth = 140;
constexpr Extent kEdit{70, 21};

void SetCueBanner(HWND edit, std::u16string_view hint) {
  // ToWide's temporary lives until SendMessageW returns, so this has to be a send: a posted
  // message would carry a dead pointer. FALSE hides the hint once the edit has the focus.
  SendMessageW(edit, EM_SETCUEBANNER, FALSE, reinterpret_cast<LPARAM>(ToWide(hint).c_str()));
}

}  // namespace

// Tab follows the order of creation, not the ids: RoundButton comes right after SourceEdit
// although kRoundId stands near the end of the enum. The zero positions and sizes hold until the
// constructor's layout places the controls.
void PublicDrawWindow::BuildAnnounceStep(const Builder& make, Labels& labels) {
  labels.announceStep = make.Group(texts::kStepAnnounce, 0, 0);
  labels.first = make.Label(texts::kStartFloorLabel, 0, 0);
  FirstEdit = make.Edit(kFirstId);
  labels.last = make.Label(texts::kEndFloorLabel, 0, 0);
  LastEdit = make.Edit(kLastId);
  labels.count = make.Label(texts::kDrawCountLabel, 0, 0);
  CountEdit = make.Edit(kCountId);
  labels.exclude = make.Label(texts::kExcludeLabel, 0, 0);
  ExcludeEdit = make.Edit(kExcludeId);
  labels.source = make.Label(texts::kSourceLabel, 0, 0);
  SourceEdit = make.Edit(kSourceId);
  RoundButton = make.Button(texts::kRoundButton, 0, 0, 0, kRoundId);
  SetCueBanner(ExcludeEdit, texts::kExcludeHint);
  SetCueBanner(SourceEdit, texts::kSourceHint);
  AnnounceButton = make.Button(texts::kAnnounceButton, 0, 0, 0, kAnnounceId);
  labels.announcement = make.Label(texts::kAnnouncementLabel, 0, 0);
  AnnouncementView = make.TextBox(0, 0, 0, 0, kAnnouncementId, true);
  CopyPostButton = make.Button(texts::kCopyPostButton, 0, 0, 0, kCopyPostId);
}

void PublicDrawWindow::BuildDrawStep(const Builder& make, Labels& labels) {
  labels.drawStep = make.Group(texts::kStepDraw, 0, 0);
  labels.value = make.Label(texts::kValueLabel, 0, 0);
  ValueEdit = make.Edit(kValueId);
  DrawButton = make.Button(texts::kDrawButton, 0, 0, 0, kDrawId);
  labels.results = make.Label(texts::kResultsLabel, 0, 0);
  // Made at its usual size: its one column is measured on it.
  const ControlArgs listPlace{
      .className = WC_LISTVIEWW, .width = kListWidth, .height = 120, .id = kWinnersId};
  // Until this line results_ is empty, which HandleMessage checks for. A failure here throws up to
  // the constructor, which destroys the window.
  results_.emplace(handle_, listPlace, scale_, font_.get(), calls_);
  WinnersList = results_->Handle();
  ReplacementButton = make.Button(texts::kReplacementButton, 0, 0, 0, kReplacementId);
  labels.record = make.Label(texts::kRecordLabel, 0, 0);
  RecordView = make.TextBox(0, 0, 0, 0, kRecordId, true);
  CopyRecordButton = make.Button(texts::kCopyRecordButton, 0, 0, 0, kCopyRecordId);
  CopyLinkButton = make.Button(texts::kCopyLinkButton, 0, 0, 0, kCopyLinkId);
  SaveRecordButton = make.Button(texts::kSaveRecordButton, 0, 0, 0, kSaveRecordId);
}

void PublicDrawWindow::BuildVerifyStep(const Builder& make, Labels& labels) {
  labels.verifyStep = make.Group(texts::kStepVerify, 0, 0);
  VerifyButton = make.Button(texts::kVerifyButton, 0, 0, 0, kVerifyId);
  OpenPageButton = make.Button(texts::kOpenPageButton, 0, 0, 0, kOpenPageId);
}

Box PublicDrawWindow::Arrangement(const Labels& labels) const {
  // The edits of both steps start on one column, after the widest label.
  int column = 0;
  // These labels open a row. The last and count labels stand in mid-row, and the results and
  // record labels above their boxes, so their widths do not count. With widths of 48, 70 and 62
  // the column is 70.
  for (const HWND label :
       {labels.first, labels.exclude, labels.source, labels.announcement, labels.value})
    column = std::max(column, SizeOf(label, scale_).width);
  Box verify = Box::Row();
  verify.Add(VerifyButton, {100, 25}).Add(OpenPageButton, {110, 25}).Gap(0, 1);
  Box steps = Box::Column(6);
  // Steps one and two each get a share of 1 in the spare height; the verify step, a single row of
  // buttons, gets none.
  steps.Group(labels.announceStep, AnnounceArrangement(labels, column), 1)
      .Group(labels.drawStep, DrawArrangement(labels, column), 1)
      .Group(labels.verifyStep, std::move(verify));
  return steps;
}

// The label keeps its height and takes the column's width: 48 by 13 in a column of 70 becomes 70
// by 13. The column must be no narrower than the label, which the maximum taken in Arrangement
// ensures.
Extent PublicDrawWindow::InColumn(HWND label, int column) const {
  return {column, SizeOf(label, scale_).height};
}

// Measures with the font and the scale, so both have to be set before Arrangement is called, as
// they are in the constructor.
int PublicDrawWindow::BoxHeight(int lines) const {
  return TextBoxHeight(lines, font_.get(), scale_);
}

Box PublicDrawWindow::AnnounceArrangement(const Labels& labels, int column) const {
  Box numbers = Box::Row();
  numbers.Add(labels.first, InColumn(labels.first, column))
      .Add(FirstEdit, kEdit)
      .Gap(8)
      .Add(labels.last, SizeOf(labels.last, scale_))
      .Add(LastEdit, kEdit)
      .Gap(8)
      .Add(labels.count, SizeOf(labels.count, scale_))
      .Add(CountEdit, kEdit)
      .Gap(0, 1);
  Box exclude = Box::Row();
  exclude.Add(labels.exclude, InColumn(labels.exclude, column))
      .Add(ExcludeEdit, {200, 21}, {404, 21}, 1);
  Box source = Box::Row();
  source.Add(labels.source, InColumn(labels.source, column))
      .Add(SourceEdit, {160, 21}, {280, 21}, 1)
      .Add(RoundButton, {118, 25})
      .Add(AnnounceButton, {90, 25});
  // The whole announcement with its fingerprint at the size the window
  // opens at.
  Box announcementLabel = Box::Column();
  // The gap under the label takes up the spare height, which keeps the label level with the top of
  // the tall box beside it.
  announcementLabel.Add(labels.announcement, InColumn(labels.announcement, column)).Gap(0, 1);
  Box post = Box::Row();
  post.Add(std::move(announcementLabel))
      .Add(AnnouncementView, {360, BoxHeight(2)}, {kBoxWidth, BoxHeight(kAnnouncementLines)}, 1,
           true);
  Box copyPost = Box::Row();
  // A gap of the column's width stands where the other rows have their label.
  copyPost.Gap(column).Add(CopyPostButton, {90, 25}).Gap(0, 1);
  Box announce = Box::Column(5);
  // Of these rows the announcement's alone has a share, so a taller window gives its extra height
  // to the text.
  announce.Add(std::move(numbers))
      .Add(std::move(exclude))
      .Add(std::move(source))
      .Add(std::move(post), 1)
      .Add(std::move(copyPost));
  return announce;
}

Box PublicDrawWindow::DrawArrangement(const Labels& labels, int column) const {
  Box value = Box::Row();
  value.Add(labels.value, InColumn(labels.value, column))
      .Add(ValueEdit, {200, 21}, {310, 21}, 1)
      .Add(DrawButton, {86, 25});
  Box winners = Box::Column(5);
  // The list asks for a height of 0 at the opening size, which leaves the record box beside it,
  // with its 11 lines, to set the height of the row.
  winners.Add(labels.results, SizeOf(labels.results, scale_))
      .Add(WinnersList, {110, BoxHeight(3)}, {kListWidth, 0}, 1, true)
      .Add(ReplacementButton, {90, 25});
  // A whole record of three winners and two replacements at the size the
  // window opens at.
  Box copyRecord = Box::Row();
  copyRecord.Add(CopyRecordButton, {90, 25})
      .Add(CopyLinkButton, {100, 25})
      .Add(SaveRecordButton, {90, 25})
      .Gap(0, 1);
  Box recordColumn = Box::Column(5);
  // At the opening size the box is 600 - 140 - 8 = 452 wide, so the list, the 8 between them and
  // the record add up to the announcement box's 600.
  recordColumn.Add(labels.record, SizeOf(labels.record, scale_))
      .Add(RecordView, {220, BoxHeight(3)}, {kBoxWidth - kListWidth - 8, BoxHeight(kRecordLines)},
           1, true)
      .Add(std::move(copyRecord));
  Box results = Box::Row();
  // Extra width goes to the record; the winners' column has no share in it.
  results.Add(std::move(winners)).Add(std::move(recordColumn), 1);
  Box draw = Box::Column(5);
  draw.Add(std::move(value)).Add(std::move(results), 1);
  return draw;
}

}  // namespace floordraw::windows_app
