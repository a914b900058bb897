/*
 * Decides whether the public draw window and the main window may close, the second by asking the
 * first.
 */
#include "core/session/close_rule.h"

namespace floordraw {

CloseOutcome ClosePublicDraw(PublicDrawSession& session, bool boxOpen,
                             const std::function<bool(const Question&)>& confirm) {
  const CloseStep step = session.AskClose();
  // Tested before `boxOpen`, so a close waiting for a job is reported as such even under an open
  // box.
  if (step == CloseStep::AfterJob) return CloseOutcome::AfterJob;
  if (boxOpen) return CloseOutcome::Stays;
  if (step == CloseStep::AskFirst && !confirm(UnsavedCloseQuestion())) return CloseOutcome::Stays;
  return CloseOutcome::Closed;
}

bool MainWindowClose::MayClose(const std::function<CloseOutcome()>& closePublic) {
  // Forgets any earlier wait, which PublicGone would otherwise still report.
  afterPublic_ = false;
  if (!closePublic) return true;
  const CloseOutcome outcome = closePublic();
  afterPublic_ = outcome == CloseOutcome::AfterJob;
  return outcome == CloseOutcome::Closed;
}

}  // namespace floordraw
