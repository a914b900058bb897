// A job on a worker thread, watched by the UI thread that started it: a draw,
// or a record's verification, which draws again. The UI waits only until the
// job has stopped: the work finished or failed, or it saw the cancel and will
// ask the random source for nothing more. What the worker still has to free
// after a cancel, it frees on its own; the UI never joins it, so a cancelled
// draw of a hundred million winners gives the window back at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "core/draw/draw.h"

namespace floordraw {

// What a window runs and watches, whatever the job's result.
class JobControl {
 public:
  // Runs the body on a new thread that nobody joins; throws when there is none.
  using ThreadStarter = std::function<void(std::function<void()> body)>;

  // Cancels a job that has not stopped and waits until it has.
  ~JobControl();
  JobControl(const JobControl&) = delete;
  JobControl& operator=(const JobControl&) = delete;

  // Starts the worker. `wake`, if any, is called on it once the job stops,
  // before a wait for the stop returns.
  void Start(std::function<void()> wake = {});

  // The user's cancel: the outcome is nothing, even when the work has just
  // finished.
  void Cancel();
  bool Stopped() const;
  // Cancels unless stopped, then waits for the stop: at most one progress
  // report away.
  void StopNow();

  std::uint64_t Drawn() const;
  std::uint64_t Wanted() const { return wanted_; }

 protected:
  // Runs on the worker; gives what keeps its result, called only while the
  // job has not stopped. Dropped unused, it frees the result on the worker.
  using Body = std::function<std::function<void()>(DrawProgress& progress)>;

  // `start` none: a std::thread, detached.
  JobControl(std::uint64_t wanted, Body body, ThreadStarter start);

  // After StopNow: false when cancelled or never started; the work's failure
  // rethrown.
  bool Finished();

 private:
  struct State;
  std::uint64_t wanted_;
  ThreadStarter start_;
  std::shared_ptr<State> state_;
  bool started_ = false;
  bool cancelled_ = false;
};

template <class Result>
class Job final : public JobControl {
 public:
  using Work = std::function<std::optional<Result>(DrawProgress& progress)>;

  Job(std::uint64_t wanted, Work work, ThreadStarter start = {})
      : Job(wanted, std::move(work), std::move(start), std::make_shared<std::optional<Result>>()) {}

  // After StopNow: the result; nothing when cancelled; the work's failure
  // rethrown.
  std::optional<Result> Finish() {
    if (!Finished()) return std::nullopt;
    return std::move(*result_);
  }

 private:
  using Slot = std::shared_ptr<std::optional<Result>>;

  // The slot outlives a job whose worker has not stopped.
  Job(std::uint64_t wanted, Work work, ThreadStarter start, Slot slot)
      : JobControl(
            wanted,
            [work = std::move(work), slot](DrawProgress& progress) -> std::function<void()> {
              return [result = work(progress), slot]() mutable { *slot = std::move(result); };
            },
            std::move(start)),
        result_(std::move(slot)) {}

  Slot result_;
};

// A draw's job, the main window's and the public draw's.
using DrawJob = Job<Winners>;

// A window's close, or the program's quit, while the window may be running a
// job. Asked to close while a job runs, the job is cancelled and the close is
// put off until the job's runner has returned, then done once; asked while
// idle, the window decides at once. Every job a window runs goes through
// Watch, so a close from anywhere reaches it.
class CloseGate {
 public:
  // Asked to close: true when idle, and the window decides now; otherwise
  // the job is cancelled and the close put off.
  bool Ask();
  // The program ends: the running job is cancelled and nothing is put off,
  // as the window goes with the program.
  void Quit();
  // Runs `run(job)` with this watching the job, on every way out too.
  template <class Run>
  void Watch(JobControl& job, Run&& run) {
    struct Reset {
      JobControl*& job;
      ~Reset() { job = nullptr; }
    } reset{job_};
    job_ = &job;
    putOff_ = false;
    std::forward<Run>(run)(job);
  }
  // Once the job's runner has returned: true, once, when a close was put off.
  bool TakePutOff() { return std::exchange(putOff_, false); }

  bool Running() const { return job_ != nullptr; }
  // Cancels the running job, if any, without closing.
  void Cancel();

 private:
  JobControl* job_ = nullptr;
  bool putOff_ = false;
};

}  // namespace floordraw
