// The verification dialog's logic, whatever draws it: what is verified (a
// RecordInput), the report shown, and the dialog's Open, Clear, paste and
// Verify as calls that say what the dialog shows again. The verification
// itself runs as the session's job, over the dialog.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/public/floor_lookup.h"
#include "core/public/public_session.h"
#include "core/public/verify_dialog_input.h"

namespace floordraw {

// What a step asks of the dialog.
struct VerifyStep {
  bool input = false;                // show the record box and its status line again
  bool report = false;               // show the report again
  bool taken = false;                // a paste was taken as data: the box must not lay it out
  std::u16string_view warning = {};  // refused: a warning to show, nothing changed
};

class RecordVerification {
 public:
  explicit RecordVerification(PublicDrawSession& session) : session_(session) {}

  // The record box's text as typed, lines ending in "\n".
  void Typed(std::u16string text) { input_.SetTyped(std::move(text)); }
  // A file's bytes and its name.
  VerifyStep Open(std::string bytes, std::u16string name);
  VerifyStep Clear();
  VerifyStep Paste(std::u16string_view text);
  // Runs the verification; a cancelled one leaves the report as it was.
  VerifyStep Verify();

  const RecordInput& Input() const { return input_; }
  const std::u16string& Report() const { return report_; }
  // After a record verified, the dialog asks for a floor ("我的楼层："),
  // answered at each edit of the field; the field goes with the report.
  bool AsksFloor() const { return floors_.has_value(); }
  std::u16string FloorAnswer(std::u16string_view field) const;
  bool Running() const { return session_.Drawing(); }

  // Closing the dialog: during a verification, it is cancelled and the close
  // put off until it has returned.
  CloseGate& Closing() { return session_.Closing(); }

 private:
  VerifyStep Shown(bool taken = false);

  PublicDrawSession& session_;
  RecordInput input_;
  std::u16string report_;
  std::optional<RecordFloors> floors_;
};

}  // namespace floordraw
