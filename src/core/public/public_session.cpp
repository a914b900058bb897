/*
 * Carries a public draw from the window's fields to a finished record, and recomputes a record
 * handed in for checking. The parameters become an announcement, the announcement and the public
 * value become a plan, and a job turns the plan into floors and a record. Each stage rests on the
 * one before, so Drop clears the later ones whenever an earlier one is replaced or edited. Run
 * fills plan, floors and record together, once its job has delivered. Announcing, drawing and
 * verifying do nothing while a job is running.
 */
#include "core/public/public_session.h"

#include <algorithm>
#include <utility>

#include "core/public/post_texts.h"
#include "core/public/public_record.h"
#include "core/public/record_keys.h"
#include "core/public/record_link.h"
#include "core/public/report_texts.h"
#include "core/text/digits.h"
#include "core/text/line_ends.h"
#include "core/text/texts.h"
#include "core/text/utf.h"

namespace floordraw {

namespace {

// Floors a record lists, for the progress of recomputing them.
std::uint64_t ClaimedFloors(std::string_view record) {
  std::uint64_t floors = 0;
  LineSplitter lines(record);
  for (std::string_view line; lines.Next(line);) {
    line = TrimBlanks(line);
    if (!KeyValue(line, RecordKey::WinnerList) && !KeyValue(line, RecordKey::ReplacementList)) {
      continue;
    }
    // The two key names hold no digit, so a line without one lists no floors and adds nothing, not
    // even the one counted below.
    if (line.find_first_of("0123456789") == std::string_view::npos) continue;
    floors += 1;
    // One floor more than the commas: "winners: 17,203,5" adds 1 above and 2 here.
    for (const char c : line) floors += c == ',';
  }
  return floors;
}

}  // namespace

// Parses under the rules of the First field and writes the digits anew from the integer, so the
// text returned is the number itself and not the spelling it was typed in.
std::optional<std::u16string> NumberFromMainWindow(std::u16string_view text) {
  const auto number = ParseNumberField(text, PublicField::First);
  const auto* value = std::get_if<std::int32_t>(&number);
  if (!value) return std::nullopt;
  std::u16string digits;
  AppendInt(digits, *value);
  return digits;
}

std::u16string PreviewText(std::string_view text, std::size_t maxLineChars) {
  std::u16string shown;
  // Only the lines a box breaks at LF are cut to length.
  LineSplitter lines(text, 0, true);
  for (std::string_view line; lines.Next(line);) {
    const std::size_t fits = Utf8PrefixFor(line, maxLineChars);
    if (fits < line.size()) {
      // A comma is one byte, never inside a character, in UTF-8 as in UTF-16.
      const auto items = 1 + static_cast<std::uint64_t>(std::count(line.begin(), line.end(), ','));
      // The search may match a comma at index `fits` itself, just past the prefix, because the cut
      // leaves the comma out. For "1,22,333" with room for 4 characters it finds the comma at
      // index 4 and shows "1,22" with a note of 3 items.
      std::size_t cut = line.rfind(',', fits);
      // A long line with no comma to cut at, such as a source, is cut at the limit, between
      // characters.
      if (cut == std::string_view::npos) cut = fits;
      shown += FromUtf8(line.substr(0, cut));
      shown += texts::kPreviewCutOpen;
      AppendInt(shown, items);
      shown += texts::kPreviewCutClose;
    } else {
      shown += FromUtf8(line);
    }
    if (lines.Ended()) shown += u'\n';
  }
  return shown;
}

PublicDrawSession::PublicDrawSession(PublicDrawView& view, PublicDrawServices services)
    : view_(view), services_(std::move(services)) {}

// Works on locals until everything has parsed, so a refusal leaves the current announcement and
// draw as they were. Fields are checked in the order of the array, and the first refusal is the
// one shown.
void PublicDrawSession::Announce() {
  if (Drawing()) return;
  std::int32_t numbers[3];
  const PublicField numberFields[] = {PublicField::First, PublicField::Last, PublicField::Count};
  for (int i = 0; i < 3; ++i) {
    const auto number = ParseNumberField(view_.ReadField(numberFields[i]), numberFields[i]);
    if (const auto* refusal = std::get_if<Refusal>(&number)) {
      view_.ShowRefusal(*refusal);
      return;
    }
    numbers[i] = std::get<std::int32_t>(number);
  }
  const std::u16string exclude = view_.ReadField(PublicField::Exclude);
  const std::u16string source = view_.ReadField(PublicField::Source);
  auto announced = floordraw::Announce({.first = numbers[0],
                                        .last = numbers[1],
                                        .count = numbers[2],
                                        .exclude = exclude,
                                        .source = source});
  if (const auto* refusal = std::get_if<Refusal>(&announced)) {
    view_.ShowRefusal(*refusal);
    return;
  }
  auto& announcement = std::get<Announcement>(announced);
  // Asked here, as the text below is built here, because the announcement is moved into the
  // session before the note is shown.
  const bool noRound = NamesNoDrandRound(announcement);
  std::string text = FingerprintedAnnouncement(announcement, services_.sha256);
  // The same announcement again keeps the draw made from it.
  if (text != announcementText_) {
    // Has to precede the two assignments, since it resets the same members.
    Drop(true);
    announcement_ = std::move(announcement);
    announcementText_ = std::move(text);
    view_.Changed();
  }
  // Over the announcement it is about, which the host may still change.
  if (noRound) view_.ShowNote(texts::kDrandNoRoundNote);
}

// Plans with no replacements, so drawing again after some were added yields the winners alone. A
// refused value leaves the earlier draw in place.
void PublicDrawSession::Draw() {
  if (Drawing() || !announcement_) return;
  auto planned = PlanPublicDraw(*announcement_, view_.ReadField(PublicField::Value), 0);
  if (const auto* refusal = std::get_if<Refusal>(&planned)) {
    view_.ShowRefusal(*refusal);
    return;
  }
  Run(std::move(std::get<PublicPlan>(planned)));
}

// Takes the announcement and value from the plan already drawn, not from the fields, and runs the
// whole draw again with one replacement more: after 2 it plans for 3.
void PublicDrawSession::AddReplacement() {
  if (Drawing() || !plan_) return;
  auto planned =
      PlanPublicDraw(plan_->announcement, FromUtf8(plan_->value), plan_->replacements + 1);
  if (const auto* refusal = std::get_if<Refusal>(&planned)) {
    view_.ShowRefusal(*refusal);
    return;
  }
  Run(std::move(std::get<PublicPlan>(planned)));
}

void PublicDrawSession::Run(PublicPlan plan) {
  const StorageLimits limits = StorageLimitsFor(services_.draw, capacity_);
  CheckPublicStorage(plan, limits);
  // Both counts are widened before the addition, so the sum cannot overflow a 32-bit integer. 5
  // winners and 2 replacements give the job a total of 7.
  const auto wanted = static_cast<std::uint64_t>(plan.announcement.count) +
                      static_cast<std::uint64_t>(plan.replacements);
  // The job's function holds copies of all it needs, because a cancelled job may still be running
  // after this call has returned.
  DrawJob job(
      wanted,
      [plan, limits, sha256 = services_.sha256](DrawProgress& progress) {
        return DrawPublic(plan, sha256, limits, &progress);
      },
      services_.draw.startThread);
  closing_.Watch(job, [this](JobControl& j) { view_.RunJob(j); });
  auto floors = job.Finish();
  // Without a result nothing below runs, so the session still holds what it held before. The
  // record is then written first, while plan and floors have not yet been moved away.
  if (!floors) return;
  record_ = RecordText(plan, *floors, services_.sha256);
  floors_ = std::move(*floors);
  plan_ = std::move(plan);
  unsaved_ = true;
  view_.Changed();
}

void PublicDrawSession::FieldEdited(PublicField field) {
  const bool parameter = field != PublicField::Value;
  // Nothing is dropped or redrawn on screen when nothing rests on the field: editing the public
  // value before a draw has no effect here.
  if (parameter ? !announcement_ : !plan_) return;
  Drop(parameter);
  view_.Changed();
}

// Leaves telling the view to the caller. Clearing unsaved_ with the record keeps a later close
// from asking about a record that is gone.
void PublicDrawSession::Drop(bool announcement) {
  if (announcement) {
    announcement_.reset();
    announcementText_.clear();
  }
  plan_.reset();
  floors_ = Winners();
  record_.clear();
  unsaved_ = false;
}

std::optional<std::u16string> PublicDrawSession::Verify(std::string record) {
  const std::optional<RecordOutcome> outcome = VerifyOutcome(std::move(record));
  if (!outcome) return std::nullopt;
  return VerificationReport(*outcome);
}

// Touches neither the session's own draw nor its record, so checking another record loses nothing.
std::optional<RecordOutcome> PublicDrawSession::VerifyOutcome(std::string record) {
  if (Drawing()) return std::nullopt;
  // Counted before the record is moved into the job below.
  const std::uint64_t claimed = ClaimedFloors(record);
  // Verifying lists nothing, so the list's limits do not bound it.
  const StorageLimits limits = StorageLimitsFor(services_.draw, {0, UINT64_MAX});
  Job<RecordOutcome> job(
      claimed,
      [record = std::move(record), limits, sha256 = services_.sha256](DrawProgress& progress) {
        return VerifyRecord(record, sha256, limits, &progress);
      },
      services_.draw.startThread);
  closing_.Watch(job, [this](JobControl& j) { view_.RunJob(j); });
  return job.Finish();
}

// A running job is considered first: even with an unsaved record the answer is AfterJob.
CloseStep PublicDrawSession::AskClose() {
  if (!closing_.Ask()) return CloseStep::AfterJob;
  return unsaved_ ? CloseStep::AskFirst : CloseStep::Now;
}

// The texts are copies, but `floors` is a span over floors_, so a state must not be used after the
// next draw or drop.
PublicViewState PublicDrawSession::ViewState() const {
  const bool announced = Announced();
  const bool drawn = Drawn();
  return {.announcement = FromUtf8(announcementText_),
          .floors = floors_,
          .winnerCount = WinnerCount(),
          .record = PreviewText(record_),
          .copyPost = announced,
          .draw = announced,
          .replacement = drawn,
          .copyRecord = drawn,
          .copyLink = drawn,
          .saveRecord = drawn};
}

std::string PublicDrawSession::AnnouncementPost() const {
  if (!announcement_) return {};
  return floordraw::AnnouncementPost(announcementText_);
}

// floors_ holds replacements after the winners: with a count of 5 and 7 floors this gives 5. The
// minimum keeps the result within the list.
std::size_t PublicDrawSession::WinnerCount() const {
  if (!plan_) return 0;
  return std::min(floors_.size(), static_cast<std::size_t>(plan_->announcement.count));
}

std::string PublicDrawSession::RecordWithLineEnds(std::string_view lineEnd) const {
  return lineEnd == "\n" ? record_ : WithCrLf(record_);
}

std::string PublicDrawSession::RecordPost() const {
  return floordraw::RecordPost(record_);
}

std::optional<std::string> PublicDrawSession::RecordLink() const {
  return floordraw::RecordLink(record_);
}

}  // namespace floordraw
