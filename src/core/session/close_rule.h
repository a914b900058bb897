// Closing the windows: the public draw window's close, whatever asks for it,
// and the main window's while the public draw window is open. Both systems'
// windows follow these, so a record never saved is never dropped without a
// question and the main window never leaves the public draw behind.
#pragma once

#include <functional>
#include <utility>

#include "core/public/post_texts.h"
#include "core/public/public_session.h"

namespace floordraw {

// What asking a window to close did.
enum class CloseOutcome {
  Closed,    // it goes
  Stays,     // the user kept it, or a box over it must be answered first
  AfterJob,  // its running job is cancelled; it closes once the job has stopped
};

// The public draw window asked to close, by its close box, Esc or the main
// window: a running job is cancelled and the close put off until it stops;
// with a box of its own open (`boxOpen`) it stays; a record never saved goes
// only when `confirm` answers yes to UnsavedCloseQuestion.
CloseOutcome ClosePublicDraw(PublicDrawSession& session, bool boxOpen,
                             const std::function<bool(const Question&)>& confirm);

// The main window's close while the public draw window may be open: that
// window is asked first, as its own close box asks it, and the main window
// goes only once it has gone. A public window put off by its job goes when
// the job stops, and the main window's close is then done again.
class MainWindowClose {
 public:
  // True when the main window may go now. `closePublic` asks the public
  // window to close; empty while none is open.
  bool MayClose(const std::function<CloseOutcome()>& closePublic);
  // The public window has gone: true when the main window's close waited
  // for it and is to be done now.
  bool PublicGone() { return std::exchange(afterPublic_, false); }

 private:
  bool afterPublic_ = false;
};

}  // namespace floordraw
