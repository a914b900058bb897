// The draw of distinct winning floors. DrawFloors is what the window calls;
// CheckDraw and DrawWinners are its two halves, for a window that draws off
// its UI thread and shows the lines itself afterwards.
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "random.h"

namespace floordraw {

enum class MessageKind { Information, Warning, Error };

// A modal box with one OK button, owned by the main window.
struct Message {
  std::u16string_view text;
  std::u16string_view caption;
  MessageKind kind;

  friend bool operator==(const Message&, const Message&) = default;
};

// A request that passed the range and count tests.
struct DrawPlan {
  std::int32_t start;
  std::uint64_t total;  // floors in the range: 1 to 2^32
  std::int32_t count;   // below total; may be negative, which the storage step refuses
};

// The range refusal, the count refusal (in that order), or the plan.
std::variant<Message, DrawPlan> CheckDraw(std::int32_t StartFloor, std::int32_t EndFloor,
                                          std::int32_t DrawCount);

struct MemoryBudget {
  // What the machine can really provide now, in bytes.
  std::uint64_t available = std::numeric_limits<std::uint64_t>::max();
  // What the result list will hold for each winner it is given.
  std::uint64_t resultBytesPerWinner = 0;
};

// Bytes a draw needs at its peak: the winners, the membership set and the
// result list's share.
std::uint64_t DrawMemoryNeed(const DrawPlan& plan, const MemoryBudget& budget);

// The storage step alone, at once and before any long work: ERangeError for a
// negative count or a block the platform cannot address, EOutOfMemory when
// the budget cannot cover the draw.
void CheckStorage(const DrawPlan& plan, const MemoryBudget& budget);

class DrawProgress {
 public:
  virtual ~DrawProgress() = default;
  // Called every few thousand candidates during a draw; false cancels it.
  virtual bool Continue(std::uint64_t drawn, std::uint64_t wanted) = 0;
};

// A draw's progress as a worker thread reports it and a UI thread reads it,
// with the UI's cancel flag as the answer.
class SharedDrawProgress final : public DrawProgress {
 public:
  explicit SharedDrawProgress(const std::atomic<bool>& cancel) : cancel_(cancel) {}
  bool Continue(std::uint64_t drawn, std::uint64_t) override {
    drawn_.store(drawn, std::memory_order_relaxed);
    return !cancel_.load(std::memory_order_relaxed);
  }
  std::uint64_t Drawn() const { return drawn_.load(std::memory_order_relaxed); }

 private:
  const std::atomic<bool>& cancel_;
  std::atomic<std::uint64_t> drawn_ = 0;
};

// The winners in draw order: exactly those a linear scan of the winners drawn
// so far would give from the same random numbers, one request per candidate.
// Throws ERangeError for a negative count or a block the platform cannot
// address, EOutOfMemory when the budget or the allocator says no. Empty when
// cancelled.
std::optional<std::vector<std::int32_t>> DrawWinners(const DrawPlan& plan, RandomSource& random,
                                                     const MemoryBudget& budget = {},
                                                     DrawProgress* progress = nullptr);

// "幸运楼层：%d".
std::u16string FormatResultLine(std::int32_t floor);
void AppendResultLine(std::u16string& out, std::int32_t floor);

// What DrawFloors needs of the main window.
class DrawWindow {
 public:
  virtual ~DrawWindow() = default;
  virtual void ShowMessage(const Message& message) = 0;
  // One line per winner, in order, all or none.
  virtual void AppendResults(std::span<const std::int32_t> winners) = 0;
  // Bytes the result list holds for each line it is given.
  virtual std::uint64_t ResultBytesPerWinner() const = 0;
};

// How a window runs DrawWinners: on its own thread with a progress dialog,
// for instance. Empty when the user cancelled.
class DrawRunner {
 public:
  virtual ~DrawRunner() = default;
  virtual std::optional<std::vector<std::int32_t>> Run(const DrawPlan& plan, RandomSource& random,
                                                       const MemoryBudget& budget) = 0;
};

struct DrawContext {
  RandomSource& random;
  DrawWindow& window;
  std::uint64_t availableMemory = std::numeric_limits<std::uint64_t>::max();
  DrawProgress* progress = nullptr;  // used when there is no runner
  DrawRunner* runner = nullptr;      // none: DrawWinners right here
};

// Refuses with a warning box, or draws and appends one line per winner after
// the last is drawn. Nothing is appended on a refusal, a failure or a cancel.
void DrawFloors(std::int32_t StartFloor, std::int32_t EndFloor, std::int32_t DrawCount,
                DrawContext& context);

}  // namespace floordraw
