// The public draw's window: three steps (announce before the thread closes,
// draw after it, verify for the audience) laid out as group boxes over one
// PublicDrawSession. The window forwards its buttons and edits to the session
// and shows the view state it computes whenever it says it changed; draws and
// verifications run through RunModalJob as the main window's draws do, and
// the session says what a close does. It behaves as a dialog: the dialog
// manager moves the focus, Enter presses the step's button, Esc closes.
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
#include "core/session/close_rule.h"
#include "layout.h"
#include "result_list.h"
#include "round_dialog.h"
#include "system_calls.h"
#include "verify_dialog.h"

namespace floordraw::windows_app {

inline constexpr wchar_t kPublicDrawClass[] = L"TPublicDrawForm";

struct PublicDrawSeams {
  SystemCalls calls;
  // The window it opens beside: on its monitor's work area.
  HWND mainWindow = nullptr;
  int dpi = 96;
  DrawServices services;
  std::chrono::milliseconds progressDelay{500};
};

class PublicDrawWindow final : private PublicDrawView {
 public:
  // Built and shown; the number fields start as `numbers` (none: empty).
  // `closed` is called once the window has gone.
  PublicDrawWindow(HINSTANCE instance, const PublicDrawSeams& seams,
                   const std::optional<std::u16string> (&numbers)[3], std::function<void()> closed);
  ~PublicDrawWindow() override;
  PublicDrawWindow(const PublicDrawWindow&) = delete;
  PublicDrawWindow& operator=(const PublicDrawWindow&) = delete;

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
  HWND FirstEdit = nullptr;
  HWND LastEdit = nullptr;
  HWND CountEdit = nullptr;
  HWND ExcludeEdit = nullptr;
  HWND SourceEdit = nullptr;
  HWND RoundButton = nullptr;  // beside the source, picks a drand round
  HWND AnnounceButton = nullptr;
  HWND AnnouncementView = nullptr;
  HWND CopyPostButton = nullptr;
  // Step two.
  HWND ValueEdit = nullptr;
  HWND DrawButton = nullptr;
  HWND WinnersList = nullptr;
  HWND ReplacementButton = nullptr;
  HWND RecordView = nullptr;
  HWND CopyRecordButton = nullptr;
  HWND CopyLinkButton = nullptr;
  HWND SaveRecordButton = nullptr;
  // Step three.
  HWND VerifyButton = nullptr;
  HWND OpenPageButton = nullptr;

 private:
  // The window's controls. Not 1 or 2: the dialog manager reports Enter and
  // Esc as IDOK and IDCANCEL.
  enum ControlId : int {
    kFirstId = 201,
    kLastId,
    kCountId,
    kExcludeId,
    kSourceId,
    kAnnounceId,
    kAnnouncementId,
    kCopyPostId,
    kValueId,
    kDrawId,
    kWinnersId,
    kReplacementId,
    kRecordId,
    kCopyRecordId,
    kSaveRecordId,
    kVerifyId,
    kOpenPageId,
    kRoundId,
    kCopyLinkId,
  };
  template <class T>
  friend LRESULT CALLBACK DispatchToObject(HWND, UINT, WPARAM, LPARAM);

  const SystemCalls& Calls() const { return calls_; }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnCommand(UINT id, UINT code, HWND control);
  void Press(HWND button);
  // The labels and frames, which the layout places too.
  struct Labels {
    HWND announceStep, first, last, count, exclude, source, announcement;
    HWND drawStep, value, results, record;
    HWND verifyStep;
  };
  void BuildAnnounceStep(const Builder& make, Labels& labels);
  void BuildDrawStep(const Builder& make, Labels& labels);
  void BuildVerifyStep(const Builder& make, Labels& labels);
  Box Arrangement(const Labels& labels) const;
  Box AnnounceArrangement(const Labels& labels, int column) const;
  Box DrawArrangement(const Labels& labels, int column) const;
  // A label as wide as the edits' column, which starts after the widest.
  Extent InColumn(HWND label, int column) const;
  // A text box's height for `lines` lines, in 96-dpi units.
  int BoxHeight(int lines) const;
  // Each field's edit, in the order of the steps.
  std::array<std::pair<PublicField, HWND>, 6> Fields() const;
  std::optional<PublicField> FieldOf(HWND edit) const;
  HWND ControlOf(PublicField field) const;
  void CopyPostClick();
  // The record with its link after it, for a post.
  void CopyRecordClick();
  // The record's link alone; a record too large for one is told so.
  void CopyLinkClick();
  void SaveRecordClick();
  void VerifyClick();
  // The verification page shipped beside the program, in the default browser.
  void OpenPageClick();
  // The drand round for the closing time, put in the source as typed.
  void RoundClick();
  // The core's ClosePublicDraw, its question put in a box over this window.
  CloseOutcome AskClose(bool boxOpen);

  std::u16string ReadField(PublicField field) override;
  void ShowRefusal(const Refusal& refusal) override;
  void ShowNote(std::u16string_view note) override;
  void RunJob(JobControl& job) override;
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
  WindowLayout layout_;
  VerifyDialog* verifyDialog_ = nullptr;  // while the verification dialog is open
  RoundDialog* roundDialog_ = nullptr;    // while the round dialog is open
};

}  // namespace floordraw::windows_app
