#include "public_window.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

#include "core/public/public_texts.h"
#include "core/session/app_rules.h"
#include "core/text/texts.h"
#include "core/text/utf.h"
#include "error_box.h"
#include "files.h"
#include "platform/sha256.h"
#include "progress_window.h"
#include "win_text.h"

namespace floordraw::windows_app {

namespace {

constexpr DWORD kStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME;

// Lines the boxes show at the window's first size: the announcement with its
// fingerprint, and a record of three winners and two replacements.
constexpr int kAnnouncementLines = 8;
constexpr int kRecordLines = 11;
// The boxes' width at that size, and the winners' list's, in 96-dpi units.
constexpr int kBoxWidth = 600;
constexpr int kListWidth = 140;

// Not 1 or 2: the dialog manager reports Enter and Esc as IDOK and IDCANCEL.
enum ControlId : int {
  kFirstId = 201,
  kLastId,
  kCountId,
  kExcludeId,
  kSourceId,
  kAnnounceId,
  kAnnouncementId,
  kCopyPostId,
  kValueId,
  kDrawId,
  kWinnersId,
  kReplacementId,
  kRecordId,
  kCopyRecordId,
  kSaveRecordId,
  kVerifyId,
  kOpenPageId,
  kRoundId,
};

void SetCueBanner(HWND edit, std::u16string_view hint) {
  SendMessageW(edit, EM_SETCUEBANNER, FALSE, reinterpret_cast<LPARAM>(ToWide(hint).c_str()));
}

}  // namespace

PublicDrawWindow::PublicDrawWindow(HINSTANCE instance, const PublicDrawSeams& seams,
                                   const std::optional<std::u16string> (&numbers)[3],
                                   std::function<void()> closed)
    : calls_(seams.calls),
      progressDelay_(seams.progressDelay),
      session_(*this, {seams.services, platform::Sha256}),
      closed_(std::move(closed)) {
  RegisterWindowClass(instance, DispatchToObject<PublicDrawWindow>, kPublicDrawClass);
  font_ = CreateTahoma(MulDiv(-11, seams.dpi, 96), false);
  if (!font_) ThrowWindowFailure();
  scale_ = ScaleFor(seams.dpi, font_.get());
  // Sized once laid out.
  MakeWindow({.instance = instance,
              .className = kPublicDrawClass,
              .caption = texts::kPublicDrawCaption,
              .style = kStyle,
              .width = 0,
              .height = 0},
             scale_, this);
  if (!handle_) ThrowWindowFailure();
  try {
    const Builder make(handle_, scale_, font_.get());
    // Created in the order of the steps, which is the order Tab follows.
    Labels labels{};
    BuildAnnounceStep(make, labels);
    BuildDrawStep(make, labels);
    BuildVerifyStep(make, labels);
    layout_ = WindowLayout(handle_, Arrangement(labels), scale_);
    layout_.Open(calls_.workArea(seams.mainWindow));
    session_.SetResultCapacity({ResultList::kBytesPerLine, results_->MaxLines()});
    // Filled before anything is announced, so the edits drop nothing.
    const HWND numberFields[] = {First, Last, Count};
    for (std::size_t i = 0; i < std::size(numberFields); ++i) {
      if (numbers[i]) SetWindowTextW(numberFields[i], Wide(*numbers[i]));
    }
    focus_.Keep(First);
  } catch (...) {
    DestroyWindow(handle_);
    throw;
  }
  Changed();
  ShowWindow(handle_, SW_SHOW);
  SetForegroundWindow(handle_);
}

PublicDrawWindow::~PublicDrawWindow() {
  if (handle_) DestroyWindow(handle_);
}

void PublicDrawWindow::BuildAnnounceStep(const Builder& make, Labels& labels) {
  labels.announceStep = make.Group(texts::kStepAnnounce, 0, 0);
  labels.first = make.Label(texts::kStartFloorLabel, 0, 0);
  First = make.Edit(kFirstId);
  labels.last = make.Label(texts::kEndFloorLabel, 0, 0);
  Last = make.Edit(kLastId);
  labels.count = make.Label(texts::kDrawCountLabel, 0, 0);
  Count = make.Edit(kCountId);
  labels.exclude = make.Label(texts::kExcludeLabel, 0, 0);
  Exclude = make.Edit(kExcludeId);
  labels.source = make.Label(texts::kSourceLabel, 0, 0);
  Source = make.Edit(kSourceId);
  RoundButton = make.Button(texts::kRoundButton, 0, 0, 0, kRoundId);
  SetCueBanner(Exclude, texts::kExcludeHint);
  SetCueBanner(Source, texts::kSourceHint);
  AnnounceButton = make.Button(texts::kAnnounceButton, 0, 0, 0, kAnnounceId);
  labels.announcement = make.Label(texts::kAnnouncementLabel, 0, 0);
  Announcement = make.TextBox(0, 0, 0, 0, kAnnouncementId, true);
  CopyPostButton = make.Button(texts::kCopyPostButton, 0, 0, 0, kCopyPostId);
}

void PublicDrawWindow::BuildDrawStep(const Builder& make, Labels& labels) {
  labels.drawStep = make.Group(texts::kStepDraw, 0, 0);
  labels.value = make.Label(texts::kValueLabel, 0, 0);
  Value = make.Edit(kValueId);
  DrawButton = make.Button(texts::kDrawButton, 0, 0, 0, kDrawId);
  labels.results = make.Label(texts::kResultsLabel, 0, 0);
  // Made at its usual size: its one column is measured on it.
  const ControlArgs listPlace{
      .className = WC_LISTVIEWW, .width = kListWidth, .height = 120, .id = kWinnersId};
  results_.emplace(handle_, listPlace, scale_, font_.get(), calls_);
  WinnerList = results_->Handle();
  ReplacementButton = make.Button(texts::kReplacementButton, 0, 0, 0, kReplacementId);
  labels.record = make.Label(texts::kRecordLabel, 0, 0);
  Record = make.TextBox(0, 0, 0, 0, kRecordId, true);
  CopyRecordButton = make.Button(texts::kCopyRecordButton, 0, 0, 0, kCopyRecordId);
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
  for (const HWND label :
       {labels.first, labels.exclude, labels.source, labels.announcement, labels.value})
    column = std::max(column, SizeOf(label, scale_).width);
  const auto label = [&](HWND control, bool inColumn = true) {
    const Extent size = SizeOf(control, scale_);
    return Extent{inColumn ? column : size.width, size.height};
  };
  constexpr Extent kEdit{70, 21};
  const auto boxHeight = [&](int lines) { return TextBoxHeight(lines, font_.get(), scale_); };
  // The whole announcement with its fingerprint, and a whole record of
  // three winners and two replacements, at the size the window opens at.
  const Extent announcement{360, boxHeight(2)};
  const Extent announcementShown{kBoxWidth, boxHeight(kAnnouncementLines)};
  const Extent record{220, boxHeight(3)};
  const Extent recordShown{kBoxWidth - kListWidth - 8, boxHeight(kRecordLines)};

  Box numbers = Box::Row();
  numbers.Add(labels.first, label(labels.first))
      .Add(First, kEdit)
      .Gap(8)
      .Add(labels.last, label(labels.last, false))
      .Add(Last, kEdit)
      .Gap(8)
      .Add(labels.count, label(labels.count, false))
      .Add(Count, kEdit)
      .Gap(0, 1);
  Box exclude = Box::Row();
  exclude.Add(labels.exclude, label(labels.exclude)).Add(Exclude, {200, 21}, {404, 21}, 1);
  Box source = Box::Row();
  source.Add(labels.source, label(labels.source))
      .Add(Source, {160, 21}, {280, 21}, 1)
      .Add(RoundButton, {118, 25})
      .Add(AnnounceButton, {90, 25});
  Box announcementLabel = Box::Column();
  announcementLabel.Add(labels.announcement, label(labels.announcement)).Gap(0, 1);
  Box post = Box::Row();
  post.Add(announcementLabel).Add(Announcement, announcement, announcementShown, 1, true);
  Box copyPost = Box::Row();
  copyPost.Gap(column).Add(CopyPostButton, {90, 25}).Gap(0, 1);
  Box announce = Box::Column(5);
  announce.Add(std::move(numbers))
      .Add(std::move(exclude))
      .Add(std::move(source))
      .Add(std::move(post), 1)
      .Add(std::move(copyPost));

  Box value = Box::Row();
  value.Add(labels.value, label(labels.value))
      .Add(Value, {200, 21}, {310, 21}, 1)
      .Add(DrawButton, {86, 25});
  Box winners = Box::Column(5);
  winners.Add(labels.results, label(labels.results, false))
      .Add(WinnerList, {110, boxHeight(3)}, {kListWidth, 0}, 1, true)
      .Add(ReplacementButton, {90, 25});
  Box copyRecord = Box::Row();
  copyRecord.Add(CopyRecordButton, {90, 25}).Add(SaveRecordButton, {90, 25}).Gap(0, 1);
  Box recordColumn = Box::Column(5);
  recordColumn.Add(labels.record, label(labels.record, false))
      .Add(Record, record, recordShown, 1, true)
      .Add(std::move(copyRecord));
  Box results = Box::Row();
  results.Add(std::move(winners)).Add(std::move(recordColumn), 1);
  Box draw = Box::Column(5);
  draw.Add(std::move(value)).Add(std::move(results), 1);

  Box verify = Box::Row();
  verify.Add(VerifyButton, {100, 25}).Add(OpenPageButton, {110, 25}).Gap(0, 1);

  Box steps = Box::Column(6);
  steps.Group(labels.announceStep, std::move(announce), 1)
      .Group(labels.drawStep, std::move(draw), 1)
      .Group(labels.verifyStep, std::move(verify));
  return steps;
}

void PublicDrawWindow::Raise() const {
  if (!handle_) return;
  if (IsIconic(handle_)) ShowWindow(handle_, SW_RESTORE);
  BringWindowToTop(handle_);
  SetForegroundWindow(handle_);
  SetActiveWindow(handle_);
}

CloseOutcome PublicDrawWindow::Close() {
  if (!handle_) return CloseOutcome::Closed;
  if (verify_ || round_) {
    // The dialog is modal: it is closed first.
    SetForegroundWindow(verify_ ? verify_->Handle() : round_->Handle());
    return CloseOutcome::Stays;
  }
  const CloseStep step = session_.AskClose();
  if (step == CloseStep::AfterJob) return CloseOutcome::AfterDraw;
  // A message box is open over it.
  if (!IsWindowEnabled(handle_)) return CloseOutcome::Stays;
  if (step == CloseStep::AskFirst && !Confirm(calls_, handle_, UnsavedCloseQuestion()))
    return CloseOutcome::Stays;
  DestroyWindow(handle_);
  return CloseOutcome::Closed;
}

bool PublicDrawWindow::MayDiscardRecord() {
  return !session_.AskBeforeClosing() || Confirm(calls_, handle_, UnsavedCloseQuestion());
}

bool PublicDrawWindow::PreTranslateMessage(MSG& message) {
  if (!handle_ || !IsDialogMessageW(handle_, &message)) return false;
  // Scrolled, the window follows the focus the keyboard moves.
  if (message.message == WM_KEYDOWN) layout_.Reveal(GetFocus());
  return true;
}

std::u16string PublicDrawWindow::ReadField(PublicField field) {
  const HWND control = ControlOf(field);
  return control == ReplacementButton ? std::u16string() : WindowText(control);
}

void PublicDrawWindow::ShowRefusal(const Refusal& refusal) {
  ShowBox(calls_, handle_, refusal.message, texts::kRefusalCaption, MB_OK | MB_ICONWARNING);
  const HWND control = ControlOf(refusal.field);
  SetFocus(control);
  if (control != ReplacementButton) SendMessageW(control, EM_SETSEL, 0, -1);
}

void PublicDrawWindow::RunDrawJob(JobControl& job) {
  // A verification's progress is over its own dialog.
  if (verify_) {
    verify_->RunJob(job);
    return;
  }
  RunModalJob(job, handle_, font_.get(), scale_, progressDelay_, session_.Closing());
}

void PublicDrawWindow::Changed() {
  const PublicViewState state = session_.ViewState();
  SetWindowTextW(Announcement, Wide(WithCrLf(state.announcement)));
  results_->Show(state.floors, state.winnerCount);
  SetWindowTextW(Record, Wide(WithCrLf(state.record)));
  const std::pair<HWND, bool> enabled[] = {{CopyPostButton, state.copyPost},
                                           {DrawButton, state.draw},
                                           {ReplacementButton, state.replacement},
                                           {CopyRecordButton, state.copyRecord},
                                           {SaveRecordButton, state.saveRecord}};
  for (const auto& [button, on] : enabled) EnableWindow(button, on);
}

std::array<std::pair<PublicField, HWND>, 6> PublicDrawWindow::Fields() const {
  return {{{PublicField::First, First},
           {PublicField::Last, Last},
           {PublicField::Count, Count},
           {PublicField::Exclude, Exclude},
           {PublicField::Source, Source},
           {PublicField::Value, Value}}};
}

std::optional<PublicField> PublicDrawWindow::FieldOf(HWND edit) const {
  for (const auto& [field, control] : Fields()) {
    if (control == edit) return field;
  }
  return std::nullopt;
}

HWND PublicDrawWindow::ControlOf(PublicField field) const {
  for (const auto& [fieldOf, control] : Fields()) {
    if (fieldOf == field) return control;
  }
  // The replacements have no field: their button stands for them.
  return ReplacementButton;
}

void PublicDrawWindow::CopyPost() {
  CopyToClipboard(handle_, WithCrLf(FromUtf8(session_.AnnouncementPost())));
}

void PublicDrawWindow::CopyRecord() {
  CopyToClipboard(handle_, WithCrLf(FromUtf8(session_.Record())));
}

void PublicDrawWindow::SaveRecord() {
  if (SaveTextFile(calls_, handle_, texts::kRecordFileName, session_.RecordWithLineEnds("\r\n")))
    session_.RecordSaved();
}

void PublicDrawWindow::OpenVerification() {
  VerifyDialog dialog(handle_, scale_, font_.get(), calls_, session_, progressDelay_);
  verify_ = &dialog;
  const ScopeExit done([this] { verify_ = nullptr; });
  dialog.Run();
}

void PublicDrawWindow::OpenPage() {
  const std::wstring program = calls_.programPath();
  const std::size_t cut = program.find_last_of(L"\\/");
  const auto candidates = VerifyPageCandidates(
      cut == std::wstring::npos ? std::u16string()
                                : ToU16(std::wstring_view(program).substr(0, cut)),
      InstallLayout::Windows);
  for (const std::u16string& candidate : candidates) {
    const DWORD attributes = GetFileAttributesW(Wide(candidate));
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      calls_.shellExecute(handle_, L"open", Wide(candidate), nullptr, nullptr, SW_SHOWNORMAL);
      return;
    }
  }
  ShowBox(calls_, handle_, texts::VerifyPageMissingText(candidates), texts::kRefusalCaption,
          MB_OK | MB_ICONERROR);
}

void PublicDrawWindow::PickRound() {
  std::optional<std::u16string> source;
  {
    RoundDialog dialog(handle_, scale_, font_.get(), calls_);
    round_ = &dialog;
    const ScopeExit done([this] { round_ = nullptr; });
    source = dialog.Run();
  }
  if (!source) return;
  focus_.Keep(Source);
  SetFocus(Source);
  // As typed: the edit's EN_CHANGE reaches the session, and what depended on
  // the old source goes.
  SendMessageW(Source, EM_SETSEL, 0, -1);
  SendMessageW(Source, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(Wide(*source)));
}

void PublicDrawWindow::Press(HWND button) {
  if (!IsWindowEnabled(button)) return;
  RunHandler(calls_, [this, button] {
    if (button == AnnounceButton) session_.Announce();
    if (button == CopyPostButton) CopyPost();
    if (button == DrawButton) session_.Draw();
    if (button == ReplacementButton) session_.AddReplacement();
    if (button == CopyRecordButton) CopyRecord();
    if (button == SaveRecordButton) SaveRecord();
    if (button == VerifyButton) OpenVerification();
    if (button == OpenPageButton) OpenPage();
    if (button == RoundButton) PickRound();
  });
}

LRESULT PublicDrawWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // The winners' list answers its own notices.
  if (message == WM_NOTIFY && results_) {
    if (const auto answer = results_->Notify(*reinterpret_cast<NMHDR*>(lParam))) return *answer;
  }
  if (const auto answer = layout_.Handle(message, wParam, lParam)) {
    // The list's one column spans it at any width.
    if (message == WM_SIZE && WinnerList) {
      RECT list;
      GetClientRect(WinnerList, &list);
      SendMessageW(WinnerList, LVM_SETCOLUMNWIDTH, 0, list.right);
    }
    return *answer;
  }
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_NEXTDLGCTL:
      MoveDialogFocus(wParam, lParam);
      return 0;
    case WM_ACTIVATE:
      return focus_.OnActivate(handle_, wParam) ? 0
                                                : DefWindowProcW(handle_, message, wParam, lParam);
    case WM_SETFOCUS:
      return focus_.Restore() ? 0 : DefWindowProcW(handle_, message, wParam, lParam);
    case WM_CLOSE:
      Close();
      return 0;
    case WM_QUERYENDSESSION:
      // Windows is ending the session: the same question as closing.
      return !session_.Drawing() && !verify_ && !round_ && MayDiscardRecord();
    case WM_DESTROY:
      if (closed_) closed_();
      return 0;
    default:
      return DefWindowProcW(handle_, message, wParam, lParam);
  }
}

void PublicDrawWindow::OnCommand(UINT id, UINT code, HWND control) {
  if (control && code == BN_CLICKED) {
    Press(control);
  } else if (control && code == EN_CHANGE) {
    if (const auto field = FieldOf(control))
      RunHandler(calls_, [this, field] { session_.FieldEdited(*field); });
  } else if (!control && id == IDOK) {
    // Enter as the dialog manager reports it: a field presses its step's
    // button, a button itself.
    const HWND focus = GetFocus();
    const auto field = FieldOf(focus);
    if (field == PublicField::Value) {
      Press(DrawButton);
    } else if (field) {
      Press(AnnounceButton);
    } else if (focus && IsChild(handle_, focus) && focus != Announcement && focus != Record &&
               focus != WinnerList) {
      Press(focus);
    }
  } else if (id == IDCANCEL) {
    Close();
  }
}

}  // namespace floordraw::windows_app
