/*
 * Runs the dialog in which a record is typed, pasted or opened, then verified. Commands and pastes
 * become calls on verification_, which holds the state; each returns a VerifyStep, and Show copies
 * to the controls just the parts the step marks as changed. Pastes are caught in RecordProc, ahead
 * of the edit control, while typed text is fetched when verification starts. Closing goes through
 * verification_.Closing(), which RunJob also hands to a running job.
 */
#include "verify_dialog.h"

#include <commctrl.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "core/text/texts.h"
#include "error_box.h"
#include "files.h"
#include "progress_window.h"
#include "win_text.h"

namespace floordraw::windows_app {

namespace {

// What the boxes show at the dialog's first size: a record of three winners
// and two replacements, and a report of a few lines, without scrolling.
constexpr int kRecordLines = 11;
constexpr int kReportLines = 5;
constexpr int kRecordWidth = 560;

// The record box's text as typed: Enter gives CR LF there, and a paste
// holding CR is taken as data, so each CR LF stands for a line's "\n".
std::u16string TypedText(HWND box) {
  // Compacts in place: kept never runs ahead of i, so no unit is overwritten before it is read.
  // "a\r\nb" becomes "a\nb", while the lone CR in "a\rb" stays.
  std::u16string text = WindowText(box);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' || i + 1 == text.size() || text[i + 1] != u'\n') text[kept++] = text[i];
  }
  text.resize(kept);
  return text;
}

}  // namespace

VerifyDialog::VerifyDialog(HWND owner, const Scale& scale, HFONT font, const SystemCalls& calls,
                           PublicDrawSession& session, std::chrono::milliseconds progressDelay)
    : owner_(owner),
      scale_(scale),
      font_(font),
      calls_(calls),
      progressDelay_(progressDelay),
      verification_(session) {
  // The members above are set first because the callback builds the controls from scale_ and font_
  // and asks calls_ for the work area.
  MakeDialog({owner, DispatchToObject<VerifyDialog>, kVerifyClass, texts::kVerifyCaption, 0, 0,
              WS_THICKFRAME | WS_MAXIMIZEBOX},
             scale_, this, [&](HWND dialog) {
               layout_ = WindowLayout(dialog, Build(Builder(dialog, scale_, font_)), scale_, 12);
               layout_.Open(calls_.workArea(owner_));
             });
  // Last: nothing may fail once the box points back at this object.
  SetWindowSubclass(record_, RecordProc, 1, reinterpret_cast<DWORD_PTR>(this));
}

// The controls are made at zero places and sizes, and the boxes below carry their measures.
// Windows takes the tab order from the order of making, so moving a Make call changes how Tab
// walks the dialog.
Box VerifyDialog::Build(const Builder& make) {
  const HWND hint = make.Label(texts::kVerifyHint, 0, 0);
  record_ = make.TextBox(0, 0, 0, 0, kVerifyRecordId, false);
  // Two lines, for a long file name.
  status_ = make.Text({}, 0, 0, 0, 0, kVerifyStatusId);
  const HWND open = make.Button(texts::kOpenRecordButton, 0, 0, 0, kVerifyOpenId);
  const HWND clear = make.Button(texts::kClearRecordButton, 0, 0, 0, kVerifyClearId);
  const HWND run = make.Button(texts::kVerifyRunButton, 0, 0, 0, kVerifyRunId);
  const HWND reportLabel = make.Label(texts::kVerifyReportLabel, 0, 0);
  report_ = make.TextBox(0, 0, 0, 0, kVerifyReportId, true);
  floorLabel_ = make.Label(texts::kMyFloorLabel, 0, 0);
  floor_ = make.Edit(kVerifyFloorId);
  floorAnswer_ = make.Text({}, 0, 0, 0, 0, kVerifyFloorAnswerId);
  // Hidden until Show meets a report for which AsksFloor is true.
  for (const HWND floor : {floorLabel_, floor_, floorAnswer_}) ShowWindow(floor, SW_HIDE);
  const HWND close = make.Button(texts::kCloseButton, 0, 0, 0, IDCANCEL);

  constexpr Extent kButton{90, 25};
  Box buttons = Box::Row();
  buttons.Add(open, kButton).Add(clear, kButton).Add(run, kButton).Gap(0, 1);
  // Its room kept while hidden, so a verdict moves nothing.
  Box floorRow = Box::Row();
  floorRow.Add(floorLabel_, SizeOf(floorLabel_, scale_)).Add(floor_, {100, 21}).Gap(0, 1);
  Box closeRow = Box::Row();
  closeRow.Gap(0, 1).Add(close, kButton);
  Box column = Box::Column();
  column.Add(hint, SizeOf(hint, scale_))
      .Add(record_, {300, TextBoxHeight(3, font_, scale_)},
           {kRecordWidth, TextBoxHeight(kRecordLines, font_, scale_)}, 2, true)
      .Add(status_, {300, 26}, 0, true)
      .Add(std::move(buttons))
      .Add(reportLabel, SizeOf(reportLabel, scale_))
      .Add(report_, {300, TextBoxHeight(2, font_, scale_)},
           {kRecordWidth, TextBoxHeight(kReportLines, font_, scale_)}, 1, true)
      .Add(std::move(floorRow))
      .Add(floorAnswer_, {300, SizeOf(floorLabel_, scale_).height}, 0, true)
      .Add(std::move(closeRow));
  return column;
}

VerifyDialog::~VerifyDialog() {
  // Done in the destructor's body, while the members still exist: destroying the window sends
  // messages to HandleMessage and RecordProc, which use this object.
  if (handle_) DestroyWindow(handle_);
}

void VerifyDialog::Run() {
  RunModal(owner_, handle_, done_, [this] {
    focus_.Keep(record_);
    ShowWindow(handle_, SW_SHOW);
    focus_.Restore();
  });
}

void VerifyDialog::RunJob(JobControl& job) {
  // Passes on the same Closing() that Close asks, so a close requested while the job runs can
  // reach it.
  RunModalJob(job, handle_, font_, scale_, progressDelay_, verification_.Closing());
}

LRESULT VerifyDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (const auto answer = layout_.Handle(message, wParam, lParam)) return *answer;
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kVerifyOpenId:
          RunHandler(Calls(), [this] { OpenFile(); });
          return 0;
        case kVerifyClearId:
          RunHandler(Calls(), [this] { ClearRecord(); });
          return 0;
        case kVerifyRunId:
          RunHandler(Calls(), [this] { VerifyRecord(); });
          return 0;
        case kVerifyFloorId:
          // The field sends its focus notices under this id too; only a change of its text needs a
          // new answer.
          if (HIWORD(wParam) == EN_CHANGE) RunHandler(Calls(), [this] { AnswerFloor(); });
          return 0;
        case IDCANCEL:
          Close();
          return 0;
        case IDOK:
          // Enter as the dialog manager reports it: a focused button is pressed.
          if (const HWND focus = GetFocus();
              focus && GetParent(focus) == handle_ &&
              (SendMessageW(focus, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON) != 0)
            SendMessageW(focus, BM_CLICK, 0, 0);
          return 0;
        default:
          return 0;
      }
    case WM_CLOSE:
      Close();
      return 0;
    case WM_ACTIVATE:
      if (focus_.OnActivate(handle_, wParam)) return 0;
      return DefWindowProcW(handle_, message, wParam, lParam);
    case WM_NEXTDLGCTL:
      // DefWindowProcW does not act on this message, which only a real dialog procedure handles,
      // so the focus is moved here.
      MoveDialogFocus(wParam, lParam);
      return 0;
    default:
      return DefWindowProcW(handle_, message, wParam, lParam);
  }
}

LRESULT CALLBACK VerifyDialog::RecordProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR id, DWORD_PTR data) {
  auto* self = reinterpret_cast<VerifyDialog*>(data);
  if (message == WM_PASTE) {
    // Starts true, so if TakePaste gives no answer the paste is dropped rather than let into the
    // box.
    bool taken = true;
    RunHandler(self->Calls(), [&] { taken = self->TakePaste(); });
    if (taken) return 0;
  }
  // Ctrl+V and Shift+Insert paste through WM_PASTE: a read-only box would
  // ignore them over data, and wine's box pastes Shift+Insert without the
  // message.
  const bool ctrlV = message == WM_CHAR && wParam == 0x16;
  // A negative state means the key is down. With Ctrl held as well, the key goes on to the box
  // unchanged.
  const bool shiftInsert = message == WM_KEYDOWN && wParam == VK_INSERT &&
                           GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_CONTROL) >= 0;
  // Comes back into this procedure as WM_PASTE, so all pastes take one path. Returning here keeps
  // the key from the box, which could otherwise paste a second time.
  if (ctrlV || shiftInsert) return SendMessageW(window, WM_PASTE, 0, 0);
  if (message == WM_NCDESTROY) RemoveWindowSubclass(window, RecordProc, id);
  return DefSubclassProc(window, message, wParam, lParam);
}

void VerifyDialog::Close() {
  // While Ask says no, done_ stays false and the dialog remains open.
  if (verification_.Closing().Ask()) done_ = true;
}

void VerifyDialog::OpenFile() {
  const std::optional<std::wstring> path = Calls().openFileDialog(handle_);
  if (!path) return;
  auto read = ReadWholeFile(*path);
  // The result holds either the file's bytes or the reason for the failure. A failure returns
  // before verification_ is touched, so the record already there stays.
  if (const auto* reason = std::get_if<std::u16string>(&read)) {
    ShowBox(Calls(), handle_, texts::OpenFailedText(ToU16(*path), *reason), texts::kRefusalCaption,
            MB_OK | MB_ICONERROR);
    return;
  }
  // For "C:\a\b.txt" the last separator is at 4, so the name starts at 5. With no separator npos +
  // 1 wraps to 0 and the whole path is the name.
  const std::wstring_view name = std::wstring_view(*path).substr(path->find_last_of(L"\\/") + 1);
  Show(verification_.Open(std::move(std::get<std::string>(read)), ToU16(name)));
}

void VerifyDialog::ClearRecord() {
  Show(verification_.Clear());
  SetFocus(record_);
}

void VerifyDialog::VerifyRecord() {
  // Read only now: a multiline box reports no change made through its text.
  if (!verification_.Input().HoldsData()) verification_.Typed(TypedText(record_));
  Show(verification_.Verify());
}

bool VerifyDialog::TakePaste() {
  VerifyStep step;
  const bool read = ReadClipboardText(
      handle_, [&](std::u16string_view text) { step = verification_.Paste(text); });
  // Shown before the return: on false RecordProc passes the paste on to the box, which must by
  // then be writable if the step says so.
  Show(step);
  return step.taken || !read;
}

void VerifyDialog::Show(const VerifyStep& step) {
  // The warning comes first, so the boxes below keep their old contents until it is answered.
  if (!step.warning.empty()) {
    ShowBox(Calls(), handle_, step.warning, texts::kRefusalCaption, MB_OK | MB_ICONWARNING);
  }
  if (step.input) {
    const RecordInput& input = verification_.Input();
    SendMessageW(record_, EM_SETREADONLY, input.HoldsData(), 0);
    // The edit control breaks lines at CR LF only; TypedText undoes this when the text is read
    // back. Read-only stops the user's typing, not this call.
    SetWindowTextW(record_, Wide(WithCrLf(input.BoxText())));
    SetWindowTextW(status_, Wide(input.Status()));
  }
  if (step.report) {
    SetWindowTextW(report_, Wide(WithCrLf(verification_.Report())));
    const bool asks = verification_.AsksFloor();
    // A floor typed against another verdict would mislead.
    if (!asks) SetWindowTextW(floor_, L"");
    for (const HWND floor : {floorLabel_, floor_, floorAnswer_})
      ShowWindow(floor, asks ? SW_SHOW : SW_HIDE);
    // Needed even when the typed floor is unchanged, since the new verdict may answer it
    // differently.
    AnswerFloor();
  }
}

void VerifyDialog::AnswerFloor() {
  SetWindowTextW(floorAnswer_, Wide(verification_.FloorAnswer(WindowText(floor_))));
}

}  // namespace floordraw::windows_app
