// What the window tests share: a registry the tests add themselves to, the
// checks, recorders in place of MessageBoxW and ShellExecuteW, and ways to
// drive the window through its message loop and read it as its user does.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "windows/main_window.h"
#include "windows/system_calls.h"

namespace floordraw::windows_tests {

using windows_app::SystemCalls;
using windows_app::TForm1;
using windows_app::TForm1Seams;

// ---- registry and checks ---------------------------------------------------

using TestBody = void (*)();

// Adds a test to those main() runs; the order is by file and line, whatever
// order the linker runs the registrars in. A null body adds nothing.
struct Registrar {
  Registrar(const char* name, TestBody body, const char* file, int line);
};

#define WINDOW_TEST_JOIN2(a, b) a##b
#define WINDOW_TEST_JOIN(a, b) WINDOW_TEST_JOIN2(a, b)
#define WINDOW_TEST_BODY WINDOW_TEST_JOIN(WindowTest_, __LINE__)
// A test run only where `condition` holds, and compiled everywhere.
#define WINDOW_TEST_IF(name, condition)                                                         \
  static void WINDOW_TEST_BODY();                                                               \
  static const ::floordraw::windows_tests::Registrar WINDOW_TEST_JOIN(                          \
      windowTestRegistrar_, __LINE__){name, (condition) ? WINDOW_TEST_BODY : nullptr, __FILE__, \
                                      __LINE__};                                                \
  static void WINDOW_TEST_BODY()
#define WINDOW_TEST(name) WINDOW_TEST_IF(name, true)

void Expect(bool ok, const char* what, const char* file, int line);
#define EXPECT(condition) \
  ::floordraw::windows_tests::Expect((condition), #condition, __FILE__, __LINE__)

// Failed checks so far in the running test, so a table can name its failing case.
int FailureCount();

std::string Narrow(const std::wstring& text);

#define EXPECT_TEXT(actual, expected)                                                              \
  do {                                                                                             \
    const std::wstring a_ = (actual);                                                              \
    const std::wstring e_ = (expected);                                                            \
    if (a_ != e_)                                                                                  \
      std::printf("    got \"%s\", want \"%s\"\n", ::floordraw::windows_tests::Narrow(a_).c_str(), \
                  ::floordraw::windows_tests::Narrow(e_).c_str());                                 \
    EXPECT(a_ == e_);                                                                              \
  } while (0)

// The program under test, from the first argument; a test that asks for it
// fails when none was given.
const std::wstring& ProgramPath();

// ---- recorders in place of MessageBoxW and ShellExecuteW -------------------

struct Box {
  HWND owner;
  std::wstring text;
  std::wstring caption;
  UINT style;
};

struct ShellCall {
  HWND owner;
  std::optional<std::wstring> verb, file, parameters, directory;
  int show;
};

struct Recorder {
  std::vector<Box> boxes;
  std::vector<ShellCall> shellCalls;
  // The buttons the boxes are answered with, first to last; then IDYES for a
  // question and IDOK for the rest.
  std::vector<int> answers;
  // The file dialogs: the names offered to save as, and the paths chosen
  // (none: cancelled).
  std::vector<std::wstring> offeredNames;
  std::optional<std::wstring> savePath;
  std::optional<std::wstring> openPath;
  // The program's path, as the windows are told; none: the test program's.
  std::optional<std::wstring> programPath;
  // The screen's work area, as the windows are told; none: the real one.
  // Each window that asked for it.
  std::optional<RECT> workArea;
  std::vector<HWND> workAreaOwners;

  SystemCalls Calls();
};

// ---- driving the window ----------------------------------------------------

// Handles what is queued the way the program's message loop does.
void Pump(TForm1& form);

// A window shown and active, its boxes and shell calls recorded. Its draws
// see a machine with 4 GiB to spare, whatever this one has, unless
// `availableMemory` says otherwise.
struct Shown {
  Recorder recorder;
  std::unique_ptr<TForm1> form;

  explicit Shown(TForm1Seams seams = {}, std::function<std::uint64_t()> availableMemory = nullptr);
};

void PostKey(HWND window, WORD key);
// The key to the focused control, with VK_SHIFT or VK_CONTROL held if given.
void PressKey(TForm1& form, WORD key, BYTE held = 0);
void Fill(TForm1& form, const wchar_t* start, const wchar_t* end, const wchar_t* count);
void Click(TForm1& form);

std::wstring Text(HWND window);
// Where a control stands in its parent's client area.
RECT ClientRectOf(HWND control);
LOGFONTW FontOf(HWND control);
bool HasStyle(HWND window, LONG_PTR style);

// A file's bytes; empty when it cannot be read.
std::string FileBytes(const std::wstring& path);

// False when the clipboard could not be opened.
bool SetClipboardText(HWND owner, const std::wstring& text);
std::wstring ClipboardText();

// Calls `act` every 10 ms from inside whatever message loop `action` runs,
// until it returns true. Checks come after the action: one failing inside a
// draw's loop would only make the draw run on.
void WhileRunning(const std::function<void()>& action, std::function<bool()> act);

// ---- reading the result list as its user sees it ---------------------------

int LineCount(HWND list);
std::wstring Line(HWND list, int row);
// The floors listed; empty when a line is not a result line.
std::vector<long long> ResultFloors(HWND list);
void Select(HWND list, int row);
int SelectedCount(HWND list);
// The list keeps its scroll bar whether or not its lines fit, as the memo did.
bool ScrollBarShown(HWND list);

}  // namespace floordraw::windows_tests
