// The one interface between a main window and the core's request logic: what
// a draw request needs of the window, whatever draws it on screen.
//
// The main window's names are the ones the program's window has always had:
// the form TForm1 and its controls numbered by kind, Label1..Label6, Edit1
// (the start floor), Edit2 (the end floor), Edit3 (the count), Button1 (开始抽奖！)
// and Memo1 (the result list), with handlers named after the control and
// event, Button1Click and Label6Click (the link to the maker's page). Both
// windows keep them, so that a window, its tests and its documentation name
// the same things.
#pragma once

#include <cstdint>
#include <string>

#include "core/draw/draw.h"
#include "core/draw/draw_services.h"
#include "core/text/message.h"

namespace floordraw {

class JobControl;

enum class Field { StartFloor, EndFloor, DrawCount };  // Edit1, Edit2, Edit3

class DrawWindow {
 public:
  virtual ~DrawWindow() = default;
  virtual std::u16string ReadField(Field field) = 0;
  virtual void ClearResults() = 0;
  // Modal, owned by the window; returns once dismissed.
  virtual void ShowMessage(const Message& message) = 0;
  // One line per winner after the lines already listed, in order; all or none.
  virtual void ShowWinners(Winners winners) = 0;
  // Starts the job and returns once it has stopped, keeping the window live
  // meanwhile with its controls disabled and a progress dialog from which the
  // user can cancel. On any way out the job has stopped and the window is
  // as it was.
  virtual void RunJob(JobControl& job) = 0;
};

}  // namespace floordraw
