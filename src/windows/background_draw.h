// Runs a draw on a worker thread while the window keeps repainting. The
// caller still waits for the outcome, inside a local message loop, so the
// request reads as one straight sequence; the window is disabled meanwhile,
// as under a modal dialog, and a progress window with Cancel shows once the
// draw has taken longer than a moment.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>

#include "controls.h"
#include "core/draw.h"

namespace floordraw::windows_app {

class BackgroundDraw final : public DrawRunner {
 public:
  // The progress window is laid out like the window: in its font and scale.
  BackgroundDraw(HWND window, HFONT font, Scale scale,
                 std::chrono::milliseconds dialogDelay = std::chrono::milliseconds(500));

  // Also returns with nothing when a WM_QUIT arrives, which it posts again
  // so that the caller's message loop ends too.
  std::optional<std::vector<std::int32_t>> Run(const DrawPlan& plan, RandomSource& random,
                                               const MemoryBudget& budget) override;

  bool Running() const { return running_; }
  // Stops a running draw; Run then returns with nothing.
  void Cancel() { cancel_ = true; }

 private:
  HWND window_;
  HFONT font_;
  Scale scale_;
  std::chrono::milliseconds dialogDelay_;
  bool running_ = false;
  std::atomic<bool> cancel_ = false;
};

}  // namespace floordraw::windows_app
