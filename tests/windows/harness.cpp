// Runs every registered window test under wine and closes with the line
// "N passed, N failed", which CI reads. The first argument is the program
// itself, for the tests that start it as a process; a second one runs only
// the tests whose names hold it, so a release can be tried alone.
#include "harness.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace floordraw::windows_tests {

namespace {

// The name and file pointers are kept, not copied, so they must last as long as the program, as
// string literals do. File and line decide the running order.
struct Test {
  const char* name;
  TestBody body;
  const char* file;
  int line;
};

// Built on first use: registrars in other files may run before this file's
// statics are initialised.
std::vector<Test>& Tests() {
  static std::vector<Test> tests;
  return tests;
}

// RunAll sets this to zero before each test; Expect and a caught exception add to it.
int failuresInTest = 0;
// Stays empty when no program argument was given; ProgramPath then throws.
std::wstring program;

// Either separator counts, so the name comes out the same whichever way the path is written.
const char* FileName(const char* path) {
  const char* name = path;
  for (const char* at = path; *at; ++at)
    if (*at == '/' || *at == '\\') name = at + 1;
  return name;
}

// Keeps a null argument apart from an empty string in the recorded shell calls, and copies the
// text, since the caller's buffer may not outlive the call.
std::optional<std::wstring> Optional(const wchar_t* text) {
  return text ? std::optional<std::wstring>(text) : std::nullopt;
}

// Kept at file scope because a timer callback is given no pointer to the caller's data.
// WhileRunning sets both before its timer starts.
std::function<bool()> pollAct;
bool pollDone = false;

// Runs whenever a message loop dispatches the timer, including one inside the action. Once the act
// has returned true it is not called again.
void CALLBACK Poll(HWND, UINT, UINT_PTR, DWORD) {
  if (!pollDone && pollAct) pollDone = pollAct();
}

}  // namespace

// A null body registers nothing, so that test is neither run nor counted.
Registrar::Registrar(const char* name, TestBody body, const char* file, int line) {
  if (body) Tests().push_back({name, body, file, line});
}

// Records and returns without throwing, so the test carries on after a failure. Code that depends
// on the condition must check it again itself.
void Expect(bool ok, const char* what, const char* file, int line) {
  if (!ok) {
    ++failuresInTest;
    std::printf("    %s:%d: %s\n", FileName(file), line, what);
  }
}

// A test that loops over cases compares this before and after each one, to name the case that
// failed.
int FailureCount() {
  return failuresInTest;
}

// The first call only measures, the second writes. The length is passed explicitly, so no
// terminator is counted. Empty text returns early because the conversion rejects a length of zero.
std::string Narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

// RunAll catches the exception, so a test that needs the program fails with this message while the
// others still run.
const std::wstring& ProgramPath() {
  if (program.empty())
    throw std::runtime_error("no program given: the one argument is the program to start");
  return program;
}

// The functions hold this Recorder's address, so it must stay in place and outlive whatever uses
// them. Overrides such as programPath and workArea are read at each call, so a test may set them
// after the form exists.
SystemCalls Recorder::Calls() {
  const SystemCalls real = windows_app::RealSystemCalls();
  auto realProgramPath = real.programPath;
  return SystemCalls{
      .messageBox =
          [this](HWND owner, const wchar_t* text, const wchar_t* caption, UINT style) {
            boxes.push_back({owner, text, caption, style});
            // The box is already recorded here, so the first one has size 1 and takes answers[0].
            // With two answers, a third box falls through to the default.
            if (boxes.size() <= answers.size()) return answers[boxes.size() - 1];
            // The mask drops the icon bits, so a yes/no box is recognised whatever icon it has.
            return (style & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
          },
      .shellExecute =
          [this](HWND owner, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                 const wchar_t* directory, int show) {
            shellCalls.push_back({owner, Optional(verb), Optional(file), Optional(parameters),
                                  Optional(directory), show});
          },
      .saveFileDialog =
          [this](HWND, const wchar_t* fileName) {
            offeredNames.push_back(fileName);
            return savePath;
          },
      .openFileDialog = [this](HWND) { return openPath; },
      .programPath = [this,
                      realProgramPath] { return programPath ? *programPath : realProgramPath(); },
      .workArea =
          [this, realWorkArea = real.workArea](HWND owner) {
            workAreaOwners.push_back(owner);
            return workArea ? *workArea : realWorkArea(owner);
          },
  };
}

// Returns as soon as the queue is empty; it does not wait for messages still to come.
void Pump(TForm1& form) {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // A quit posted by one form is dropped here, so it cannot linger and end a message loop in a
    // later test.
    if (message.message == WM_QUIT) continue;
    // The form sees each message first, and one it takes is not dispatched again.
    if (!form.PreTranslateMessage(message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

// The caller's calls and services.availableMemory are replaced here; the other seams pass through.
// Without a function the form is told of a fixed 4 GiB, so results do not hang on the machine's
// free memory.
Shown::Shown(TForm1Seams seams, std::function<std::uint64_t()> availableMemory) {
  seams.calls = recorder.Calls();
  seams.services.availableMemory =
      availableMemory ? std::move(availableMemory) : [] { return std::uint64_t{4} << 30; };
  form = std::make_unique<TForm1>(GetModuleHandleW(nullptr), seams);
  ShowWindow(form->Handle(), SW_SHOWNORMAL);
  SetForegroundWindow(form->Handle());
  Pump(*form);
}

// Builds lParam as the keyboard would: repeat count 1, scan code from bit 16, and for the release
// bits 30 and 31 set. The messages are only posted; nothing happens until they are pumped.
void PostKey(HWND window, WORD key) {
  const UINT scan = MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
  PostMessageW(window, WM_KEYDOWN, key, static_cast<LPARAM>(1 | (scan << 16)));
  PostMessageW(window, WM_KEYUP, key, static_cast<LPARAM>(1 | (scan << 16) | 0xC0000000u));
}

// Posted key messages do not change the thread's key state, so a held Shift or Ctrl is written
// into it by hand, 0x80 meaning down. Pump must run before the old state is put back, as handlers
// read it while they handle the key.
void PressKey(TForm1& form, WORD key, BYTE held) {
  BYTE keys[256];
  GetKeyboardState(keys);
  const BYTE shift = keys[VK_SHIFT];
  const BYTE control = keys[VK_CONTROL];
  keys[VK_SHIFT] = held == VK_SHIFT ? 0x80 : 0;
  keys[VK_CONTROL] = held == VK_CONTROL ? 0x80 : 0;
  SetKeyboardState(keys);
  // The key goes to the focused control, so a test must set the focus first.
  PostKey(GetFocus(), key);
  Pump(form);
  keys[VK_SHIFT] = shift;
  keys[VK_CONTROL] = control;
  SetKeyboardState(keys);
}

void Fill(TForm1& form, const wchar_t* start, const wchar_t* end, const wchar_t* count) {
  SetWindowTextW(form.Edit1, start);
  SetWindowTextW(form.Edit2, end);
  SetWindowTextW(form.Edit3, count);
}

// BM_CLICK is sent, not posted, so the click's handler has returned before Pump clears what it
// left queued.
void Click(TForm1& form) {
  SendMessageW(form.Button1, BM_CLICK, 0, 0);
  Pump(form);
}

RECT ClientRectOf(HWND control) {
  RECT rect;
  GetWindowRect(control, &rect);
  // Passing the rectangle as two points converts both corners from screen to parent coordinates in
  // one call.
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::wstring Text(HWND window) {
  // One extra unit leaves room for the terminator. The reported length may exceed the real one, so
  // the text is cut to what was actually copied.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// A control using the system font answers WM_GETFONT with null; the result then stays all zeros.
LOGFONTW FontOf(HWND control) {
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
  return font;
}

// Comparing with the whole mask means that every bit asked for must be set, not just one.
bool HasStyle(HWND window, LONG_PTR style) {
  return (GetWindowLongPtrW(window, GWL_STYLE) & style) == style;
}

bool SetClipboardText(HWND owner, const std::wstring& text) {
  if (!OpenClipboard(owner)) return false;
  EmptyClipboard();
  // CF_UNICODETEXT must end in a null, hence the extra unit, and clipboard memory must be movable.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  std::copy_n(text.c_str(), text.size() + 1, static_cast<wchar_t*>(GlobalLock(memory)));
  GlobalUnlock(memory);
  // From here the system owns the memory, so it is not freed.
  SetClipboardData(CF_UNICODETEXT, memory);
  CloseClipboard();
  return true;
}

// Binary mode keeps line ends as they are on disk. A file that cannot be opened gives the same
// empty string as an empty one.
std::string FileBytes(const std::wstring& path) {
  std::string bytes;
  if (FILE* file = _wfopen(path.c_str(), L"rb")) {
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
      bytes.append(buffer, got);
    std::fclose(file);
  }
  return bytes;
}

std::wstring ClipboardText() {
  std::wstring text;
  if (!OpenClipboard(nullptr)) return L"(clipboard busy)";
  // The clipboard owns this handle: the text is copied out before closing, and the memory is not
  // freed.
  if (HANDLE memory = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* units = static_cast<const wchar_t*>(GlobalLock(memory))) {
      text = units;
      GlobalUnlock(memory);
    }
  }
  CloseClipboard();
  return text;
}

// Calls act about every 10 ms while action runs, until it returns true. The action must dispatch
// messages, or the timer never fires.
void WhileRunning(const std::function<void()>& action, std::function<bool()> act) {
  pollAct = std::move(act);
  pollDone = false;
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, Poll);
  action();
  KillTimer(nullptr, timer);
  pollAct = nullptr;
}

int LineCount(HWND list) {
  return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
}

std::wstring Line(HWND list, int row) {
  wchar_t buffer[64] = {};
  LVITEMW item{};
  item.pszText = buffer;
  item.cchTextMax = 64;
  const auto length = static_cast<std::size_t>(SendMessageW(
      list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
  // The control may point pszText at its own text instead of filling the buffer, so the line is
  // read through the item.
  return std::wstring(item.pszText, length);
}

// One line without the prefix or with other characters in its number empties the whole result, so
// a check on the size catches it.
std::vector<long long> ResultFloors(HWND list) {
  const std::wstring prefix = L"幸运楼层：";
  std::vector<long long> floors;
  for (int row = 0, rows = LineCount(list); row < rows; ++row) {
    const std::wstring line = Line(list, row);
    if (!line.starts_with(prefix)) return {};
    const std::wstring number = line.substr(prefix.size());
    if (number.empty() || number.find_first_not_of(L"-0123456789") != std::wstring::npos) return {};
    floors.push_back(std::stoll(number));
  }
  return floors;
}

void Select(HWND list, int row) {
  LVITEMW item{};
  // The mask names the state bits that may change; without it the new state would be ignored.
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

int SelectedCount(HWND list) {
  return static_cast<int>(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0));
}

// The style alone does not prove the bar is visible, so the state of the bar itself, rgstate[0],
// is checked too.
bool ScrollBarShown(HWND list) {
  SCROLLBARINFO bar{};
  bar.cbSize = sizeof bar;
  return (GetWindowLongPtrW(list, GWL_STYLE) & WS_VSCROLL) != 0 &&
         GetScrollBarInfo(list, OBJID_VSCROLL, &bar) &&
         (bar.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN)) == 0;
}

namespace {

int RunAll(const char* programArgument, const char* only) {
  if (programArgument)
    program.assign(programArgument, programArgument + std::strlen(programArgument));
  // ctest hands over a Unix path; wine shows the Unix root as drive Z:.
  if (program.starts_with(L"/")) {
    // For example, /build/app.exe becomes Z:\build\app.exe.
    std::replace(program.begin(), program.end(), L'/', L'\\');
    program = L"Z:" + program;
  }

  std::vector<Test>& tests = Tests();
  // The order in which files register their tests is not fixed, so sorting by file and line makes
  // each run the same.
  std::sort(tests.begin(), tests.end(), [](const Test& a, const Test& b) {
    const int byFile = std::strcmp(a.file, b.file);
    return byFile != 0 ? byFile < 0 : a.line < b.line;
  });
  int passed = 0;
  int failed = 0;
  for (const Test& test : tests) {
    if (only && !std::strstr(test.name, only)) continue;
    failuresInTest = 0;
    // An exception ends its own test as a failure, and the loop goes on to the next.
    try {
      test.body();
    } catch (const std::exception& e) {
      std::printf("    threw: %s\n", e.what());
      ++failuresInTest;
    }
    std::printf("%s %s\n", failuresInTest == 0 ? "ok  " : "FAIL", test.name);
    (failuresInTest == 0 ? passed : failed)++;
  }
  std::printf("%d passed, %d failed\n", passed, failed);
  // A name that matches nothing must not pass for a run.
  return failed == 0 && passed > 0 ? 0 : 1;
}

}  // namespace

}  // namespace floordraw::windows_tests

int main(int argc, char** argv) {
  return floordraw::windows_tests::RunAll(argc > 1 ? argv[1] : nullptr,
                                          argc > 2 ? argv[2] : nullptr);
}
