// A main window's draw requests: the path from the draw button to the lines
// of the result list. The window's handler calls Request; Request reads the
// fields, refuses or converts them and calls Draw; Draw checks the plan and
// the storage, hands the window a DrawJob to run, and gives it the winners.
#pragma once

#include <cstdint>
#include <variant>

#include "core/draw/draw_job.h"
#include "core/draw/draw_services.h"
#include "core/draw/plan.h"
#include "core/draw/random.h"
#include "core/session/window.h"

namespace floordraw {

class DrawSession {
 public:
  // `source` none: the generator, once Seed has started it.
  DrawSession(DrawWindow& window, DrawServices services, RandomSource* source = nullptr);

  // Starts the generator, once per run; a source given in its place stays.
  void Seed(std::uint32_t seed);

  // What the window's result list can take; none: no limit.
  void SetResultCapacity(ResultListCapacity capacity) { capacity_ = capacity; }

  // The draw button: the notice when a field is empty; otherwise clear the
  // result list, convert the count, the end floor and the start floor, and
  // draw. Conversion and draw failures propagate to the window's error box.
  // A request that arrives while a draw runs is ignored.
  void Request();

  // Refuses with a warning box, or draws and shows one line per winner after
  // the last is drawn. Nothing is shown on a refusal, a failure or a cancel.
  void Draw(std::int32_t StartFloor, std::int32_t EndFloor, std::int32_t DrawCount);

  bool Drawing() const { return closing_.Running(); }
  // Stops the running draw, if any.
  void Cancel() { closing_.Cancel(); }
  // Closing the window while it draws.
  CloseGate& Closing() { return closing_; }

 private:
  DrawJob::Work Work(const DrawPlan& plan);

  DrawWindow& window_;
  DrawServices services_;
  ResultListCapacity capacity_{0, UINT64_MAX};
  std::variant<std::monostate, SplitMixSource, RandomSource*> random_;
  CloseGate closing_;
};

}  // namespace floordraw
