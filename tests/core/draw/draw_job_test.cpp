#include "core/draw/draw_job.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include "core/text/errors.h"

namespace floordraw {
namespace {

using namespace std::chrono_literals;

// Waits for the job to stop, as a window's loop does; a job that never stops
// fails the test instead of hanging it.
bool WaitUntilStopped(const JobControl& job) {
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!job.Stopped() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  return job.Stopped();
}

// Reports progress until cancelled, then holds on to the thread, as freeing
// a hundred million winners would, until it goes out of scope.
struct SlowToLetGo {
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  std::atomic<bool> returned = false;

  // The worker must be done with this before it goes.
  ~SlowToLetGo() {
    gate.set_value();
    while (!returned) std::this_thread::sleep_for(1ms);
  }

  DrawJob::Work Work() {
    return [this](DrawProgress& progress) -> std::optional<Winners> {
      std::uint64_t drawn = 0;
      while (progress.Continue(++drawn % 1000, 1000)) std::this_thread::sleep_for(100us);
      opened.wait();
      returned = true;
      return std::nullopt;
    };
  }
};

TEST(DrawJob, FinishedJobGivesItsWinnersAndProgress) {
  DrawJob job(3, [](DrawProgress& progress) -> std::optional<Winners> {
    progress.Continue(3, 3);
    return Winners{7, 8, 9};
  });
  job.Start();
  ASSERT_TRUE(WaitUntilStopped(job));
  EXPECT_EQ(job.Drawn(), 3u);
  const auto winners = job.Finish();
  ASSERT_TRUE(winners);
  EXPECT_EQ(*winners, (Winners{7, 8, 9}));
}

TEST(DrawJob, CancelStopsTheJobWithoutWaitingForTheWorkerToEnd) {
  SlowToLetGo work;
  {
    DrawJob job(1000, work.Work());
    job.Start();
    job.Cancel();
    EXPECT_TRUE(WaitUntilStopped(job));
    EXPECT_FALSE(job.Finish());
  }
  // The job is gone while its worker still holds on.
  EXPECT_FALSE(work.returned);
}

TEST(DrawJob, LeavingWithoutACancelStopsTheJobToo) {
  SlowToLetGo work;
  {
    DrawJob job(1000, work.Work());
    job.Start();
    job.StopNow();
    EXPECT_TRUE(job.Stopped());
    EXPECT_FALSE(job.Finish());
  }
  EXPECT_FALSE(work.returned);
}

TEST(DrawJob, FailureOnTheWorkerIsRethrownOnFinish) {
  DrawJob job(1, [](DrawProgress&) -> std::optional<Winners> { throw EOutOfMemory(); });
  job.Start();
  ASSERT_TRUE(WaitUntilStopped(job));
  EXPECT_THROW(job.Finish(), EOutOfMemory);
}

// A cancel the user gave as the draw finished still counts: nothing is shown.
TEST(DrawJob, CancelAfterTheFinishStillGivesNothing) {
  DrawJob job(1, [](DrawProgress&) -> std::optional<Winners> { return Winners{1}; });
  job.Start();
  ASSERT_TRUE(WaitUntilStopped(job));
  job.Cancel();
  EXPECT_FALSE(job.Finish());
}

TEST(DrawJob, NoThreadLeavesAJobThatEndsAtOnce) {
  bool ran = false;
  DrawJob job(
      1,
      [&ran](DrawProgress&) -> std::optional<Winners> {
        ran = true;
        return Winners{1};
      },
      [](std::function<void()>) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      });
  EXPECT_THROW(job.Start(), std::system_error);
  EXPECT_TRUE(job.Stopped());
  EXPECT_FALSE(job.Finish());
  EXPECT_FALSE(ran);
}

// The wake comes once, from the worker, before a wait for the stop returns.
TEST(DrawJob, WakesOnceWhenItStops) {
  SlowToLetGo work;
  std::atomic<int> wakes = 0;
  std::thread::id wokeOn;
  {
    DrawJob job(1000, work.Work());
    job.Start([&] {
      ++wakes;
      wokeOn = std::this_thread::get_id();
    });
    job.StopNow();
    EXPECT_EQ(wakes, 1);
    EXPECT_NE(wokeOn, std::this_thread::get_id());
  }
  EXPECT_EQ(wakes, 1);
}

// A result of its own, as a verification has: kept when the job finishes,
// and when it is cancelled, freed on the worker that made it, not on the UI.
struct Verdict {
  int value = 0;
  std::shared_ptr<std::promise<std::thread::id>> freedOn;
  Verdict(int v, std::shared_ptr<std::promise<std::thread::id>> p)
      : value(v), freedOn(std::move(p)) {}
  Verdict(const Verdict& other) = default;
  Verdict(Verdict&& other) noexcept = default;
  Verdict& operator=(Verdict&&) noexcept = default;
  ~Verdict() {
    if (freedOn) freedOn->set_value(std::this_thread::get_id());
  }
};

TEST(Job, GivesAResultOfAnyTypeAndFreesACancelledOneOnTheWorker) {
  Job<std::string> finished(1, [](DrawProgress&) -> std::optional<std::string> { return "met"; });
  finished.Start();
  ASSERT_TRUE(WaitUntilStopped(finished));
  EXPECT_EQ(finished.Finish(), "met");

  auto freed = std::make_shared<std::promise<std::thread::id>>();
  auto freedOn = freed->get_future();
  {
    Job<Verdict> cancelled(1000, [freed](DrawProgress& progress) -> std::optional<Verdict> {
      while (progress.Continue(1, 1000)) std::this_thread::sleep_for(100us);
      return Verdict(2, freed);
    });
    cancelled.Start();
    cancelled.Cancel();
    ASSERT_TRUE(WaitUntilStopped(cancelled));
    EXPECT_FALSE(cancelled.Finish());
  }
  freed.reset();
  ASSERT_EQ(freedOn.wait_for(30s), std::future_status::ready);
  EXPECT_NE(freedOn.get(), std::this_thread::get_id());
}

}  // namespace
}  // namespace floordraw
