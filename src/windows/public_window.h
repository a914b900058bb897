// The public draw's window: three steps (announce before the thread closes,
// draw after it, verify for the audience) laid out as group boxes over one
// PublicDrawSession. The window forwards its buttons and edits to the session
// and shows what it holds whenever it says it changed; draws and
// verifications run through RunModalJob as the main window's draws do. It
// behaves as a dialog: the dialog manager moves the focus, Enter presses the
// step's button, Esc closes.
#pragma once

#include <windows.h>

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "controls.h"
#include "core/draw/draw.h"
#include "core/public/public_session.h"
#include "result_list.h"
#include "system_calls.h"

namespace floordraw::windows_app {

inline constexpr wchar_t kPublicDrawClass[] = L"TPublicDrawForm";
inline constexpr wchar_t kVerifyClass[] = L"TVerifyForm";
inline constexpr wchar_t kRoundClass[] = L"TRoundForm";

// The verification dialog's controls; 关闭 is IDCANCEL.
enum VerifyControlId : int {
  kVerifyRecordId = 301,
  kVerifyStatusId,
  kVerifyOpenId,
  kVerifyClearId,
  kVerifyRunId,
  kVerifyReportId
};

// The round dialog's controls; 确定 and 取消 are IDOK and IDCANCEL.
enum RoundControlId : int { kRoundTimeId = 321, kRoundLineId };

struct PublicWindowSeams {
  SystemCalls calls;
  int dpi = 96;
  DrawServices services;
  std::chrono::milliseconds progressDelay{500};
};

// What closing asked for did.
enum class CloseOutcome { Closed, Stays, AfterDraw };

class PublicWindow final : private PublicDrawView {
 public:
  // Built and shown; the number fields start as `numbers` (none: empty).
  // `closed` is called once the window has gone.
  PublicWindow(HINSTANCE instance, const PublicWindowSeams& seams,
               const std::optional<std::u16string> (&numbers)[3], std::function<void()> closed);
  ~PublicWindow() override;
  PublicWindow(const PublicWindow&) = delete;
  PublicWindow& operator=(const PublicWindow&) = delete;

  HWND Handle() const { return handle_; }
  const ResultList& Results() const { return *results_; }

  // Brought to the front, restored if minimised.
  void Raise() const;
  // As the close box: asks first when a record was never saved; a draw is
  // cancelled and the window goes once it has stopped.
  CloseOutcome Close();
  // Its share of the message loop, as TForm1::PreTranslateMessage.
  bool PreTranslateMessage(MSG& message);

  // Step one.
  HWND First = nullptr;
  HWND Last = nullptr;
  HWND Count = nullptr;
  HWND Exclude = nullptr;
  HWND Source = nullptr;
  HWND RoundButton = nullptr;  // beside the source, picks a drand round
  HWND AnnounceButton = nullptr;
  HWND Announcement = nullptr;
  HWND CopyPostButton = nullptr;
  // Step two.
  HWND Value = nullptr;
  HWND DrawButton = nullptr;
  HWND WinnerList = nullptr;
  HWND ReplacementButton = nullptr;
  HWND Record = nullptr;
  HWND CopyRecordButton = nullptr;
  HWND SaveRecordButton = nullptr;
  // Step three.
  HWND VerifyButton = nullptr;
  HWND OpenPageButton = nullptr;

 private:
  class VerifyDialog;
  class RoundDialog;
  template <class T>
  friend LRESULT CALLBACK DispatchToObject(HWND, UINT, WPARAM, LPARAM);

  const SystemCalls& Calls() const { return calls_; }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnCommand(UINT id, UINT code, HWND control);
  void Press(HWND button);
  void Build(const std::optional<std::u16string> (&numbers)[3]);
  // Each field's edit.
  std::array<std::pair<PublicField, HWND>, 6> Fields() const;
  std::optional<PublicField> FieldOf(HWND edit) const;
  HWND ControlOf(PublicField field) const;
  void CopyPost();
  void CopyRecord();
  void SaveRecord();
  void OpenVerification();
  // The verification page shipped beside the program, in the default browser.
  void OpenPage();
  // The drand round for the closing time, put in the source as typed.
  void PickRound();
  // Asks about a record never saved; true when it may go.
  bool MayDiscardRecord();

  std::u16string ReadField(PublicField field) override;
  void ShowRefusal(const Refusal& refusal) override;
  void RunDrawJob(JobControl& job) override;
  void Changed() override;

  SystemCalls calls_;
  std::chrono::milliseconds progressDelay_;
  PublicDrawSession session_;
  std::function<void()> closed_;
  HWND handle_ = nullptr;
  FocusKeeper focus_;
  Font font_;
  Scale scale_;
  std::optional<ResultList> results_;
  VerifyDialog* verify_ = nullptr;  // while the verification dialog is open
  RoundDialog* round_ = nullptr;    // while the round dialog is open
  bool closeAsked_ = false;         // during the running job
};

}  // namespace floordraw::windows_app
