// A draw on a worker thread, watched by the UI thread that started it. The
// UI waits only until the job has stopped: the draw finished or failed, or
// it saw the cancel and will ask the random source for nothing more. What the
// worker still has to free after a cancel, it frees on its own; the UI never
// joins it, so a cancelled draw of a hundred million winners gives the window
// back at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/draw/draw.h"

namespace floordraw {

class DrawJob {
 public:
  using Work = std::function<std::optional<Winners>(DrawProgress& progress)>;
  // Runs the body on a new thread that nobody joins; throws when there is none.
  using ThreadStarter = std::function<void(std::function<void()> body)>;

  // `start` none: a std::thread, detached.
  DrawJob(std::uint64_t wanted, Work work, ThreadStarter start = {});
  // Cancels a job that has not stopped and waits until it has.
  ~DrawJob();
  DrawJob(const DrawJob&) = delete;
  DrawJob& operator=(const DrawJob&) = delete;

  // Starts the worker. `wake`, if any, is called on it once the job stops,
  // before a wait for the stop returns.
  void Start(std::function<void()> wake = {});

  // The user's cancel: the outcome is nothing, even when the draw has just
  // finished.
  void Cancel();
  bool Stopped() const;
  // Cancels unless stopped, then waits for the stop: at most one progress
  // report away.
  void StopNow();

  std::uint64_t Drawn() const;
  std::uint64_t Wanted() const { return wanted_; }

  // After StopNow: the winners; nothing when cancelled; the draw's failure
  // rethrown.
  std::optional<Winners> Finish();

 private:
  struct State;
  std::uint64_t wanted_;
  ThreadStarter start_;
  std::shared_ptr<State> state_;
  bool started_ = false;
  bool cancelled_ = false;
};

// Runs `job` through `run` with `current` pointing at it meanwhile, so a
// cancel from elsewhere (closing the window) reaches it; `current` is reset on
// every way out.
template <class Run>
void RunWatched(DrawJob*& current, DrawJob& job, Run&& run) {
  struct Reset {
    DrawJob*& job;
    ~Reset() { job = nullptr; }
  } reset{current};
  current = &job;
  run(job);
}

}  // namespace floordraw
