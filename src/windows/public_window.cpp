#include "public_window.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <utility>
#include <variant>

#include "core/public/drand_round.h"
#include "core/public/record_input.h"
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

constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kDialogExStyle = WS_EX_DLGMODALFRAME;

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

// An EDIT control shows a line break only as CR LF.
std::u16string WithCrLf(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) out += u'\r';
    out += text[i];
  }
  return out;
}

// The record box's text as typed: Enter gives CR LF there, and a paste
// holding CR is taken as data, so each CR LF stands for a line's "\n".
std::u16string TypedText(HWND box) {
  std::u16string text = WindowText(box);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' || i + 1 == text.size() || text[i + 1] != u'\n') text[kept++] = text[i];
  }
  text.resize(kept);
  return text;
}

int Box(const SystemCalls& calls, HWND owner, const std::u16string& text,
        std::u16string_view caption, UINT style) {
  return calls.messageBox(owner, Wide(text), ToWide(caption).c_str(), style);
}

// The parts every window here is built from, placed in 96-dpi units.
class Builder {
 public:
  Builder(HWND parent, const Scale& scale, HFONT font)
      : parent_(parent), scale_(scale), font_(font) {}

  HWND Group(std::u16string_view title, int top, int height) const {
    return Make({.className = L"BUTTON",
                 .style = BS_GROUPBOX,
                 .left = 8,
                 .top = top,
                 .width = 504,
                 .height = height},
                title);
  }
  HWND Label(std::u16string_view text, int left, int top) const {
    return CreateLabel(parent_, ToWide(text).c_str(), left, top, scale_, font_);
  }
  // An edit with its label just before it, so the label names it.
  HWND Field(std::u16string_view label, int labelLeft, int left, int top, int width, int id) const {
    Label(label, labelLeft, top + 4);
    return Unlimited(Make({.className = L"EDIT",
                           .style = WS_TABSTOP | ES_AUTOHSCROLL,
                           .exStyle = WS_EX_CLIENTEDGE,
                           .left = left,
                           .top = top,
                           .width = width,
                           .height = 21,
                           .id = id}));
  }
  // A multiline text box; read-only ones show what the session holds.
  HWND TextBox(int left, int top, int width, int height, int id, bool readOnly) const {
    return Unlimited(Make(
        {.className = L"EDIT",
         .style = WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
                  (readOnly ? static_cast<DWORD>(ES_READONLY) : static_cast<DWORD>(ES_WANTRETURN)),
         .exStyle = WS_EX_CLIENTEDGE,
         .left = left,
         .top = top,
         .width = width,
         .height = height,
         .id = id}));
  }
  HWND Button(std::u16string_view text, int left, int top, int width, int id) const {
    return Make({.className = L"BUTTON",
                 .style = WS_TABSTOP | BS_PUSHBUTTON,
                 .left = left,
                 .top = top,
                 .width = width,
                 .height = 25,
                 .id = id},
                text);
  }

 private:
  HWND Make(ControlArgs args, std::u16string_view text = {}) const {
    const std::wstring wide = ToWide(text);
    args.text = wide.c_str();
    return CreateControl(parent_, args, scale_, font_);
  }

  HWND parent_;
  const Scale& scale_;
  HFONT font_;
};

// A window of the given class and client size, centred over `over` (none:
// the screen).
HWND MakeWindow(HINSTANCE instance, const wchar_t* className, std::u16string_view caption,
                DWORD style, DWORD exStyle, const Scale& scale, int width, int height, HWND owner,
                void* self) {
  RECT frame{0, 0, scale(width), scale(height)};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  const int outerWidth = frame.right - frame.left;
  const int outerHeight = frame.bottom - frame.top;
  RECT around{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (owner) GetWindowRect(owner, &around);
  return CreateWindowExW(exStyle, className, ToWide(caption).c_str(), style,
                         around.left + (around.right - around.left - outerWidth) / 2,
                         std::max(0L, around.top + (around.bottom - around.top - outerHeight) / 2),
                         outerWidth, outerHeight, owner, nullptr, instance, self);
}

// Unix seconds of a time in this computer's zone, to the minute as shown.
std::int64_t UnixSeconds(SYSTEMTIME local) {
  local.wSecond = 0;
  local.wMilliseconds = 0;
  SYSTEMTIME utc;
  FILETIME file;
  if (!TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc) || !SystemTimeToFileTime(&utc, &file))
    ThrowWindowFailure();
  const std::int64_t ticks = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(file.dwHighDateTime) << 32) | file.dwLowDateTime);
  // 100-nanosecond ticks from 1601 to 1970.
  constexpr std::int64_t kEpoch = 116444736000000000;
  return (ticks - kEpoch) / 10000000;
}

// A dialog's own message loop, until it is done or destroyed, with its owner
// disabled meanwhile; `show` puts it on screen once the owner is disabled.
template <class Show>
void RunModal(HWND owner, const HWND& dialog, const bool& done, Show show) {
  EnableWindow(owner, FALSE);
  const ScopeExit restore([owner] { EnableWindow(owner, TRUE); });
  show();
  MSG message;
  while (!done && dialog) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == -1) break;
    if (got == 0) {
      // The program's loop must end too.
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    if (IsDialogMessageW(dialog, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace

// The drand quicknet round for the thread's closing time, picked in this
// computer's local time; no network is asked. Modal over the public draw's
// window.
class PublicWindow::RoundDialog {
 public:
  explicit RoundDialog(PublicWindow& owner) : owner_(owner) {
    const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_DATE_CLASSES};
    InitCommonControlsEx(&controls);
    const auto instance =
        reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(owner.handle_, GWLP_HINSTANCE));
    RegisterWindowClass(instance, DispatchToObject<RoundDialog>, kRoundClass);
    MakeWindow(instance, kRoundClass, texts::kRoundCaption, kDialogStyle, kDialogExStyle,
               owner.scale_, 420, 140, owner.handle_, this);
    if (!handle_) ThrowWindowFailure();
    try {
      const Scale& scale = owner.scale_;
      const HFONT font = owner.font_.get();
      const Builder make(handle_, scale, font);
      // The hint wraps to a second line.
      const std::wstring hint = ToWide(texts::kRoundHint);
      CreateControl(handle_,
                    {.className = L"STATIC",
                     .text = hint.c_str(),
                     .style = SS_LEFT | SS_NOPREFIX,
                     .left = 12,
                     .top = 12,
                     .width = 396,
                     .height = 28},
                    scale, font);
      make.Label(texts::kClosingTimeLabel, 12, 52);
      time_ = CreateControl(handle_,
                            {.className = DATETIMEPICK_CLASSW,
                             .style = WS_TABSTOP,
                             .left = 150,
                             .top = 48,
                             .width = 150,
                             .height = 21,
                             .id = kRoundTimeId},
                            scale, font);
      SendMessageW(time_, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(L"yyyy'-'MM'-'dd' 'HH':'mm"));
      // To the minute: the seconds are not shown, so they are not kept either.
      SYSTEMTIME now;
      GetLocalTime(&now);
      now.wSecond = 0;
      now.wMilliseconds = 0;
      SendMessageW(time_, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&now));
      line_ = CreateControl(handle_,
                            {.className = L"STATIC",
                             .style = SS_LEFT | SS_NOPREFIX,
                             .left = 12,
                             .top = 80,
                             .width = 396,
                             .height = 16,
                             .id = kRoundLineId},
                            scale, font);
      // The default button: Enter in the picker accepts.
      const std::wstring ok = ToWide(texts::kOkButton);
      CreateControl(handle_,
                    {.className = L"BUTTON",
                     .text = ok.c_str(),
                     .style = WS_TABSTOP | BS_DEFPUSHBUTTON,
                     .left = 236,
                     .top = 106,
                     .width = 80,
                     .height = 25,
                     .id = IDOK},
                    scale, font);
      make.Button(texts::kCancelButton, 328, 106, 80, IDCANCEL);
      ShowRound();
    } catch (...) {
      DestroyWindow(handle_);
      throw;
    }
  }
  ~RoundDialog() {
    if (handle_) DestroyWindow(handle_);
  }
  RoundDialog(const RoundDialog&) = delete;
  RoundDialog& operator=(const RoundDialog&) = delete;

  HWND Handle() const { return handle_; }
  const SystemCalls& Calls() const { return owner_.calls_; }

  // Until answered, with the owner disabled meanwhile: the source for the
  // round picked, or none when cancelled.
  std::optional<std::u16string> Run() {
    RunModal(owner_.handle_, handle_, done_, [this] {
      focus_.Keep(time_);
      ShowWindow(handle_, SW_SHOW);
      focus_.Restore();
    });
    if (!accepted_) return std::nullopt;
    return QuicknetSource(QuicknetRoundAfter(ClosingTime()));
  }

 private:
  template <class T>
  friend LRESULT CALLBACK DispatchToObject(HWND, UINT, WPARAM, LPARAM);

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
          accepted_ = LOWORD(wParam) == IDOK;
          done_ = true;
        }
        return 0;
      case WM_NOTIFY:
        if (const auto* notice = reinterpret_cast<const NMHDR*>(lParam);
            notice->hwndFrom == time_ && notice->code == DTN_DATETIMECHANGE)
          ShowRound();
        return 0;
      case WM_CLOSE:
        done_ = true;
        return 0;
      case WM_ACTIVATE:
        if (focus_.OnActivate(handle_, wParam)) return 0;
        return DefWindowProcW(handle_, message, wParam, lParam);
      default:
        return DefWindowProcW(handle_, message, wParam, lParam);
    }
  }

  std::int64_t ClosingTime() const {
    SYSTEMTIME local{};
    SendMessageW(time_, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&local));
    return UnixSeconds(local);
  }

  void ShowRound() { SetWindowTextW(line_, Wide(QuicknetRoundLine(ClosingTime()))); }

  PublicWindow& owner_;
  HWND handle_ = nullptr;
  HWND time_ = nullptr;
  HWND line_ = nullptr;
  FocusKeeper focus_;
  bool done_ = false;
  bool accepted_ = false;
};

// The verification: a record pasted or opened, checked by the session, the
// report shown below it. Modal over the public draw's window. A record taken
// as data (a file, a large paste) stays what is verified, shown cut short in
// the read-only box with a line naming it, until 清除 or another paste.
class PublicWindow::VerifyDialog {
 public:
  explicit VerifyDialog(PublicWindow& owner) : owner_(owner) {
    const auto instance =
        reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(owner.handle_, GWLP_HINSTANCE));
    RegisterWindowClass(instance, DispatchToObject<VerifyDialog>, kVerifyClass);
    MakeWindow(instance, kVerifyClass, texts::kVerifyButton, kDialogStyle, kDialogExStyle,
               owner.scale_, 460, 404, owner.handle_, this);
    if (!handle_) ThrowWindowFailure();
    try {
      const Builder make(handle_, owner.scale_, owner.font_.get());
      make.Label(texts::kVerifyHint, 12, 12);
      record_ = make.TextBox(12, 30, 436, 150, kVerifyRecordId, false);
      // Two lines, for a long file name.
      status_ = CreateControl(handle_,
                              {.className = L"STATIC",
                               .style = SS_LEFT | SS_NOPREFIX,
                               .left = 12,
                               .top = 186,
                               .width = 436,
                               .height = 26,
                               .id = kVerifyStatusId},
                              owner.scale_, owner.font_.get());
      make.Button(texts::kOpenRecordButton, 12, 218, 90, kVerifyOpenId);
      make.Button(texts::kClearRecordButton, 110, 218, 90, kVerifyClearId);
      make.Button(texts::kVerifyRunButton, 208, 218, 90, kVerifyRunId);
      make.Label(texts::kVerifyReportLabel, 12, 256);
      report_ = make.TextBox(12, 274, 436, 88, kVerifyReportId, true);
      make.Button(texts::kCloseButton, 358, 370, 90, IDCANCEL);
    } catch (...) {
      DestroyWindow(handle_);
      throw;
    }
    // Last: nothing may fail once the box points back at this object.
    SetWindowSubclass(record_, RecordProc, 1, reinterpret_cast<DWORD_PTR>(this));
  }
  ~VerifyDialog() {
    if (handle_) DestroyWindow(handle_);
  }
  VerifyDialog(const VerifyDialog&) = delete;
  VerifyDialog& operator=(const VerifyDialog&) = delete;

  HWND Handle() const { return handle_; }
  const SystemCalls& Calls() const { return owner_.calls_; }

  // Until closed, with the owner disabled meanwhile.
  void Run() {
    RunModal(owner_.handle_, handle_, done_, [this] {
      focus_.Keep(record_);
      ShowWindow(handle_, SW_SHOW);
      focus_.Restore();
    });
  }

  bool closeAsked = false;  // during the running verification

 private:
  template <class T>
  friend LRESULT CALLBACK DispatchToObject(HWND, UINT, WPARAM, LPARAM);

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_COMMAND:
        switch (LOWORD(wParam)) {
          case kVerifyOpenId:
            RunHandler(Calls(), [this] { Open(); });
            return 0;
          case kVerifyClearId:
            RunHandler(Calls(), [this] { Clear(); });
            return 0;
          case kVerifyRunId:
            RunHandler(Calls(), [this] { Verify(); });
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
        return owner_.HandleMessage(message, wParam, lParam);
      default:
        return DefWindowProcW(handle_, message, wParam, lParam);
    }
  }

  // The record box: a paste is offered to the input first, and only what it
  // leaves reaches the box, so a record of megabytes is never laid out.
  static LRESULT CALLBACK RecordProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR id, DWORD_PTR data) {
    auto* self = reinterpret_cast<VerifyDialog*>(data);
    switch (message) {
      case WM_PASTE: {
        bool taken = true;
        RunHandler(self->Calls(), [&] { taken = self->TakePaste(); });
        if (taken) return 0;
        break;
      }
      // Ctrl+V and Shift+Insert paste through WM_PASTE: a read-only box
      // would ignore them over data, and wine's box pastes Shift+Insert
      // without the message.
      case WM_CHAR:
        if (wParam == 0x16) return SendMessageW(window, WM_PASTE, 0, 0);
        break;
      case WM_KEYDOWN:
        if (wParam == VK_INSERT && GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_CONTROL) >= 0)
          return SendMessageW(window, WM_PASTE, 0, 0);
        break;
      case WM_NCDESTROY:
        RemoveWindowSubclass(window, RecordProc, id);
        break;
      default:
        break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
  }

  void Close() {
    if (owner_.session_.Drawing()) {
      closeAsked = true;
      owner_.session_.Cancel();
    } else {
      done_ = true;
    }
  }

  void Open() {
    const std::optional<std::wstring> path = Calls().openFileDialog(handle_);
    if (!path) return;
    auto read = ReadWholeFile(*path);
    if (const auto* reason = std::get_if<std::u16string>(&read)) {
      Box(Calls(), handle_, texts::OpenFailedText(ToU16(*path), *reason), texts::kRefusalCaption,
          MB_OK | MB_ICONERROR);
      return;
    }
    const std::wstring_view name = std::wstring_view(*path).substr(path->find_last_of(L"\\/") + 1);
    if (!input_.Open(std::move(std::get<std::string>(read)), ToU16(name))) {
      Box(Calls(), handle_, std::u16string(texts::kRecordNotText), texts::kRefusalCaption,
          MB_OK | MB_ICONWARNING);
      return;
    }
    SetWindowTextW(report_, L"");
    ShowInput();
  }

  void Clear() {
    input_.Clear();
    SetWindowTextW(report_, L"");
    ShowInput();
    SetFocus(record_);
  }

  // True when the clipboard's text was taken as data, or there was none.
  bool TakePaste() {
    const bool held = input_.HoldsData();
    bool taken = false;
    const bool read =
        ReadClipboardText(handle_, [&](std::u16string_view text) { taken = input_.Paste(text); });
    if (taken || held) {
      SetWindowTextW(report_, L"");
      ShowInput();
    }
    return taken || !read;
  }

  // Shows what the input holds, in the box and the status line.
  void ShowInput() {
    SendMessageW(record_, EM_SETREADONLY, input_.HoldsData(), 0);
    SetWindowTextW(record_, Wide(WithCrLf(input_.BoxText())));
    SetWindowTextW(status_, Wide(input_.Status()));
  }

  void Verify() {
    if (!input_.HoldsData()) input_.SetTyped(TypedText(record_));
    const std::optional<std::u16string> report = owner_.session_.Verify(input_.Record());
    if (report) SetWindowTextW(report_, Wide(WithCrLf(*report)));
  }

  PublicWindow& owner_;
  HWND handle_ = nullptr;
  HWND record_ = nullptr;
  HWND status_ = nullptr;
  HWND report_ = nullptr;
  RecordInput input_;
  FocusKeeper focus_;
  bool done_ = false;
};

PublicWindow::PublicWindow(HINSTANCE instance, const PublicWindowSeams& seams,
                           const std::optional<std::u16string> (&numbers)[3],
                           std::function<void()> closed)
    : calls_(seams.calls),
      progressDelay_(seams.progressDelay),
      session_(*this, {seams.services, platform::Sha256}),
      closed_(std::move(closed)) {
  RegisterWindowClass(instance, DispatchToObject<PublicWindow>, kPublicDrawClass);
  font_ = CreateTahoma(MulDiv(-11, seams.dpi, 96), false);
  if (!font_) ThrowWindowFailure();
  scale_ = ScaleFor(seams.dpi, font_.get());
  MakeWindow(instance, kPublicDrawClass, texts::kPublicDrawCaption, kStyle, 0, scale_, 520, 538,
             nullptr, this);
  if (!handle_) ThrowWindowFailure();
  try {
    Build(numbers);
  } catch (...) {
    DestroyWindow(handle_);
    throw;
  }
  Changed();
  ShowWindow(handle_, SW_SHOW);
  SetForegroundWindow(handle_);
}

PublicWindow::~PublicWindow() {
  if (handle_) DestroyWindow(handle_);
}

void PublicWindow::Build(const std::optional<std::u16string> (&numbers)[3]) {
  const Builder make(handle_, scale_, font_.get());
  // Created in the order of the steps, which is the order Tab follows.
  make.Group(texts::kStepAnnounce, 6, 232);
  First = make.Field(texts::kStartFloorLabel, 20, 84, 26, 70, kFirstId);
  Last = make.Field(texts::kEndFloorLabel, 170, 234, 26, 70, kLastId);
  Count = make.Field(texts::kDrawCountLabel, 320, 384, 26, 70, kCountId);
  Exclude = make.Field(texts::kExcludeLabel, 20, 96, 52, 404, kExcludeId);
  Source = make.Field(texts::kSourceLabel, 20, 96, 78, 280, kSourceId);
  RoundButton = make.Button(texts::kRoundButton, 382, 76, 118, kRoundId);
  SendMessageW(Exclude, EM_SETCUEBANNER, FALSE,
               reinterpret_cast<LPARAM>(ToWide(texts::kExcludeHint).c_str()));
  SendMessageW(Source, EM_SETCUEBANNER, FALSE,
               reinterpret_cast<LPARAM>(ToWide(texts::kSourceHint).c_str()));
  AnnounceButton = make.Button(texts::kAnnounceButton, 20, 104, 90, kAnnounceId);
  make.Label(texts::kAnnouncementLabel, 20, 134);
  Announcement = make.TextBox(20, 150, 480, 48, kAnnouncementId, true);
  CopyPostButton = make.Button(texts::kCopyPostButton, 20, 204, 90, kCopyPostId);

  make.Group(texts::kStepDraw, 244, 224);
  Value = make.Field(texts::kValueLabel, 20, 96, 264, 310, kValueId);
  DrawButton = make.Button(texts::kDrawButton, 414, 262, 86, kDrawId);
  make.Label(texts::kResultsLabel, 20, 292);
  const ControlArgs listPlace{.className = WC_LISTVIEWW,
                              .left = 20,
                              .top = 308,
                              .width = 170,
                              .height = 120,
                              .id = kWinnersId};
  results_.emplace(handle_, listPlace, scale_, font_.get(), calls_);
  WinnerList = results_->Handle();
  ReplacementButton = make.Button(texts::kReplacementButton, 20, 434, 90, kReplacementId);
  make.Label(texts::kRecordLabel, 200, 292);
  Record = make.TextBox(200, 308, 300, 120, kRecordId, true);
  CopyRecordButton = make.Button(texts::kCopyRecordButton, 200, 434, 90, kCopyRecordId);
  SaveRecordButton = make.Button(texts::kSaveRecordButton, 298, 434, 90, kSaveRecordId);

  make.Group(texts::kStepVerify, 474, 56);
  VerifyButton = make.Button(texts::kVerifyButton, 20, 494, 100, kVerifyId);
  OpenPageButton = make.Button(texts::kOpenPageButton, 128, 494, 110, kOpenPageId);

  session_.SetResultCapacity({ResultList::kBytesPerLine, results_->MaxLines()});
  // Filled before anything is announced, so the edits drop nothing.
  const HWND numberFields[] = {First, Last, Count};
  for (std::size_t i = 0; i < std::size(numberFields); ++i) {
    if (numbers[i]) SetWindowTextW(numberFields[i], Wide(*numbers[i]));
  }
  focus_.Keep(First);
}

void PublicWindow::Raise() const {
  if (!handle_) return;
  if (IsIconic(handle_)) ShowWindow(handle_, SW_RESTORE);
  SetForegroundWindow(handle_);
  SetActiveWindow(handle_);
}

CloseOutcome PublicWindow::Close() {
  if (!handle_) return CloseOutcome::Closed;
  if (verify_ || round_) {
    // The dialog is modal: it is closed first.
    SetForegroundWindow(verify_ ? verify_->Handle() : round_->Handle());
    return CloseOutcome::Stays;
  }
  if (session_.Drawing()) {
    closeAsked_ = true;
    session_.Cancel();
    return CloseOutcome::AfterDraw;
  }
  // A message box is open over it.
  if (!IsWindowEnabled(handle_)) return CloseOutcome::Stays;
  if (!MayDiscardRecord()) return CloseOutcome::Stays;
  DestroyWindow(handle_);
  return CloseOutcome::Closed;
}

bool PublicWindow::MayDiscardRecord() {
  return !session_.AskBeforeClosing() ||
         Box(calls_, handle_, std::u16string(texts::kUnsavedClose), texts::kQuestionCaption,
             MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool PublicWindow::PreTranslateMessage(MSG& message) {
  return handle_ && IsDialogMessageW(handle_, &message);
}

std::u16string PublicWindow::ReadField(PublicField field) {
  const HWND control = ControlOf(field);
  return control == ReplacementButton ? std::u16string() : WindowText(control);
}

void PublicWindow::ShowRefusal(const Refusal& refusal) {
  Box(calls_, handle_, refusal.message, texts::kRefusalCaption, MB_OK | MB_ICONWARNING);
  const HWND control = ControlOf(refusal.field);
  SetFocus(control);
  if (control != ReplacementButton) SendMessageW(control, EM_SETSEL, 0, -1);
}

void PublicWindow::RunDrawJob(JobControl& job) {
  // A verification's progress is over its own dialog.
  const HWND over = verify_ ? verify_->Handle() : handle_;
  bool& closeAsked = verify_ ? verify_->closeAsked : closeAsked_;
  RunModalJob(job, over, font_.get(), scale_, progressDelay_, closeAsked);
}

void PublicWindow::Changed() {
  SetWindowTextW(Announcement, Wide(WithCrLf(FromUtf8(session_.AnnouncementText()))));
  results_->Clear();
  results_->SetReplacementsFrom(session_.WinnerCount());
  const auto floors = session_.Floors();
  results_->Append(floordraw::Winners(floors.begin(), floors.end()));
  SetWindowTextW(Record, Wide(WithCrLf(PreviewText(session_.Record()))));
  const bool announced = session_.Announced();
  const bool drawn = session_.Drawn();
  EnableWindow(CopyPostButton, announced);
  EnableWindow(DrawButton, announced);
  for (HWND button : {ReplacementButton, CopyRecordButton, SaveRecordButton})
    EnableWindow(button, drawn);
}

std::array<std::pair<PublicField, HWND>, 6> PublicWindow::Fields() const {
  return {{{PublicField::First, First},
           {PublicField::Last, Last},
           {PublicField::Count, Count},
           {PublicField::Exclude, Exclude},
           {PublicField::Source, Source},
           {PublicField::Value, Value}}};
}

std::optional<PublicField> PublicWindow::FieldOf(HWND edit) const {
  for (const auto& [field, control] : Fields()) {
    if (control == edit) return field;
  }
  return std::nullopt;
}

HWND PublicWindow::ControlOf(PublicField field) const {
  for (const auto& [fieldOf, control] : Fields()) {
    if (fieldOf == field) return control;
  }
  // The replacements have no field: their button stands for them.
  return ReplacementButton;
}

void PublicWindow::CopyPost() {
  CopyToClipboard(handle_, WithCrLf(FromUtf8(session_.AnnouncementPost())));
}

void PublicWindow::CopyRecord() {
  CopyToClipboard(handle_, WithCrLf(FromUtf8(session_.Record())));
}

void PublicWindow::SaveRecord() {
  if (SaveTextFile(calls_, handle_, texts::kRecordFileName, session_.RecordWithLineEnds("\r\n")))
    session_.RecordSaved();
}

void PublicWindow::OpenVerification() {
  VerifyDialog dialog(*this);
  verify_ = &dialog;
  const ScopeExit done([this] { verify_ = nullptr; });
  dialog.Run();
}

void PublicWindow::OpenPage() {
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
  Box(calls_, handle_, texts::VerifyPageMissingText(candidates), texts::kRefusalCaption,
      MB_OK | MB_ICONERROR);
}

void PublicWindow::PickRound() {
  std::optional<std::u16string> source;
  {
    RoundDialog dialog(*this);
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

void PublicWindow::Press(HWND button) {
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

LRESULT PublicWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // The winners' list answers its own notices.
  if (message == WM_NOTIFY && results_) {
    if (const auto answer = results_->Notify(*reinterpret_cast<NMHDR*>(lParam))) return *answer;
  }
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_NEXTDLGCTL: {
      // From a multiline text box, which takes Tab for itself otherwise.
      const HWND from = GetFocus();
      const HWND dialog = GetAncestor(from, GA_ROOT);
      const HWND next = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                                       : GetNextDlgTabItem(dialog, from, wParam != 0);
      if (next) SetFocus(next);
      return 0;
    }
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

void PublicWindow::OnCommand(UINT id, UINT code, HWND control) {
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
