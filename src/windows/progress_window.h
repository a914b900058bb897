// The progress window of a long draw, and the wait for the job it shows.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "controls.h"
#include "core/draw/draw_job.h"

namespace floordraw::windows_app {

inline constexpr wchar_t kProgressClass[] = L"TProgressForm";

// Made hidden, over the owner and in its font and scale; Show brings it up.
// Cancel, Esc and the close box cancel the job; the window stays until
// destroyed, so it goes only once the job has really stopped.
class ProgressWindow {
 public:
  ProgressWindow(JobControl& job, HWND owner, HFONT font, const Scale& scale);
  ~ProgressWindow();
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  HWND Handle() const { return handle_; }
  // Shows the job's count.
  void Show();

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  JobControl& job_;
  std::optional<std::uint64_t> shown_;
  HWND handle_ = nullptr;
  HWND text_ = nullptr;
  HWND bar_ = nullptr;
  HWND button_ = nullptr;
};

// Handles what is queued until `stopped` is set or a WM_QUIT comes, whose
// code it returns. The progress window is made once the delay has passed.
std::optional<WPARAM> WaitForJob(HANDLE stopped, std::chrono::milliseconds delay,
                                 const std::function<ProgressWindow&()>& makeDialog);

// Runs the job as under a modal dialog over `window`: the window disabled, a
// local message loop until the job stops, and the progress window once it
// has taken `delay`. The window's WM_CLOSE meanwhile asks `closing`, which
// cancels the job; the window is then sent WM_CLOSE again once the job has
// stopped.
void RunModalJob(JobControl& job, HWND window, HFONT font, const Scale& scale,
                 std::chrono::milliseconds delay, CloseGate& closing);

}  // namespace floordraw::windows_app
