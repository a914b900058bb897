// Runs a draw on a worker thread while the window keeps repainting. The
// caller still waits for the outcome, inside a local event loop, so the
// request reads as one straight sequence; input to the window is held back
// meanwhile, and a progress dialog with Cancel shows once the draw has taken
// longer than a moment.
#pragma once

#include <QObject>
#include <QWidget>
#include <atomic>
#include <chrono>

#include "core/draw.h"

namespace floordraw::linux_app {

class BackgroundDraw final : public QObject, public DrawRunner {
 public:
  explicit BackgroundDraw(QWidget* window,
                          std::chrono::milliseconds dialogDelay = std::chrono::milliseconds(500));

  std::optional<std::vector<std::int32_t>> Run(const DrawPlan& plan, RandomSource& random,
                                               const MemoryBudget& budget) override;

  bool Running() const { return running_; }
  // Stops a running draw; Run then returns with nothing.
  void Cancel() { cancel_ = true; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window_;
  std::chrono::milliseconds dialogDelay_;
  bool running_ = false;
  std::atomic<bool> cancel_ = false;
};

}  // namespace floordraw::linux_app
