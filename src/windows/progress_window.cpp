/*
 * Runs a job as if under a modal dialog. RunModalJob disables the window, starts the job with a
 * callback that sets an event, and waits in WaitForJob, which dispatches messages until that event
 * or a WM_QUIT. Once the delay has passed, the same loop makes a ProgressWindow and refreshes it
 * from the job's count. Cancelling there does not end the wait, which goes on until the event is
 * set. However the wait ends, a scope guard stops the job and enables the window again.
 */
#include "progress_window.h"

#include <commctrl.h>

#include <memory>

#include "core/text/texts.h"
#include "win_text.h"

namespace floordraw::windows_app {

namespace {

// Limits the display to about 20 updates a second.
constexpr auto kRefresh = std::chrono::milliseconds(50);

}  // namespace

ProgressWindow::ProgressWindow(JobControl& job, HWND owner, HFONT font, const Scale& scale)
    : job_(job) {
  const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(owner, GWLP_HINSTANCE));
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kProgressClass;
  // The class stays registered after the first progress window, so finding it there already is no
  // failure.
  if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    ThrowWindowFailure();
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);

  constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;
  // The client area leaves a margin of 12 beyond the button: 213 + 75 + 12 = 300 across and 62 +
  // 25 + 12 = 99 down.
  RECT frame{0, 0, scale(300), scale(99)};
  AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  // Centred over the owner: with the owner from 100 to 700 and a width of 310, the left edge is
  // 100 + (600 - 310) / 2 = 245.
  RECT around{};
  GetWindowRect(owner, &around);
  CreateWindowExW(kExStyle, kProgressClass, ToWide(texts::kProgressCaption).c_str(), kStyle,
                  around.left + (around.right - around.left - width) / 2,
                  around.top + (around.bottom - around.top - height) / 2, width, height, owner,
                  nullptr, instance, this);
  // WindowProc sets handle_ at WM_NCCREATE, while CreateWindowExW is still running.
  if (!handle_) ThrowWindowFailure();
  try {
    // Room for a line of Chinese, whose glyphs stand taller than Tahoma's.
    text_ = CreateControl(handle_,
                          {.className = L"STATIC",
                           .style = SS_LEFT | SS_NOPREFIX,
                           .left = 12,
                           .top = 12,
                           .width = 276,
                           .height = 16},
                          scale, font);
    bar_ = CreateControl(
        handle_, {.className = PROGRESS_CLASSW, .left = 12, .top = 34, .width = 276, .height = 17},
        scale, font);
    SendMessageW(bar_, PBM_SETRANGE32, 0, static_cast<LPARAM>(job.Wanted()));
    // IDCANCEL, so that the button and Esc come as the same command.
    button_ = CreateControl(handle_,
                            {.className = L"BUTTON",
                             .text = ToWide(texts::kProgressCancel).c_str(),
                             .style = WS_TABSTOP | BS_DEFPUSHBUTTON,
                             .left = 213,
                             .top = 62,
                             .width = 75,
                             .height = 25,
                             .id = IDCANCEL},
                            scale, font);
  } catch (...) {
    DestroyWindow(handle_);
    throw;
  }
}

ProgressWindow::~ProgressWindow() {
  if (handle_) DestroyWindow(handle_);
}

// shown_ starts empty, so even a count of 0 is written the first time; after that an unchanged
// count costs no repaint. The text and bar are filled in before the window first appears.
void ProgressWindow::Show() {
  if (!handle_) return;
  const std::uint64_t drawn = job_.Drawn();
  if (shown_ != drawn) {
    SetWindowTextW(text_, Wide(texts::ProgressText(drawn, job_.Wanted())));
    SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(drawn), 0);
    shown_ = drawn;
  }
  if (!IsWindowVisible(handle_)) ShowWindow(handle_, SW_SHOW);
}

LRESULT CALLBACK ProgressWindow::WindowProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  // Messages that come before this one find no object pointer and go to DefWindowProcW.
  if (message == WM_NCCREATE) {
    auto* created =
        static_cast<ProgressWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    created->handle_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
  }
  auto* self = reinterpret_cast<ProgressWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self) {
    switch (message) {
      case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) self->job_.Cancel();
        return 0;
      case WM_CLOSE:
        // Returning 0 without the default handling keeps the window, which would otherwise be
        // destroyed while the job still runs.
        self->job_.Cancel();
        return 0;
      case WM_ACTIVATE:
        // Esc and Enter then reach the window through the button.
        if (LOWORD(wParam) != WA_INACTIVE && self->button_) SetFocus(self->button_);
        return 0;
      case WM_NCDESTROY:
        // From here on no message reaches the object, and the cleared handle keeps Show and the
        // destructor off a window that no longer exists.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->handle_ = nullptr;
        break;
      default:
        break;
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

std::optional<WPARAM> WaitForJob(HANDLE stopped, std::chrono::milliseconds delay,
                                 const std::function<ProgressWindow&()>& makeDialog) {
  using Clock = std::chrono::steady_clock;
  ProgressWindow* dialog = nullptr;
  // First the moment the dialog is due, then that of its next refresh: with a delay of 500 ms, it
  // appears at about 500 and is refreshed from about 550 on.
  Clock::time_point next = Clock::now() + delay;
  for (;;) {
    const Clock::time_point now = Clock::now();
    // Checked after every wake, not only on a timeout: a busy queue would
    // otherwise hold the progress back.
    if (now >= next) {
      if (!dialog) dialog = &makeDialog();
      dialog->Show();
      next = now + kRefresh;
    }
    // Rounded up, so that 0.4 ms left waits 1 ms; rounding down to 0 would make the loop spin
    // until the time came.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
    const DWORD woke = MsgWaitForMultipleObjectsEx(1, &stopped, static_cast<DWORD>(wait),
                                                   QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    // The first result value is the event. Queued messages give the next value and a timeout
    // another; both go on to the loop below, which finds nothing after a timeout.
    if (woke == WAIT_OBJECT_0) return std::nullopt;
    if (woke == WAIT_FAILED) ThrowWindowFailure();
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      // PM_REMOVE has taken the WM_QUIT off the queue, so its code is returned for RunModalJob to
      // post again.
      if (message.message == WM_QUIT) return message.wParam;
      if (dialog && dialog->Handle() && IsDialogMessageW(dialog->Handle(), &message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

void RunModalJob(JobControl& job, HWND window, HFONT font, const Scale& scale,
                 std::chrono::milliseconds delay, CloseGate& closing) {
  // Manual reset, so the event stays set even if the job stops before the wait begins.
  const OwnedHandle stopped(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!stopped) ThrowWindowFailure();
  // As under a modal dialog, keys reach none of the window's controls
  // meanwhile; the focus comes back when the draw ends.
  const HWND focus = GetFocus();
  EnableWindow(window, FALSE);
  if (focus && IsChild(window, focus)) SetFocus(nullptr);
  // Declared after the event and before the guard: the guard runs first on the way out, while both
  // still exist.
  std::unique_ptr<ProgressWindow> dialog;
  // Also runs when something below throws, such as the making of the progress window.
  const ScopeExit restore([&] {
    // The event must outlive the job's wake.
    job.StopNow();
    // Enabled before the progress window goes, so the activation returns here.
    EnableWindow(window, TRUE);
    dialog.reset();
    // Only when the window is active again, so that a user who has moved to another window keeps
    // the focus there.
    if (focus && GetActiveWindow() == window && IsChild(window, focus)) SetFocus(focus);
  });

  job.Start([event = stopped.get()] { SetEvent(event); });
  // The wait decides when the progress window is made, but `dialog` owns it, so the guard can
  // destroy it. The WM_CLOSE at the end is posted rather than sent, so it is not handled inside
  // this function, before the guard has run.
  const std::optional<WPARAM> quit = WaitForJob(stopped.get(), delay, [&]() -> ProgressWindow& {
    dialog = std::make_unique<ProgressWindow>(job, window, font, scale);
    return *dialog;
  });
  // The caller's message loop must end too.
  if (quit) PostQuitMessage(static_cast<int>(*quit));
  // Asked to close while the draw ran: it has stopped, so the window goes now.
  if (closing.TakePutOff()) PostMessageW(window, WM_CLOSE, 0, 0);
}

}  // namespace floordraw::windows_app
