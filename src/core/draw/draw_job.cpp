/*
 * Runs a body on a worker thread while the thread that started it polls, cancels or waits. Both
 * sides meet in a shared State: the worker writes progress and reads the cancel flag, and Stop
 * publishes the end once, under the mutex. Finished stops the job first, then reports a cancel or
 * rethrows the body's failure.
 */
#include "core/draw/draw_job.h"

#include <thread>
#include <utility>

namespace floordraw {

struct JobControl::State {
  explicit State(Body b) : body(std::move(b)) {}

  // On the worker, once: the first of a cancel seen, a finish or a failure.
  void Stop() {
    std::lock_guard lock(mutex);
    // A cancelled body gets here twice, from Continue and again when it returns; the second call
    // must not wake anyone again.
    if (stopped.load(std::memory_order_relaxed)) return;
    stopped.store(true, std::memory_order_release);
    // Runs with the mutex held, so it must not call Finished, which locks it too; Stopped() is
    // already true here.
    if (wake) wake();
    changed.notify_all();
  }

  // What the work reports to, on the worker.
  class Progress final : public DrawProgress {
   public:
    explicit Progress(State& state) : state_(state) {}
    bool Continue(std::uint64_t soFar, std::uint64_t) override {
      state_.drawn.store(soFar, std::memory_order_relaxed);
      if (!state_.cancel.load(std::memory_order_relaxed)) return true;
      // The work asks for nothing more from here: the UI may go on.
      state_.Stop();
      return false;
    }

   private:
    State& state_;
  };

  Body body;
  std::function<void()> wake;
  std::atomic<bool> cancel = false;
  std::atomic<bool> stopped = false;
  std::atomic<std::uint64_t> drawn = 0;
  std::mutex mutex;
  std::condition_variable changed;
  std::exception_ptr failure;  // guarded by mutex
};

JobControl::JobControl(std::uint64_t wanted, Body body, ThreadStarter start)
    : wanted_(wanted), start_(std::move(start)), state_(std::make_shared<State>(std::move(body))) {}

JobControl::~JobControl() {
  StopNow();
}

void JobControl::Start(std::function<void()> wake) {
  state_->wake = std::move(wake);
  // The worker's own reference keeps State alive after the JobControl is destroyed.
  auto body = [state = state_] {
    State::Progress progress(*state);
    std::function<void()> keep;
    std::exception_ptr failure;
    try {
      keep = state->body(progress);
    } catch (...) {
      failure = std::current_exception();
    }
    {
      std::lock_guard lock(state->mutex);
      // After a seen cancel the waiting side may have moved on, so the result is dropped.
      // Otherwise it is stored before Stop's release store makes it visible.
      if (!state->stopped.load(std::memory_order_relaxed)) {
        if (keep) keep();
        state->failure = failure;
      }
    }
    state->Stop();
    // A cancelled job's result, if any, is freed here, on this thread.
  };
  if (start_) {
    start_(std::move(body));
  } else {
    std::thread(std::move(body)).detach();
  }
  // Set last: if the starter throws, the job still counts as stopped and the destructor does not
  // wait forever.
  started_ = true;
}

void JobControl::Cancel() {
  cancelled_ = true;
  state_->cancel.store(true, std::memory_order_relaxed);
}

bool JobControl::Stopped() const {
  return !started_ || state_->stopped.load(std::memory_order_acquire);
}

void JobControl::StopNow() {
  if (Stopped()) return;
  state_->cancel.store(true, std::memory_order_relaxed);
  std::unique_lock lock(state_->mutex);
  state_->changed.wait(lock, [this] { return state_->stopped.load(std::memory_order_relaxed); });
}

std::uint64_t JobControl::Drawn() const {
  return state_->drawn.load(std::memory_order_relaxed);
}

bool JobControl::Finished() {
  StopNow();
  if (cancelled_ || !started_) return false;
  std::lock_guard lock(state_->mutex);
  if (state_->failure) std::rethrow_exception(state_->failure);
  return true;
}

bool CloseGate::Ask() {
  if (!job_) return true;
  job_->Cancel();
  putOff_ = true;
  return false;
}

void CloseGate::Quit() {
  Cancel();
  // Clears an earlier Ask, so TakePutOff does not close again.
  putOff_ = false;
}

void CloseGate::Cancel() {
  if (job_) job_->Cancel();
}

}  // namespace floordraw
