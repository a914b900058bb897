// The main window. TForm1 lays out the eleven controls and binds them to the
// core: its handlers call the core's DrawSession, which reads the fields,
// shows boxes and winners and runs draw jobs through this window's DrawWindow
// side. A draw job runs inside RunJob: the window disabled as under a
// modal dialog, a local message loop until the job stops, and a progress
// window once it has taken a moment. Message boxes and the shell are reached
// through SystemCalls, so tests can watch them. Every handler runs inside
// RunHandler, and the window procedure catches whatever else escapes, so no
// exception ever crosses into the system. The public draw's window is opened
// from the result list's context menu and the system menu; the main window
// keeps it, and its close asks that window to close first (MainWindowClose).
// TForm1, Edit1, Button1Click and the rest: see core/session/window.h.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "controls.h"
#include "core/session/close_rule.h"
#include "core/session/draw_session.h"
#include "core/session/window.h"
#include "platform/services.h"
#include "public_window.h"
#include "result_list.h"
#include "system_calls.h"

namespace floordraw::windows_app {

// What tests put in place of the system and of time.
struct TForm1Seams {
  SystemCalls calls = RealSystemCalls();
  int dpi = 0;                     // pixels per inch; none: the screen's
  RandomSource* random = nullptr;  // none: the generator, seeded by FormCreate
  DrawServices services = platform::SystemDrawServices();
  std::chrono::milliseconds progressDelay{500};
  std::uint64_t maxLines = 0;  // none: as many as the result list can show
};

class TForm1 final : private DrawWindow {
 public:
  // Builds the window, hidden, and runs FormCreate.
  explicit TForm1(HINSTANCE instance, const TForm1Seams& seams = {});
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  HWND Handle() const { return handle_; }

  HWND Label1 = nullptr;
  HWND Edit1 = nullptr;
  HWND Label2 = nullptr;
  HWND Edit2 = nullptr;
  HWND Label3 = nullptr;
  HWND Edit3 = nullptr;
  HWND Button1 = nullptr;
  HWND Label4 = nullptr;
  HWND Label5 = nullptr;
  HWND Label6 = nullptr;
  HWND Memo1 = nullptr;
  const ResultList& Results() const { return *results_; }

  void Button1Click();
  void FormCreate();
  void Label6Click();
  void DrawFloors(std::int32_t StartFloor, std::int32_t EndFloor, std::int32_t DrawCount);

  // The window's part of the message loop: Tab and Shift+Tab move the focus,
  // Enter and Esc reach the window as commands. True when the message was
  // handled here. The public draw's window takes its own share.
  bool PreTranslateMessage(MSG& message);

  // The public draw's window: opened, or raised when it is open already.
  void OpenPublicDraw();
  // None while it is not open.
  PublicDrawWindow* PublicDraw() const { return publicDraw_.get(); }

 private:
  template <class T>
  friend LRESULT CALLBACK DispatchToObject(HWND, UINT, WPARAM, LPARAM);

  // The constructor's steps, in order.
  void CreateFonts(int dpi);
  void CreateFrame(HINSTANCE instance);
  void CreateLabels();
  void CreateInputs();  // the edits and Button1
  void CreateResults(std::uint64_t maxLines);
  void AddPublicDrawToSystemMenu();

  const SystemCalls& Calls() const { return calls_; }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnCommand(WPARAM wParam, LPARAM lParam);
  // Label6's blue text and hand cursor; none for other controls.
  std::optional<LRESULT> LinkLook(UINT message, WPARAM wParam, LPARAM lParam);
  void OnActivate(WPARAM wParam);
  // False while the draw or the public draw's window must go first: the
  // draw is cancelled, the public draw's window asked as the core's
  // MainWindowClose says.
  bool ReadyToClose();

  SystemCalls calls_;
  std::chrono::milliseconds progressDelay_;
  DrawServices services_;
  int dpi_ = 96;
  DrawSession session_;
  HWND handle_ = nullptr;
  HWND focus_ = nullptr;  // the control that had the focus when the window was left
  Font font_;
  Font linkFont_;
  Scale scale_;
  std::optional<ResultList> results_;  // Memo1
  MainWindowClose closeRule_;
  std::unique_ptr<PublicDrawWindow> publicDraw_;

  // What the session asks of the window.
  std::u16string ReadField(Field field) override;
  void ClearResults() override;
  void ShowMessage(const Message& message) override;
  void ShowWinners(Winners winners) override;
  void RunJob(JobControl& job) override;
};

// The application's main window, set by the entry; closing it ends the
// message loop.
extern TForm1* Form1;

}  // namespace floordraw::windows_app
