/*
 * Hands the draw to a worker and waits for it in a nested message loop on the calling thread. Run
 * starts the worker, disables the window and calls WaitForDraw, which makes the progress window
 * through a callback once the delay is over and refreshes it from the shared progress. Cancelling
 * only sets an atomic flag, which is passed to that progress object; the worker's end is seen
 * through an event. The worker writes the winners or the failure, and Run reads them only after
 * the join, so they need no lock.
 */
#include "background_draw.h"

#include <commctrl.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>

#include "core/texts.h"
#include "win_text.h"

namespace floordraw::windows_app {

namespace {

constexpr wchar_t kProgressClass[] = L"TProgressForm";
constexpr auto kRefresh = std::chrono::milliseconds(50);

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

// Made hidden; Show brings it up. It stays until destroyed, even when asked
// to close: it goes only once the draw has really stopped.
class ProgressWindow {
 public:
  ProgressWindow(BackgroundDraw& runner, HWND owner, HFONT font, const Scale& scale,
                 std::int32_t wanted);
  ~ProgressWindow() {
    if (handle_) DestroyWindow(handle_);
  }
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  HWND Handle() const { return handle_; }
  void Show(std::uint64_t drawn);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  BackgroundDraw& runner_;
  std::uint64_t wanted_;
  // Empty until the first Show, so even a count of 0 sets the text then.
  std::optional<std::uint64_t> shown_;
  // Filled in by WindowProc at WM_NCCREATE and cleared at WM_NCDESTROY, so the destructor does not
  // destroy a window that is already gone.
  HWND handle_ = nullptr;
  HWND text_ = nullptr;
  HWND bar_ = nullptr;
  HWND button_ = nullptr;
};

ProgressWindow::ProgressWindow(BackgroundDraw& runner, HWND owner, HFONT font, const Scale& scale,
                               std::int32_t wanted)
    : runner_(runner), wanted_(static_cast<std::uint64_t>(wanted)) {
  const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(owner, GWLP_HINSTANCE));
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kProgressClass;
  if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    ThrowWindowFailure();
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);

  constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;
  // The unscaled client area leaves a margin of 12 beside and below the button: 213 + 75 + 12 =
  // 300 and 62 + 25 + 12 = 99. AdjustWindowRectEx then adds the caption and border.
  RECT frame{0, 0, scale(300), scale(99)};
  AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  RECT around{};
  GetWindowRect(owner, &around);
  // The result is not taken here, because WindowProc stores the handle through `this` before the
  // call returns. The window is centred on its owner: an owner from 100 to 900 and a width of 306
  // give a left edge of 100 + (800 - 306) / 2 = 347.
  CreateWindowExW(kExStyle, kProgressClass, ToWide(texts::kProgressCaption).c_str(), kStyle,
                  around.left + (around.right - around.left - width) / 2,
                  around.top + (around.bottom - around.top - height) / 2, width, height, owner,
                  nullptr, instance, this);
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
    SendMessageW(bar_, PBM_SETRANGE32, 0, static_cast<LPARAM>(wanted));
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
    // The destructor does not run when the constructor throws, so the window is destroyed here,
    // and its child controls with it.
    DestroyWindow(handle_);
    throw;
  }
}

void ProgressWindow::Show(std::uint64_t drawn) {
  if (!handle_) return;
  if (shown_ != drawn) {
    SetWindowTextW(text_, Wide(texts::ProgressText(drawn, wanted_)));
    SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(drawn), 0);
    shown_ = drawn;
  }
  if (!IsWindowVisible(handle_)) ShowWindow(handle_, SW_SHOW);
}

LRESULT CALLBACK ProgressWindow::WindowProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  // The object's pointer arrives with this message. Anything sent earlier finds no pointer and
  // goes straight to DefWindowProcW.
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
        if (LOWORD(wParam) == IDCANCEL) self->runner_.Cancel();
        return 0;
      // DefWindowProcW would destroy the window on WM_CLOSE, so the message ends here after asking
      // the draw to stop.
      case WM_CLOSE:
        self->runner_.Cancel();
        return 0;
      case WM_ACTIVATE:
        // Esc and Enter then reach the window through the button.
        if (LOWORD(wParam) != WA_INACTIVE && self->button_) SetFocus(self->button_);
        return 0;
      case WM_NCDESTROY:
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->handle_ = nullptr;
        break;
      default:
        break;
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Handles what is queued until the draw is done or a WM_QUIT comes, whose
// code it returns. The progress window is made once the delay has passed.
std::optional<WPARAM> WaitForDraw(HANDLE done, const SharedDrawProgress& progress,
                                  std::chrono::milliseconds delay,
                                  const std::function<ProgressWindow&()>& makeDialog) {
  using Clock = std::chrono::steady_clock;
  ProgressWindow* dialog = nullptr;
  // Until the delay runs out `next` is when the dialog is due; after that it is when the next
  // refresh is due.
  Clock::time_point next = Clock::now() + delay;
  for (;;) {
    const Clock::time_point now = Clock::now();
    // Checked after every wake, not only on a timeout: a busy queue would
    // otherwise hold the progress back.
    if (now >= next) {
      if (!dialog) dialog = &makeDialog();
      dialog->Show(progress.Drawn());
      next = now + kRefresh;
    }
    // Rounded up, since 0.4 ms left would otherwise become a wait of 0 and the loop would spin
    // until `next`.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
    // MWMO_INPUTAVAILABLE also wakes for input that an earlier peek saw but left in the queue,
    // which a plain wait would sleep through.
    const DWORD woke = MsgWaitForMultipleObjectsEx(1, &done, static_cast<DWORD>(wait), QS_ALLINPUT,
                                                   MWMO_INPUTAVAILABLE);
    if (woke == WAIT_OBJECT_0) return std::nullopt;
    if (woke == WAIT_FAILED) ThrowWindowFailure();
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return message.wParam;
      if (dialog && dialog->Handle() && IsDialogMessageW(dialog->Handle(), &message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

}  // namespace

BackgroundDraw::BackgroundDraw(HWND window, HFONT font, Scale scale,
                               std::chrono::milliseconds dialogDelay)
    : window_(window), font_(font), scale_(scale), dialogDelay_(dialogDelay) {}

std::optional<std::vector<std::int32_t>> BackgroundDraw::Run(const DrawPlan& plan,
                                                             RandomSource& random,
                                                             const MemoryBudget& budget) {
  // This and the locals below are declared before the worker, which captures them by reference;
  // finish joins it before they go.
  const Handle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!done) ThrowWindowFailure();
  // finish leaves the flag set, so it is cleared before each worker starts, or it would carry over
  // into the next draw.
  cancel_ = false;
  SharedDrawProgress progress(cancel_);
  std::optional<std::vector<std::int32_t>> winners;
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      winners = DrawWinners(plan, random, budget, &progress);
    } catch (...) {
      // An exception leaving a thread's function would end the program, so it is kept for Run to
      // rethrow. The event below is set either way, or the wait would not end.
      failure = std::current_exception();
    }
    SetEvent(done.get());
  });

  // As under a modal dialog, keys reach none of the window's controls
  // meanwhile; the focus comes back when the draw ends.
  const HWND focus = GetFocus();
  EnableWindow(window_, FALSE);
  if (focus && IsChild(window_, focus)) SetFocus(nullptr);
  running_ = true;
  std::unique_ptr<ProgressWindow> dialog;
  std::optional<WPARAM> quit;
  bool cancelled = false;
  // Whatever ends the wait, the draw must not outlive this call. A draw
  // cancelled just as it finished still counts as cancelled.
  const auto finish = [&] {
    // One step both reads whether Cancel was called and raises the flag, so that after a quit or a
    // failed wait the worker is told to stop before the join.
    cancelled = cancel_.exchange(true);
    worker.join();
    running_ = false;
    // Enabled before the progress window goes, so the activation returns here.
    EnableWindow(window_, TRUE);
    dialog.reset();
    if (focus && GetActiveWindow() == window_ && IsChild(window_, focus)) SetFocus(focus);
    if (quit) PostQuitMessage(static_cast<int>(*quit));
  };
  try {
    quit = WaitForDraw(done.get(), progress, dialogDelay_, [&]() -> ProgressWindow& {
      dialog = std::make_unique<ProgressWindow>(*this, window_, font_, scale_, plan.count);
      return *dialog;
    });
  } catch (...) {
    // The worker must be joined before the exception leaves, because destroying a joinable
    // std::thread calls std::terminate.
    finish();
    throw;
  }
  finish();
  // Tested before the failure, so an exception from a draw that was cancelled is dropped.
  if (cancelled) return std::nullopt;
  if (failure) std::rethrow_exception(failure);
  return winners;
}

}  // namespace floordraw::windows_app
