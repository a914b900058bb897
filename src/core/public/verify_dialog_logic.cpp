/*
 * Carries the dialog's steps from the record box to the session and back, answering each with what
 * to show again. The report and the floors answer for one record, so Shown drops both when the
 * input changes and Verify sets both together.
 */
#include "core/public/verify_dialog_logic.h"

#include <optional>
#include <utility>

#include "core/public/report_texts.h"
#include "core/text/texts.h"

namespace floordraw {

VerifyStep RecordVerification::Shown(bool taken) {
  // A report on another record would mislead.
  report_.clear();
  floors_.reset();
  return {.input = true, .report = true, .taken = taken};
}

VerifyStep RecordVerification::Open(std::string bytes, std::u16string name) {
  if (!input_.Open(std::move(bytes), std::move(name))) return {.warning = texts::kRecordNotText};
  return Shown();
}

VerifyStep RecordVerification::Clear() {
  input_.Clear();
  return Shown();
}

VerifyStep RecordVerification::Paste(std::u16string_view text) {
  // Asked before Paste, which clears held data; a typed paste over data must still redraw the box.
  const bool held = input_.HoldsData();
  const bool taken = input_.Paste(text);
  if (!taken && !held) return {};
  return Shown(taken);
}

VerifyStep RecordVerification::Verify() {
  std::optional<RecordOutcome> outcome = session_.VerifyOutcome(input_.Record());
  if (!outcome) return {};
  report_ = VerificationReport(*outcome);
  // Moved out last, since the report is written from the whole outcome.
  floors_ = std::move(outcome->floors);
  return {.report = true};
}

std::u16string RecordVerification::FloorAnswer(std::u16string_view field) const {
  return floors_ ? floordraw::FloorAnswer(*floors_, field) : std::u16string();
}

}  // namespace floordraw
