/*
 * Takes a draw request from the window's fields to its result list. Request validates and
 * converts, Draw plans and checks storage, and Work binds the plan to the random source for the
 * job. The source is either one given to the constructor or a generator made by Seed, and one of
 * them must be there before a job is built.
 */
#include "core/session/draw_session.h"

#include <new>
#include <stdexcept>
#include <utility>

#include "core/text/convert.h"
#include "core/text/errors.h"
#include "core/text/texts.h"

namespace floordraw {

DrawSession::DrawSession(DrawWindow& window, DrawServices services, RandomSource* source)
    : window_(window), services_(std::move(services)) {
  // Without a source the variant stays empty, and Work throws until Seed has run.
  if (source) random_ = source;
}

void DrawSession::Seed(std::uint32_t seed) {
  if (!std::holds_alternative<RandomSource*>(random_)) random_.emplace<SplitMixSource>(seed);
}

void DrawSession::Request() {
  if (Drawing()) return;
  for (const Field field : {Field::StartFloor, Field::EndFloor, Field::DrawCount}) {
    if (window_.ReadField(field).empty()) {
      window_.ShowMessage(
          Message{texts::kMissingInput, texts::kMissingInputCaption, MessageKind::Information});
      return;
    }
  }
  window_.ClearResults();
  // The count is converted first, so when several fields are bad the error names the count's text.
  const std::int32_t DrawCount = StrToInt(window_.ReadField(Field::DrawCount));
  const std::int32_t EndFloor = StrToInt(window_.ReadField(Field::EndFloor));
  const std::int32_t StartFloor = StrToInt(window_.ReadField(Field::StartFloor));
  Draw(StartFloor, EndFloor, DrawCount);
}

// The returned work holds a plain pointer, which may point into random_. It must not outlive the
// session, nor may Seed replace the generator while it is in use.
DrawJob::Work DrawSession::Work(const DrawPlan& plan) {
  RandomSource* source = nullptr;
  if (auto* generator = std::get_if<SplitMixSource>(&random_)) source = generator;
  if (auto* given = std::get_if<RandomSource*>(&random_)) source = *given;
  if (!source) throw std::logic_error("draw before the random source was seeded");
  return [source, plan](DrawProgress& progress) { return DrawWinners(plan, *source, &progress); };
}

void DrawSession::Draw(std::int32_t StartFloor, std::int32_t EndFloor, std::int32_t DrawCount) {
  if (Drawing()) return;
  const auto checked = PlanDraw(StartFloor, EndFloor, DrawCount);
  if (const auto* refusal = std::get_if<Message>(&checked)) {
    window_.ShowMessage(*refusal);
    return;
  }
  const auto& plan = std::get<DrawPlan>(checked);
  CheckStorage(plan, StorageLimitsFor(services_, capacity_));
  // A count of zero still goes through the refusals and the storage check, but starts no job.
  if (plan.count == 0) return;

  DrawJob job(static_cast<std::uint64_t>(plan.count), Work(plan), services_.startThread);
  // The job is run through closing_, the same gate that Drawing and Cancel consult.
  closing_.Watch(job, [this](JobControl& j) { window_.RunJob(j); });
  auto winners = job.Finish();
  if (!winners) return;
  try {
    window_.ShowWinners(std::move(*winners));
  } catch (const std::bad_alloc&) {
    // Gives a failure to list the winners the program's own out-of-memory text.
    throw EOutOfMemory();
  }
}

}  // namespace floordraw
