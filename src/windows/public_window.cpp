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

void PublicDrawWindow::ShowNote(std::u16string_view note) {
  ShowBox(calls_, handle_, note, texts::kNoteCaption, MB_OK | MB_ICONWARNING);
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
