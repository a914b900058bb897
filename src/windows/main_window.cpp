/*
 * Builds a fixed-size window of labels, three number fields, a button and a result list, and turns
 * its messages into calls on a draw session. HandleMessage is the hub: a button click passes
 * through OnCommand and Button1Click to the session, which works back on the window through the
 * DrawWindow overrides. RunJob dispatches messages while it waits, so HandleMessage can be entered
 * again with a request still on the stack. Closing may take several tries: ReadyToClose can
 * refuse, and a WM_CLOSE posted later asks again.
 */
#include "main_window.h"

#include <commctrl.h>

#include <functional>
#include <utility>

#include "core/draw/draw_job.h"
#include "core/public/public_session.h"
#include "core/session/app_rules.h"
#include "core/session/main_layout.h"
#include "core/text/texts.h"
#include "error_box.h"
#include "platform/seed.h"
#include "progress_window.h"
#include "win_text.h"

namespace floordraw::windows_app {

// WM_DESTROY compares this with its own object, so a window that was never put here does not end
// the message loop when it goes.
TForm1* Form1 = nullptr;

namespace {

constexpr wchar_t kClassName[] = L"TForm1";
// One text serves as the link's caption and as the address it opens.
constexpr wchar_t kWebAddress[] = L"" FLOORDRAW_WEB_ADDRESS;

// A fixed frame with the system menu and the minimise box only.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kExStyle = 0;

// Not 1 or 2: the dialog manager reports Enter and Esc as IDOK and IDCANCEL.
enum ControlId : int { kEdit1 = 101, kEdit2, kEdit3, kButton1, kMemo1, kLabel6 };

// `args` at its place in the layout.
ControlArgs Placed(ControlArgs args, main_layout::Rect at) {
  args.left = at.left;
  args.top = at.top;
  args.width = at.width;
  args.height = at.height;
  return args;
}

// Posted by the public draw's window once it has gone.
constexpr UINT kPublicClosed = WM_APP + 1;

}  // namespace

TForm1::TForm1(HINSTANCE instance, const TForm1Seams& seams)
    : calls_(seams.calls),
      progressDelay_(seams.progressDelay),
      services_(seams.services),
      session_(*this, seams.services, seams.random) {
  RegisterWindowClass(instance, DispatchToObject<TForm1>, kClassName);
  CreateFonts(seams.dpi == 0 ? ScreenDpi() : seams.dpi);
  CreateFrame(instance);
  // A constructor that throws gets no destructor call, so the window is destroyed here, while the
  // members its messages may use still exist.
  try {
    CreateLabels();
    CreateInputs();
    CreateResults(seams.maxLines);
    focus_ = Edit1;
    AddPublicDrawToSystemMenu();
  } catch (...) {
    DestroyWindow(handle_);
    throw;
  }
  FormCreate();
}

// Both fonts grow with the resolution: -11 at 96 dpi becomes -14 at 120 dpi (13.75 rounded). The
// scale is worked out last because it needs the finished font, and the later steps need all three.
void TForm1::CreateFonts(int dpi) {
  dpi_ = dpi;
  font_ = CreateTahoma(MulDiv(-11, dpi, 96), false);
  linkFont_ = CreateTahoma(MulDiv(-11, dpi, 96), true);
  if (!font_ || !linkFont_) ThrowWindowFailure();
  scale_ = ScaleFor(dpi, font_.get());
}

void TForm1::CreateFrame(HINSTANCE instance) {
  // The layout gives the client size. AdjustWindowRectEx grows the rectangle outwards, so left and
  // top turn negative and the outer size is the difference of the edges. It must be given the same
  // styles as CreateWindowExW, or the client area comes out the wrong size.
  RECT frame{0, 0, scale_(main_layout::kClientWidth), scale_(main_layout::kClientHeight)};
  AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
  const ScreenRect at =
      CentredOn({0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)},
                frame.right - frame.left, frame.bottom - frame.top);
  // The returned handle is not used: `this` travels as the creation parameter, and handle_ has to
  // be set through it during the call, as the check below expects.
  CreateWindowExW(kExStyle, kClassName, ToWide(texts::kWindowCaption).c_str(), kStyle, at.left,
                  at.top, at.width, at.height, nullptr, nullptr, instance, this);
  if (!handle_) ThrowWindowFailure();
}

void TForm1::CreateLabels() {
  const Scale& scale = scale_;
  HFONT font = font_.get();
  const auto label = [&](std::u16string_view text, main_layout::Point at) {
    return CreateLabel(handle_, ToWide(text).c_str(), at.left, at.top, scale, font);
  };
  Label1 = label(texts::kStartFloorLabel, main_layout::kLabel1);
  Label2 = label(texts::kEndFloorLabel, main_layout::kLabel2);
  Label3 = label(texts::kDrawCountLabel, main_layout::kLabel3);
  Label4 = label(texts::kResultsLabel, main_layout::kLabel4);
  Label5 = label(texts::kCreditLabel, main_layout::kLabel5);
  // SS_NOTIFY, or the label lets clicks through to the window.
  Label6 = CreateLabel(handle_, kWebAddress, main_layout::kLabel6.left, main_layout::kLabel6.top,
                       scale, linkFont_.get(), SS_NOTIFY);
  SetWindowLongPtrW(Label6, GWLP_ID, kLabel6);
}

void TForm1::CreateInputs() {
  const Scale& scale = scale_;
  HFONT font = font_.get();
  // ES_NUMBER refuses typed non-digits only; a paste goes in whole.
  const auto field = [&](main_layout::Rect at, int id) {
    return Unlimited(CreateControl(handle_,
                                   Placed({.className = L"EDIT",
                                           .style = WS_TABSTOP | ES_AUTOHSCROLL | ES_NUMBER,
                                           .exStyle = WS_EX_CLIENTEDGE,
                                           .id = id},
                                          at),
                                   scale, font));
  };
  Edit1 = field(main_layout::kEdit1, kEdit1);
  Edit2 = field(main_layout::kEdit2, kEdit2);
  Edit3 = field(main_layout::kEdit3, kEdit3);
  // The string made by ToWide lives until the end of this whole statement, so its c_str() may be
  // used within the call but not kept for later.
  Button1 = CreateControl(handle_,
                          Placed({.className = L"BUTTON",
                                  .text = ToWide(texts::kStartButton).c_str(),
                                  .style = WS_TABSTOP | BS_PUSHBUTTON,
                                  .id = kButton1},
                                 main_layout::kButton1),
                          scale, font);
}

void TForm1::CreateResults(std::uint64_t maxLines) {
  results_.emplace(handle_, Placed({.className = WC_LISTVIEWW, .id = kMemo1}, main_layout::kMemo1),
                   scale_, font_.get(), calls_, true);
  Memo1 = results_->Handle();
  // The session is built before the list exists, so it learns here how many lines it may produce:
  // the given limit, or with 0 the list's own.
  session_.SetResultCapacity(
      {ResultList::kBytesPerLine, maxLines != 0 ? maxLines : results_->MaxLines()});
}

void TForm1::AddPublicDrawToSystemMenu() {
  // Alt+Space reaches the public draw too.
  HMENU system = GetSystemMenu(handle_, FALSE);
  if (!system || !AppendMenuW(system, MF_SEPARATOR, 0, nullptr) ||
      !AppendMenuW(system, MF_STRING, kPublicDrawCommand, ToWide(texts::kPublicDrawMenu).c_str()))
    ThrowWindowFailure();
}

// Runs before any member is destroyed, so the messages DestroyWindow sends still find results_ and
// the rest in place.
TForm1::~TForm1() {
  if (handle_) DestroyWindow(handle_);
}

void TForm1::FormCreate() {
  RunHandler(calls_, [this] { session_.Seed(platform::RandomSeed()); });
}

void TForm1::Label6Click() {
  RunHandler(calls_, [this] {
    calls_.shellExecute(nullptr, L"open", kWebAddress, nullptr, nullptr, SW_SHOWMAXIMIZED);
  });
}

void TForm1::Button1Click() {
  RunHandler(calls_, [this] { session_.Request(); });
}

void TForm1::DrawFloors(std::int32_t StartFloor, std::int32_t EndFloor, std::int32_t DrawCount) {
  session_.Draw(StartFloor, EndFloor, DrawCount);
}

// The public draw's window has first claim. IsDialogMessageW dispatches what it takes, so after a
// true result the caller must not translate or dispatch the message again.
bool TForm1::PreTranslateMessage(MSG& message) {
  if (publicDraw_ && publicDraw_->PreTranslateMessage(message)) return true;
  return handle_ && IsDialogMessageW(handle_, &message);
}

void TForm1::OpenPublicDraw() {
  RunHandler(calls_, [this] {
    if (publicDraw_ && publicDraw_->Handle()) {
      publicDraw_->Raise();
      return;
    }
    // The object can outlast its window until kPublicClosed is handled, so a leftover one is
    // dropped before a new one is made.
    publicDraw_.reset();
    const std::optional<std::u16string> numbers[3] = {NumberFromMainWindow(WindowText(Edit1)),
                                                      NumberFromMainWindow(WindowText(Edit2)),
                                                      NumberFromMainWindow(WindowText(Edit3))};
    // The callback only posts a message. Resetting publicDraw_ from inside it would destroy the
    // object that is making the call.
    const HWND main = handle_;
    publicDraw_ = std::make_unique<PublicDrawWindow>(
        reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(handle_, GWLP_HINSTANCE)),
        PublicDrawSeams{.calls = calls_,
                        .mainWindow = handle_,
                        .dpi = dpi_,
                        .services = services_,
                        .progressDelay = progressDelay_},
        numbers, [main] { PostMessageW(main, kPublicClosed, 0, 0); });
  });
}

std::u16string TForm1::ReadField(Field field) {
  return WindowText(field == Field::StartFloor ? Edit1 : field == Field::EndFloor ? Edit2 : Edit3);
}

void TForm1::ClearResults() {
  results_->Clear();
}

void TForm1::ShowMessage(const Message& message) {
  ShowMessageBox(calls_, handle_, message);
}

void TForm1::ShowWinners(Winners winners) {
  results_->Append(std::move(winners));
}

// Returns only once the wait is over. Meanwhile a WM_CLOSE can reach ReadyToClose, which asks the
// same gate that is passed here, and that is how the two work together to put off the close.
void TForm1::RunJob(JobControl& job) {
  RunModalJob(job, handle_, font_.get(), scale_, progressDelay_, session_.Closing());
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Stays empty for whatever is not claimed below, which then goes to DefWindowProcW.
  std::optional<LRESULT> answer;
  switch (message) {
    case WM_COMMAND:
      OnCommand(wParam, lParam);
      return 0;
    case WM_NOTIFY:
      // The optional holds no list until the list's constructor has finished, so notifications
      // sent before then take the default path.
      if (results_) answer = results_->Notify(*reinterpret_cast<NMHDR*>(lParam));
      break;
    case WM_CTLCOLORSTATIC:
    case WM_SETCURSOR:
      answer = LinkLook(message, wParam, lParam);
      break;
    case WM_ACTIVATE:
      OnActivate(wParam);
      return 0;
    case WM_SETFOCUS:
      SetFocus(focus_);
      return 0;
    case WM_CLOSE:
      // Returning 0 keeps the window open; going on to DefWindowProcW destroys it.
      if (!ReadyToClose()) return 0;
      break;
    case kPublicClosed:
      // If the public draw was opened again before this message arrived, publicDraw_ already holds
      // a new, live window, and the handle test keeps that one. A close of the main window that
      // waited for the old one is then taken up again by closeRule_.
      if (publicDraw_ && !publicDraw_->Handle()) publicDraw_.reset();
      if (closeRule_.PublicGone()) PostMessageW(handle_, WM_CLOSE, 0, 0);
      return 0;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of a system command itself, so they are masked off: 0xF063
      // would compare as 0xF060. kPublicDrawCommand must have those bits clear to match.
      if ((wParam & 0xFFF0) == kPublicDrawCommand) {
        OpenPublicDraw();
        return 0;
      }
      break;
    case WM_DESTROY:
      if (Form1 == this) PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return answer ? *answer : DefWindowProcW(handle_, message, wParam, lParam);
}

std::optional<LRESULT> TForm1::LinkLook(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CTLCOLORSTATIC && reinterpret_cast<HWND>(lParam) == Label6) {
    const auto dc = reinterpret_cast<HDC>(wParam);
    // SetBkColor fills behind the letters and the returned brush fills the rest of the label, so
    // both take the same colour. The brush belongs to the system and must not be deleted.
    SetTextColor(dc, RGB(0, 0, 255));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
  }
  // The message comes up from the child under the pointer, named in wParam. TRUE ends its
  // handling, so the arrow is not put back.
  if (message == WM_SETCURSOR && reinterpret_cast<HWND>(wParam) == Label6) {
    SetCursor(LoadCursorW(nullptr, IDC_HAND));
    return TRUE;
  }
  return std::nullopt;
}

void TForm1::OnActivate(WPARAM wParam) {
  // The focus comes back to the control that had it, Edit1 at first.
  if (LOWORD(wParam) == WA_INACTIVE) {
    HWND focus = GetFocus();
    // Only a control of this window is remembered; otherwise focus_ keeps its last value, as when
    // a running job has taken the focus away.
    if (focus && IsChild(handle_, focus)) focus_ = focus;
  } else if (HIWORD(wParam) == 0) {
    // A nonzero high word means the window is minimised, and the focus is then left alone.
    SetFocus(focus_);
  }
}

// Two gates in a fixed order: the running draw, then the public draw's window. After a refusal by
// the first, RunModalJob posts WM_CLOSE again when the draw has ended; after one by the second,
// the kPublicClosed case does so if closeRule_ says a close is waiting.
bool TForm1::ReadyToClose() {
  // The draw stops first; the window closes once it has, a moment later.
  if (!session_.Closing().Ask()) return false;
  std::function<CloseOutcome()> closePublic;
  // Left empty when there is no public draw to ask.
  if (publicDraw_) closePublic = [this] { return publicDraw_->Close(); };
  return closeRule_.MayClose(closePublic);
}

// Controls send their handle in lParam, menus send null. Enter also comes with null, since no
// control here has the id IDOK; with the focus in a field it matches no branch and does nothing,
// and neither does Esc, which comes as IDCANCEL.
void TForm1::OnCommand(WPARAM wParam, LPARAM lParam) {
  const auto control = reinterpret_cast<HWND>(lParam);
  const UINT code = HIWORD(wParam);
  if (control == Button1 && code == BN_CLICKED) {
    Button1Click();
  } else if (!control && LOWORD(wParam) == kPublicDrawCommand) {
    OpenPublicDraw();
  } else if (control == Label6 && code == STN_CLICKED) {
    Label6Click();
  } else if (!control && LOWORD(wParam) == IDOK && GetFocus() == Button1) {
    // Enter as the dialog manager reports it: a click only on the focused button.
    Button1Click();
  }
}

}  // namespace floordraw::windows_app
