// Step three of the public draw: a record pasted or opened, verified by the
// session, the report shown below it. Modal over the public draw's window. A
// record taken as data (a file, a large paste) stays what is verified, shown
// cut short in the read-only box with a line naming it, until 清除 or another
// paste. What it holds and each step's effect are the core's
// RecordVerification; the dialog shows what a step says changed.
#pragma once

#include <windows.h>

#include <chrono>

#include "controls.h"
#include "core/public/verify_dialog_logic.h"
#include "layout.h"
#include "system_calls.h"

namespace floordraw::windows_app {

inline constexpr wchar_t kVerifyClass[] = L"TVerifyForm";

// The verification dialog's controls; 关闭 is IDCANCEL.
enum VerifyControlId : int {
  kVerifyRecordId = 301,
  kVerifyStatusId,
  kVerifyOpenId,
  kVerifyClearId,
  kVerifyRunId,
  kVerifyReportId,
  kVerifyFloorId,
  kVerifyFloorAnswerId
};

class VerifyDialog {
 public:
  // Built hidden over `owner`, in its font and scale.
  VerifyDialog(HWND owner, const Scale& scale, HFONT font, const SystemCalls& calls,
               PublicDrawSession& session, std::chrono::milliseconds progressDelay);
  ~VerifyDialog();
  VerifyDialog(const VerifyDialog&) = delete;
  VerifyDialog& operator=(const VerifyDialog&) = delete;

  HWND Handle() const { return handle_; }
  const SystemCalls& Calls() const { return calls_; }

  // Until closed, with the owner disabled meanwhile.
  void Run();
  // A verification's job, run over this dialog.
  void RunJob(JobControl& job);

 private:
  template <class T>
  friend LRESULT CALLBACK DispatchToObject(HWND, UINT, WPARAM, LPARAM);

  Box Build(const Builder& make);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // The record box: a paste is offered to the verification first, and only
  // what it leaves reaches the box, so a record of megabytes is never laid out.
  static LRESULT CALLBACK RecordProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR id, DWORD_PTR data);
  // Closing during a verification cancels it; the dialog goes once it stops.
  void Close();
  void OpenFile();
  void ClearRecord();
  void VerifyRecord();
  // True when the clipboard's text was taken as data, or there was none.
  bool TakePaste();
  void Show(const VerifyStep& step);
  // The answer to the floor field, at each change of it.
  void AnswerFloor();

  HWND owner_;
  Scale scale_;
  HFONT font_;
  const SystemCalls& calls_;
  std::chrono::milliseconds progressDelay_;
  RecordVerification verification_;
  HWND handle_ = nullptr;
  HWND record_ = nullptr;
  HWND status_ = nullptr;
  HWND report_ = nullptr;
  // Under a verified verdict only: a floor typed, answered below at once.
  HWND floorLabel_ = nullptr;
  HWND floor_ = nullptr;
  HWND floorAnswer_ = nullptr;
  FocusKeeper focus_;
  WindowLayout layout_;
  bool done_ = false;
};

}  // namespace floordraw::windows_app
