/*
 * Runs the steps of verifying a record and tells the caller, through VerifyStep, what to show
 * again. Steps that change the held record pass through Shown, which drops the old report; Verify
 * then fills it from the session.
 */
#include "core/public/record_verification.h"

#include <optional>
#include <utility>

#include "core/text/texts.h"

namespace floordraw {

VerifyStep RecordVerification::Shown(bool taken) {
  // A report on another record would mislead.
  report_.clear();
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
  // Read before Paste, which may drop the data held.
  const bool held = input_.HoldsData();
  const bool taken = input_.Paste(text);
  if (!taken && !held) return {};
  return Shown(taken);
}

VerifyStep RecordVerification::Verify() {
  std::optional<std::u16string> report = session_.Verify(input_.Record());
  if (!report) return {};
  report_ = std::move(*report);
  return {.report = true};
}

}  // namespace floordraw
