#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "core/draw/draw_job.h"

namespace floordraw::testing {

// Draw jobs on threads that, their work done, hold on until released: a
// worker still freeing a cancelled draw's storage.
class HeldWorkers {
 public:
  ~HeldWorkers() { Release(); }

  JobControl::ThreadStarter Starter() {
    return [this](std::function<void()> body) {
      ++started_;
      std::thread([this, body = std::move(body)] {
        body();
        released_.wait();
        ++ended_;
      }).detach();
    };
  }

  bool AnyEnded() const { return ended_ > 0; }

  // Lets every worker go and waits until each has ended.
  void Release() {
    if (!releasedOnce_.exchange(true)) letGo_.set_value();
    while (ended_ < started_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

 private:
  std::promise<void> letGo_;
  std::shared_future<void> released_ = letGo_.get_future().share();
  std::atomic<bool> releasedOnce_ = false;
  std::atomic<int> started_ = 0;
  std::atomic<int> ended_ = 0;
};

}  // namespace floordraw::testing
