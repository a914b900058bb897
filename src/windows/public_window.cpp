/*
 * Turns Windows messages into calls on a PublicDrawSession and writes the session's state back
 * into the controls. Clicks and Enter go through HandleMessage and OnCommand to Press, a changed
 * edit goes to FieldEdited, and the session answers through the PublicDrawView overrides. While a
 * modal dialog runs, a pointer to it is set, and closing or ending the Windows session looks at
 * both pointers first. The constructor depends on its order: font and scale, window, controls,
 * layout, list capacity, then the starting numbers.
 */
#include "public_window.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

#include "core/public/post_texts.h"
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
  // The height scales from 96 dpi: -11 there becomes -22 at 192. The scale and the controls both
  // need the font, so it comes first.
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
    // Needs the finished list, since MaxLines measures its font: lines counted at 20 pixels give
    // 2147483647 / 20 = 107374182. Set here, the limit is known before the user can draw.
    session_.SetResultCapacity({ResultList::kBytesPerLine, results_->MaxLines()});
    // Filled before anything is announced, so the edits drop nothing.
    const HWND numberFields[] = {FirstEdit, LastEdit, CountEdit};
    for (std::size_t i = 0; i < std::size(numberFields); ++i) {
      if (numbers[i]) SetWindowTextW(numberFields[i], Wide(*numbers[i]));
    }
    focus_.Keep(FirstEdit);
  } catch (...) {
    // A constructor that throws does not run its own destructor, so the window has to be destroyed
    // here.
    DestroyWindow(handle_);
    throw;
  }
  Changed();
  ShowWindow(handle_, SW_SHOW);
  SetForegroundWindow(handle_);
}

// Destroying the window in the destructor's body lets the messages sent meanwhile still find the
// members in place.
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
  if (verifyDialog_ || roundDialog_) {
    // The dialog is modal: it is closed first.
    SetForegroundWindow(verifyDialog_ ? verifyDialog_->Handle() : roundDialog_->Handle());
    return CloseOutcome::Stays;
  }
  // Disabled, with no job running: a message box is open over it.
  const CloseOutcome outcome = AskClose(!IsWindowEnabled(handle_));
  if (outcome == CloseOutcome::Closed) DestroyWindow(handle_);
  return outcome;
}

CloseOutcome PublicDrawWindow::AskClose(bool boxOpen) {
  return ClosePublicDraw(session_, boxOpen, [this](const Question& question) {
    return Confirm(calls_, handle_, question);
  });
}

bool PublicDrawWindow::PreTranslateMessage(MSG& message) {
  // False leaves the message to the caller's loop, still to be translated and dispatched. True
  // means the dialog manager has dealt with it, and dispatching it again would handle it twice.
  if (!handle_ || !IsDialogMessageW(handle_, &message)) return false;
  // Scrolled, the window follows the focus the keyboard moves.
  if (message.message == WM_KEYDOWN) layout_.Reveal(GetFocus());
  return true;
}

std::u16string PublicDrawWindow::ReadField(PublicField field) {
  const HWND control = ControlOf(field);
  // The replacements have no edit, and reading the button that stands for them would return its
  // caption, so the answer is empty.
  return control == ReplacementButton ? std::u16string() : WindowText(control);
}

void PublicDrawWindow::ShowRefusal(const Refusal& refusal) {
  ShowBox(calls_, handle_, refusal.message, texts::kRefusalCaption, MB_OK | MB_ICONWARNING);
  const HWND control = ControlOf(refusal.field);
  // Comes after the box, which takes the focus while it is open. With the whole text selected, the
  // next keystroke replaces the refused value.
  SetFocus(control);
  if (control != ReplacementButton) SendMessageW(control, EM_SETSEL, 0, -1);
}

void PublicDrawWindow::ShowNote(std::u16string_view note) {
  ShowBox(calls_, handle_, note, texts::kNoteCaption, MB_OK | MB_ICONWARNING);
}

void PublicDrawWindow::RunJob(JobControl& job) {
  // A verification's progress is over its own dialog.
  if (verifyDialog_) {
    verifyDialog_->RunJob(job);
    return;
  }
  RunModalJob(job, handle_, font_.get(), scale_, progressDelay_, session_.Closing());
}

// Rewrites the views, the list and six buttons from one state, whatever has changed. The announce,
// verify, page and round buttons are not in the table and stay as they are.
void PublicDrawWindow::Changed() {
  const PublicViewState state = session_.ViewState();
  SetWindowTextW(AnnouncementView, Wide(WithCrLf(state.announcement)));
  // Floors from index winnerCount on are replacements: with five floors and a count of 3, rows 0
  // to 2 are winners and rows 3 and 4 replacements.
  results_->Show(state.floors, state.winnerCount);
  SetWindowTextW(RecordView, Wide(WithCrLf(state.record)));
  const std::pair<HWND, bool> enabled[] = {
      {CopyPostButton, state.copyPost},       {DrawButton, state.draw},
      {ReplacementButton, state.replacement}, {CopyRecordButton, state.copyRecord},
      {CopyLinkButton, state.copyLink},       {SaveRecordButton, state.saveRecord}};
  for (const auto& [button, on] : enabled) EnableWindow(button, on);
}

// The one table linking fields to edits, searched in both directions by FieldOf and ControlOf.
// OnCommand ignores changes in an edit that is missing from it.
std::array<std::pair<PublicField, HWND>, 6> PublicDrawWindow::Fields() const {
  return {{{PublicField::First, FirstEdit},
           {PublicField::Last, LastEdit},
           {PublicField::Count, CountEdit},
           {PublicField::Exclude, ExcludeEdit},
           {PublicField::Source, SourceEdit},
           {PublicField::Value, ValueEdit}}};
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

void PublicDrawWindow::CopyPostClick() {
  CopyToClipboard(handle_, WithCrLf(FromUtf8(session_.AnnouncementPost())));
}

void PublicDrawWindow::CopyRecordClick() {
  CopyToClipboard(handle_, WithCrLf(FromUtf8(session_.RecordPost())));
}

void PublicDrawWindow::CopyLinkClick() {
  const std::optional<std::string> link = session_.RecordLink();
  if (!link) {
    ShowBox(calls_, handle_, texts::kRecordTooLargeForLink, texts::kRefusalCaption,
            MB_OK | MB_ICONWARNING);
    return;
  }
  CopyToClipboard(handle_, FromUtf8(*link));
}

void PublicDrawWindow::SaveRecordClick() {
  // The session is told only when SaveTextFile returns true, so a save that did not happen does
  // not count as one when closing asks about an unsaved record.
  if (SaveTextFile(calls_, handle_, texts::kRecordFileName, session_.RecordWithLineEnds("\r\n")))
    session_.RecordSaved();
}

void PublicDrawWindow::VerifyClick() {
  VerifyDialog dialog(handle_, scale_, font_.get(), calls_, session_, progressDelay_);
  verifyDialog_ = &dialog;
  // Declared after the dialog, so it runs first: the pointer is cleared before the dialog it
  // points to is destroyed, also when Run throws.
  const ScopeExit done([this] { verifyDialog_ = nullptr; });
  dialog.Run();
}

void PublicDrawWindow::OpenPageClick() {
  const std::wstring program = calls_.programPath();
  // The folder is what precedes the last separator: in C:\Apps\draw.exe that is index 7, giving
  // C:\Apps. A path without a separator gives an empty folder.
  const std::size_t cut = program.find_last_of(L"\\/");
  const VerifyPageLookup found = FindVerifyPage(
      cut == std::wstring::npos ? std::u16string()
                                : ToU16(std::wstring_view(program).substr(0, cut)),
      InstallLayout::Windows, [](const std::u16string& path) {
        const DWORD attributes = GetFileAttributesW(Wide(path));
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
      });
  if (found.page) {
    calls_.shellExecute(handle_, L"open", Wide(*found.page), nullptr, nullptr, SW_SHOWNORMAL);
  } else {
    ShowMessageBox(calls_, handle_, found.MissingBox());
  }
}

void PublicDrawWindow::RoundClick() {
  std::optional<std::u16string> source;
  {
    // The inner block ends the dialog, and clears its pointer, before the source edit's focus and
    // text are touched.
    RoundDialog dialog(handle_, scale_, font_.get(), calls_);
    roundDialog_ = &dialog;
    const ScopeExit done([this] { roundDialog_ = nullptr; });
    source = dialog.Run();
  }
  if (!source) return;
  focus_.Keep(SourceEdit);
  SetFocus(SourceEdit);
  // As typed: the edit's EN_CHANGE reaches the session, and what depended on
  // the old source goes.
  SendMessageW(SourceEdit, EM_SETSEL, 0, -1);
  SendMessageW(SourceEdit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(Wide(*source)));
}

void PublicDrawWindow::Press(HWND button) {
  // Enter in a field arrives here without a click, so a disabled button is turned away: with
  // DrawButton disabled, Enter in the value does nothing.
  if (!IsWindowEnabled(button)) return;
  RunHandler(calls_, [this, button] {
    if (button == AnnounceButton) session_.Announce();
    if (button == CopyPostButton) CopyPostClick();
    if (button == DrawButton) session_.Draw();
    if (button == ReplacementButton) session_.AddReplacement();
    if (button == CopyRecordButton) CopyRecordClick();
    if (button == CopyLinkButton) CopyLinkClick();
    if (button == SaveRecordButton) SaveRecordClick();
    if (button == VerifyButton) VerifyClick();
    if (button == OpenPageButton) OpenPageClick();
    if (button == RoundButton) RoundClick();
  });
}

// The list, the layout and the switch see a message in that order, and the first answer ends it.
// Messages already arrive while the controls are being made, hence the checks on results_ and
// WinnersList.
LRESULT PublicDrawWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // The winners' list answers its own notices.
  if (message == WM_NOTIFY && results_) {
    if (const auto answer = results_->Notify(*reinterpret_cast<NMHDR*>(lParam))) return *answer;
  }
  if (const auto answer = layout_.Handle(message, wParam, lParam)) {
    // The list's one column spans it at any width.
    if (message == WM_SIZE && WinnersList) {
      RECT list;
      GetClientRect(WinnersList, &list);
      SendMessageW(WinnersList, LVM_SETCOLUMNWIDTH, 0, list.right);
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
      // Not passed on: DefWindowProcW would destroy the window whatever Close decided.
      Close();
      return 0;
    // Returning zero refuses the end of the session. A running draw or an open dialog refuses at
    // once, without a question. A Closed answer destroys nothing here, unlike in Close.
    case WM_QUERYENDSESSION:
      // Windows is ending the session: the same question as closing.
      return !session_.Drawing() && !verifyDialog_ && !roundDialog_ &&
             AskClose(false) == CloseOutcome::Closed;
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
    } else if (focus && IsChild(handle_, focus) && focus != AnnouncementView &&
               focus != RecordView && focus != WinnersList) {
      Press(focus);
    }
  } else if (id == IDCANCEL) {
    Close();
  }
}

}  // namespace floordraw::windows_app
