// Behaviour of the Win32 window, run under wine: the window is built from the
// same library as the program, with recorders in place of MessageBoxW and
// ShellExecuteW, and driven through its message loop. Closes with the line
// "N passed, N failed". The one argument is the program itself, for the
// tests that start it as a process.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "application.h"
#include "core/errors.h"
#include "main_window.h"
#include "platform/memory.h"
#include "platform/seed.h"

using floordraw::windows_app::RunApplication;
using floordraw::windows_app::SystemCalls;
using floordraw::windows_app::TForm1;
using floordraw::windows_app::TForm1Seams;
using namespace std::chrono_literals;

// In the 32-bit program no block of 2^31 bytes or more can be expressed, so
// every count from 2^29 up must end in "Range check error" before any
// allocation; this build is compiled for i686 too, where it checks that.
static_assert(sizeof(void*) == 8 || PTRDIFF_MAX / sizeof(std::int32_t) < INT32_MAX);

namespace {

// ---- a small harness -------------------------------------------------------

int failures_in_test = 0;

// A failed check is counted and printed but does not end the test, so code after it still runs.
// Tests that go on to index a list such as boxes must therefore check its size again. main sets
// the counter to zero before each test and reads it afterwards.
void Expect(bool ok, const char* what, int line) {
  if (!ok) {
    ++failures_in_test;
    std::printf("    line %d: %s\n", line, what);
  }
}
// A macro, so that #condition gives the expression's own text and __LINE__ the line of the test.
// The preprocessor splits arguments at commas inside braces, so a braced list in a condition needs
// its own round brackets, as in menu.enabled == (std::vector<bool>{true, true}).
#define EXPECT(condition) Expect((condition), #condition, __LINE__)

std::string Narrow(const std::wstring& text) {
  // WideCharToMultiByte takes a length of 0 as an error, so empty text is answered before it is
  // called.
  if (text.empty()) return {};
  // The first call has no output buffer and only returns the number of UTF-8 bytes needed; the
  // second fills a string of that size. The length is passed explicitly, so no terminator is
  // counted or written.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

// Both arguments are copied into locals, so each is evaluated once even though it is compared and
// printed. The text EXPECT prints is always "a_ == e_", which is why the got and want values go
// out first. The do-while makes the macro one statement, usable after an if without braces.
#define EXPECT_TEXT(actual, expected)                                                       \
  do {                                                                                      \
    const std::wstring a_ = (actual);                                                       \
    const std::wstring e_ = (expected);                                                     \
    if (a_ != e_)                                                                           \
      std::printf("    got \"%s\", want \"%s\"\n", Narrow(a_).c_str(), Narrow(e_).c_str()); \
    EXPECT(a_ == e_);                                                                       \
  } while (0)

// ---- recorders in place of MessageBoxW and ShellExecuteW -------------------

struct Box {
  HWND owner;
  // The strings are copies, so they can be read after the call that passed the pointers has
  // returned.
  std::wstring text;
  std::wstring caption;
  UINT style;
};

// The four strings are optional because a null pointer and an empty string are different arguments
// to ShellExecuteW; LinkOpensTheWebPage requires parameters and directory to be null.
struct ShellCall {
  HWND owner;
  std::optional<std::wstring> verb, file, parameters, directory;
  int show;
};

// Building a std::wstring from a null pointer is undefined, so null becomes nullopt first.
std::optional<std::wstring> Optional(const wchar_t* text) {
  return text ? std::optional<std::wstring>(text) : std::nullopt;
}

struct Recorder {
  std::vector<Box> boxes;
  std::vector<ShellCall> shellCalls;

  // Both lambdas hold this recorder's address. It must stay where it is and outlive every window
  // or RunApplication call that was given the result.
  SystemCalls Calls() {
    return SystemCalls{
        .messageBox =
            [this](HWND owner, const wchar_t* text, const wchar_t* caption, UINT style) {
              // Only notes the call and returns at once: no box opens and no modal loop runs, so a
              // draw that ends in a message does not hold up the test.
              boxes.push_back({owner, text, caption, style});
            },
        .shellExecute =
            [this](HWND owner, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                   const wchar_t* directory, int show) {
              shellCalls.push_back({owner, Optional(verb), Optional(file), Optional(parameters),
                                    Optional(directory), show});
            },
    };
  }
};

// ---- driving the window ----------------------------------------------------

// Handles what is queued the way the program's message loop does.
void Pump(TForm1& form) {
  MSG message;
  // PeekMessageW returns zero on an empty queue, so Pump ends there, where GetMessageW would block
  // and hang the test.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // A quit request still queued on this thread is dropped, so it cannot stop the pumping before
    // the remaining messages are handled.
    if (message.message == WM_QUIT) continue;
    // The form sees each message before it is dispatched; when it returns true the message counts
    // as handled and goes no further. Skipping this step would leave out whatever keys the form
    // handles there.
    if (!form.PreTranslateMessage(message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

struct Shown {
  // Declared before form on purpose: members are destroyed in reverse order, so the recorder is
  // still there while the window goes down.
  Recorder recorder;
  std::unique_ptr<TForm1> form;

  explicit Shown(TForm1Seams seams = {}) {
    // Replaces whatever calls the caller put in; the other seams, such as random and
    // progressDelay, are passed on as given. Objects they point to must be declared before the
    // Shown in a test, so that they outlive it.
    seams.calls = recorder.Calls();
    form = std::make_unique<TForm1>(GetModuleHandleW(nullptr), seams);
    ShowWindow(form->Handle(), SW_SHOWNORMAL);
    // PressKey posts to the window that has the focus, so the form has to be the active window
    // before any key is sent.
    SetForegroundWindow(form->Handle());
    Pump(*form);
  }
};

// The key, with VK_SHIFT or VK_CONTROL held if given.
void PressKey(TForm1& form, WORD key, BYTE held = 0) {
  // Posted key messages do not change the thread's key state, so Shift and Control are set by hand
  // for code that asks GetKeyState. The state must last until Pump has handled the keys, and is
  // then put back so that the next key is not taken as Ctrl plus key.
  BYTE keys[256];
  GetKeyboardState(keys);
  const BYTE shift = keys[VK_SHIFT];
  const BYTE control = keys[VK_CONTROL];
  // The high bit, 0x80, marks a key as down. The modifier that was not asked for is cleared, so a
  // stray Shift cannot turn Tab into Shift+Tab.
  keys[VK_SHIFT] = held == VK_SHIFT ? 0x80 : 0;
  keys[VK_CONTROL] = held == VK_CONTROL ? 0x80 : 0;
  SetKeyboardState(keys);
  const UINT scan = MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
  // The low word is the repeat count 1 and bits 16 to 23 hold the scan code: Tab, scan code 0x0F,
  // gives 0x000F0001.
  PostMessageW(GetFocus(), WM_KEYDOWN, key, static_cast<LPARAM>(1 | (scan << 16)));
  // A release also sets bits 30 and 31, so Tab gives 0xC00F0001. Both messages are posted before
  // Pump runs, so they go to the same window even if the key press moves the focus.
  PostMessageW(GetFocus(), WM_KEYUP, key, static_cast<LPARAM>(1 | (scan << 16) | 0xC0000000u));
  Pump(form);
  keys[VK_SHIFT] = shift;
  keys[VK_CONTROL] = control;
  SetKeyboardState(keys);
}

std::wstring Text(HWND window) {
  // One unit more than the length leaves room for the terminator GetWindowTextW writes. The string
  // is then cut to the count actually copied: "42" is read into 3 units and ends up with 2.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// SetWindowTextW is not held to the digits-only filter that ES_NUMBER puts on typing, so tests can
// fill in values such as "-5" or "abc".
void Fill(TForm1& form, const wchar_t* start, const wchar_t* end, const wchar_t* count) {
  SetWindowTextW(form.Edit1, start);
  SetWindowTextW(form.Edit2, end);
  SetWindowTextW(form.Edit3, count);
}

void Click(TForm1& form) {
  // Sent, not posted: the call returns only when the button's handler is done, including any
  // message loop the draw runs meanwhile. Pump then handles what the draw left in the queue.
  SendMessageW(form.Button1, BM_CLICK, 0, 0);
  Pump(form);
}

// ---- reading the result list as its user sees it ---------------------------

int LineCount(HWND list) {
  return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
}

std::wstring Line(HWND list, int row) {
  // Room for 63 characters and a terminator; a longer line would come back cut short.
  wchar_t buffer[64] = {};
  LVITEMW item{};
  item.pszText = buffer;
  item.cchTextMax = 64;
  const auto length = static_cast<std::size_t>(SendMessageW(
      list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
  // Read through item.pszText and not through buffer, because a list view may point pszText at
  // text of its own instead of filling the caller's buffer.
  return std::wstring(item.pszText, length);
}

// The floors listed; empty when a line is not a result line.
std::vector<long long> ResultFloors(HWND list) {
  const std::wstring prefix = L"幸运楼层：";
  std::vector<long long> floors;
  for (int row = 0, rows = LineCount(list); row < rows; ++row) {
    const std::wstring line = Line(list, row);
    // One line that does not fit empties the whole answer, so a caller's check on the number of
    // floors fails instead of passing over the odd line.
    if (!line.starts_with(prefix)) return {};
    const std::wstring number = line.substr(prefix.size());
    // The minus sign is allowed because ranges may lie below zero: the text after the prefix may
    // be "-3", which gives -3. An empty number is turned away here because std::stoll would throw
    // on it.
    if (number.empty() || number.find_first_not_of(L"-0123456789") != std::wstring::npos) return {};
    floors.push_back(std::stoll(number));
  }
  return floors;
}

void Select(HWND list, int row) {
  LVITEMW item{};
  // Only the bits in stateMask change, and only on this row, so earlier rows stay selected and
  // calls add up: 13, 2 and 7 leave three lines selected. The focus mark moves each time and ends
  // on the last row given.
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

int SelectedCount(HWND list) {
  return static_cast<int>(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0));
}

// The list keeps its scroll bar whether or not its lines fit, as the memo did.
bool ScrollBarShown(HWND list) {
  SCROLLBARINFO bar{};
  // GetScrollBarInfo fails unless the structure's size is filled in first.
  bar.cbSize = sizeof bar;
  // The style alone does not show that the bar is on screen, so rgstate[0], the state of the bar
  // as a whole, is checked too. A greyed bar still counts as shown, because the unavailable state
  // is not tested.
  return (GetWindowLongPtrW(list, GWL_STYLE) & WS_VSCROLL) != 0 &&
         GetScrollBarInfo(list, OBJID_VSCROLL, &bar) &&
         (bar.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN)) == 0;
}

void SetClipboardText(HWND owner, const std::wstring& text) {
  // The clipboard is opened for a real window: EmptyClipboard makes that window the owner, and
  // with a null owner SetClipboardData would fail.
  OpenClipboard(owner);
  EmptyClipboard();
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  // The extra unit copies the terminator, which CF_UNICODETEXT needs to mark the end of the text.
  std::copy_n(text.c_str(), text.size() + 1, static_cast<wchar_t*>(GlobalLock(memory)));
  GlobalUnlock(memory);
  // From here the system owns the memory, so it is not freed.
  SetClipboardData(CF_UNICODETEXT, memory);
  CloseClipboard();
}

std::wstring ClipboardText() {
  std::wstring text;
  // A marker text instead of an empty string, so that a failed comparison shows that the clipboard
  // could not be opened and not that nothing was copied.
  if (!OpenClipboard(nullptr)) return L"(clipboard busy)";
  if (HANDLE memory = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* units = static_cast<const wchar_t*>(GlobalLock(memory))) {
      // Copies up to the first null, and does so before the unlock: the memory belongs to the
      // clipboard and may be used only until it is closed.
      text = units;
      GlobalUnlock(memory);
    }
  }
  CloseClipboard();
  return text;
}

// The times are printed and not checked, so a slow machine does not fail a test through them.
long long MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

RECT ClientRectOf(HWND control) {
  RECT rect;
  GetWindowRect(control, &rect);
  // A null source window means screen coordinates. The RECT is passed as two points, so both
  // corners are moved into the client area of the control's parent, the system in which the layout
  // is given.
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

bool Placed(HWND control, int left, int top, int width, int height) {
  const RECT r = ClientRectOf(control);
  return r.left == left && r.top == top && r.right - r.left == width && r.bottom - r.top == height;
}

LOGFONTW FontOf(HWND control) {
  LOGFONTW font{};
  // If the control reports no font, GetObjectW fills nothing and the LOGFONTW stays zeroed, so the
  // checks on face and height fail.
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
  return font;
}

bool HasStyle(HWND window, LONG_PTR style) {
  // True only when every bit of the mask is set. The negated checks therefore name one style at a
  // time: the negation of a combined mask would pass with just one of its bits missing.
  return (GetWindowLongPtrW(window, GWL_STYLE) & style) == style;
}

// ---- the tests -------------------------------------------------------------

void WindowFrameAndPlace() {
  Shown shown;
  HWND window = shown.form->Handle();
  wchar_t className[32] = {};
  GetClassNameW(window, className, 32);
  EXPECT_TEXT(className, L"TForm1");
  EXPECT_TEXT(Text(window), L"Quisbarn！博客楼层抽奖程序 1.0");
  EXPECT(HasStyle(window, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX));
  EXPECT(!HasStyle(window, WS_MAXIMIZEBOX));
  EXPECT(!HasStyle(window, WS_THICKFRAME));
  RECT client;
  GetClientRect(window, &client);
  EXPECT(client.right == 401 && client.bottom == 292);
  RECT frame;
  GetWindowRect(window, &frame);
  // Centred with whole-number division: a frame 407 wide on a screen 1024 wide starts at (1024 -
  // 407) / 2 = 308.
  EXPECT(frame.left == (GetSystemMetrics(SM_CXSCREEN) - (frame.right - frame.left)) / 2);
  EXPECT(frame.top == (GetSystemMetrics(SM_CYSCREEN) - (frame.bottom - frame.top)) / 2);
  ICONINFO icon{};
  EXPECT(GetIconInfo(reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICON)), &icon));
  BITMAP mask{};
  // The icon's size is read from its mask, which icons have whether they are coloured or not.
  GetObjectW(icon.hbmMask, sizeof mask, &mask);
  EXPECT(mask.bmWidth == 32);
  // GetIconInfo makes new bitmaps for the caller, who has to delete both; the icon itself belongs
  // to the window class and is left alone.
  DeleteObject(icon.hbmMask);
  DeleteObject(icon.hbmColor);
}

void ControlsLaidOut() {
  Shown shown;
  TForm1& f = *shown.form;
  EXPECT(Placed(f.Edit1, 72, 16, 45, 21));
  EXPECT(Placed(f.Edit2, 208, 16, 45, 21));
  EXPECT(Placed(f.Edit3, 344, 16, 45, 21));
  EXPECT(Placed(f.Button1, 104, 56, 189, 37));
  EXPECT(Placed(f.Memo1, 12, 132, 377, 117));
  EXPECT_TEXT(Text(f.Button1), L"开始抽奖！");
  const struct {
    HWND label;
    int left, top;
    const wchar_t* caption;
  } labels[] = {
      {f.Label1, 12, 20, L"起始楼层："},
      {f.Label2, 148, 20, L"终止楼层："},
      {f.Label3, 284, 20, L"抽奖数量："},
      {f.Label4, 12, 104, L"抽奖结果："},
      {f.Label5, 12, 264, L"程序制作：Quisbarn！"},
      {f.Label6, 276, 264, L"" FLOORDRAW_WEB_ADDRESS},
  };
  for (const auto& l : labels) {
    const RECT r = ClientRectOf(l.label);
    EXPECT(r.left == l.left && r.top == l.top);
    EXPECT(r.bottom - r.top == 13);  // one line of the 11-pixel font
    EXPECT_TEXT(Text(l.label), l.caption);
    EXPECT(!HasStyle(l.label, WS_TABSTOP));
  }
  // Sized to the caption: the credit line is longer than a field's label.
  EXPECT(ClientRectOf(f.Label5).right - 12 > ClientRectOf(f.Label1).right - 12);

  for (HWND control : {f.Label1, f.Edit1, f.Button1, f.Memo1, f.Label6}) {
    const LOGFONTW font = FontOf(control);
    EXPECT_TEXT(font.lfFaceName, L"Tahoma");
    EXPECT(font.lfHeight == -11);
    EXPECT((font.lfUnderline != 0) == (control == f.Label6));
  }
  // The message is sent by hand with a memory DC, so nothing needs to be painted: the window sets
  // its text colour on the DC it is given, and the test reads the colour back from there.
  HDC dc = CreateCompatibleDC(nullptr);
  SendMessageW(f.Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
               reinterpret_cast<LPARAM>(f.Label6));
  EXPECT(GetTextColor(dc) == RGB(0, 0, 255));
  DeleteDC(dc);
}

void ScaledOnceForADenserScreen() {
  Recorder recorder;
  // Built without Shown, so the window is measured without being shown. The 144 dpi come from the
  // seam and not from the screen the test runs on.
  TForm1 f(GetModuleHandleW(nullptr), {.calls = recorder.Calls(), .dpi = 144});
  // The font by the ratio of densities: 11 pixels at 96 dpi are 16.5 at 144.
  EXPECT(FontOf(f.Edit1).lfHeight == -17);
  EXPECT(FontOf(f.Label6).lfHeight == -17 && FontOf(f.Label6).lfUnderline);
  // Then everything by the scaled font's text height over the designed 13.
  HDC dc = GetDC(nullptr);
  // The text height depends on the font installed, so it is measured with the font the field
  // really uses and not written down as a number.
  SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(f.Edit1, WM_GETFONT, 0, 0)));
  SIZE zero{};
  GetTextExtentPoint32W(dc, L"0", 1, &zero);
  ReleaseDC(nullptr, dc);
  // MulDiv rounds to the nearest whole pixel: with a text height of 20, the width 401 becomes
  // 616.9, so 617, and the height 292 becomes 449.2, so 449.
  const auto scaled = [&](int pixels) { return MulDiv(pixels, zero.cy, 13); };
  // Guards the checks below: at a height of 13 the factor would be 1, and a window that had not
  // been scaled at all would pass them.
  EXPECT(zero.cy > 13);
  RECT client;
  GetClientRect(f.Handle(), &client);
  EXPECT(client.right == scaled(401) && client.bottom == scaled(292));
  EXPECT(Placed(f.Edit3, scaled(344), scaled(16), scaled(45), scaled(21)));
  EXPECT(Placed(f.Memo1, scaled(12), scaled(132), scaled(377), scaled(117)));
  const RECT label = ClientRectOf(f.Label5);
  EXPECT(label.left == scaled(12) && label.top == scaled(264) &&
         label.bottom - label.top == zero.cy);
}

void FieldsAndResultListStyles() {
  Shown shown;
  TForm1& f = *shown.form;
  for (HWND edit : {f.Edit1, f.Edit2, f.Edit3}) {
    EXPECT(HasStyle(edit, ES_NUMBER | WS_TABSTOP));
    EXPECT(!HasStyle(edit, ES_MULTILINE));
    // The limit has to be above 2147418112 characters, far beyond an edit field's default, so that
    // the field itself does not cut long input short.
    EXPECT(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0) > 0x7FFF0000);
    EXPECT(Text(edit).empty());
  }
  wchar_t className[32] = {};
  GetClassNameW(f.Memo1, className, 32);
  EXPECT_TEXT(className, WC_LISTVIEWW);
  // With LVS_OWNERDATA the list view keeps no text of its own and asks for each line when it needs
  // it. That is why its length can be set to a million lines without adding them one by one.
  EXPECT(HasStyle(
      f.Memo1, WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS));
  EXPECT(!HasStyle(f.Memo1, LVS_SINGLESEL));
  EXPECT(!HasStyle(f.Memo1, WS_HSCROLL));
  EXPECT((GetWindowLongPtrW(f.Memo1, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0);
  const auto extended = SendMessageW(f.Memo1, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
  EXPECT((extended & LVS_EX_FULLROWSELECT) != 0);
  EXPECT((extended & (LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES)) == 0);
  EXPECT(SendMessageW(f.Memo1, LVM_GETIMAGELIST, LVSIL_SMALL, 0) == 0);
  // One column across the field, up to the scroll bar.
  RECT client;
  GetClientRect(f.Memo1, &client);
  EXPECT(SendMessageW(f.Memo1, LVM_GETCOLUMNWIDTH, 0, 0) == client.right);
  LVCOLUMNW second{};
  second.mask = LVCF_WIDTH;
  // Asking for column 1 has to fail, which shows that column 0 is the only one.
  EXPECT(!SendMessageW(f.Memo1, LVM_GETCOLUMNW, 1, reinterpret_cast<LPARAM>(&second)));
  EXPECT(ScrollBarShown(f.Memo1));
  EXPECT(static_cast<COLORREF>(SendMessageW(f.Memo1, LVM_GETBKCOLOR, 0, 0)) ==
         GetSysColor(COLOR_WINDOW));
  EXPECT(LineCount(f.Memo1) == 0);
  EXPECT(GetFocus() == f.Edit1);
}

void TypingTakesDigitsOnlyButPasteTakesAll() {
  Shown shown;
  TForm1& f = *shown.form;
  // Sent straight to the field as typed characters, one by one, and the field must still be empty
  // after each. Minus and plus are refused as well as letters, although a pasted or preset minus
  // is kept.
  for (const wchar_t c : std::wstring(L"a-. +x")) {
    SendMessageW(f.Edit1, WM_CHAR, c, 1);
    EXPECT(Text(f.Edit1).empty());
  }
  SendMessageW(f.Edit1, WM_CHAR, L'4', 1);
  SendMessageW(f.Edit1, WM_CHAR, L'2', 1);
  EXPECT_TEXT(Text(f.Edit1), L"42");

  EXPECT(OpenClipboard(f.Handle()));
  EmptyClipboard();
  const std::wstring pasted = L" -1x";
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (pasted.size() + 1) * sizeof(wchar_t));
  std::copy_n(pasted.c_str(), pasted.size() + 1, static_cast<wchar_t*>(GlobalLock(memory)));
  GlobalUnlock(memory);
  SetClipboardData(CF_UNICODETEXT, memory);
  CloseClipboard();
  SendMessageW(f.Edit2, WM_PASTE, 0, 0);
  EXPECT_TEXT(Text(f.Edit2), L" -1x");
  // Text inserted by message is not filtered either, so the draw has to cope with contents that
  // are not digits; FailuresEndInTheErrorBoxAndTheWindowCarriesOn covers what happens then.
  SendMessageW(f.Edit3, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"$1F"));
  EXPECT_TEXT(Text(f.Edit3), L"$1F");
}

void DrawListsDistinctFloorsAndReplacesTheLast() {
  Shown shown;
  TForm1& f = *shown.form;
  Fill(f, L"1", L"100", L"5");
  Click(f);
  const std::vector<long long> first = ResultFloors(f.Memo1);
  EXPECT(first.size() == 5);
  // A set drops duplicates, so equal sizes mean that no floor was drawn twice.
  EXPECT(std::set<long long>(first.begin(), first.end()).size() == first.size());
  for (const long long floor : first) EXPECT(floor >= 1 && floor <= 100);
  EXPECT(ScrollBarShown(f.Memo1));

  // A reader with a short buffer gets the line cut short, and nothing past it.
  wchar_t buffer[8];
  // The marks show a write past the allowed length: units 4 to 7 must still be # afterwards.
  std::fill(std::begin(buffer), std::end(buffer), L'#');
  LVITEMW item{};
  item.pszText = buffer;
  // Four units hold three characters and the terminator, hence the three-character text expected
  // below.
  item.cchTextMax = 4;
  SendMessageW(f.Memo1, LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_TEXT(std::wstring(item.pszText), L"幸运楼");
  // The list view may answer with a pointer to its own text, and then the buffer proves nothing;
  // only when it was used do the marks have to be intact.
  EXPECT(item.pszText != buffer || std::wstring(buffer + 4, 4) == L"####");

  Fill(f, L"1", L"1000", L"200");  // more lines than fit
  Click(f);
  EXPECT(ResultFloors(f.Memo1).size() == 200);
  EXPECT(ScrollBarShown(f.Memo1));

  // Five floors lie between -5 and -1, so 4 is the largest count this range allows: the count must
  // be less than the number of floors.
  Fill(f, L"-5", L"-1", L"4");
  Click(f);
  const std::vector<long long> second = ResultFloors(f.Memo1);
  EXPECT(second.size() == 4);  // the last draw's lines are gone
  EXPECT(std::set<long long>(second.begin(), second.end()).size() == second.size());
  for (const long long floor : second) EXPECT(floor >= -5 && floor <= -1);
  EXPECT(ScrollBarShown(f.Memo1));
  EXPECT(shown.recorder.boxes.empty());
}

void MessageBoxesOwnedByTheWindow() {
  // The first two rows are refused before the old lines are cleared, the last two after. In the
  // third row the range 10 to 9 holds 0 floors and the count is 0, so the total would be too small
  // as well; the text expected shows that the order of the floors is checked first. In the last
  // row, 10 floors for 10 winners is already too few.
  const struct {
    const wchar_t *start, *end, *count;
    const wchar_t *text, *caption;
    UINT style;
    bool keepsLines;
  } cases[] = {
      {L"1", L"", L"3", L"必须要输入全部内容才能抽奖！", L"提示", 0x40, true},
      {L"", L"", L"", L"必须要输入全部内容才能抽奖！", L"提示", 0x40, true},
      {L"10", L"9", L"0", L"终止楼层不能小于起始楼层！", L"错误", 0x30, false},
      {L"1", L"10", L"10", L"起止楼层的总数少于或等于抽奖数，不能抽奖！", L"错误", 0x30, false},
  };
  for (const auto& c : cases) {
    Shown shown;
    TForm1& f = *shown.form;
    // A good draw first, so that two lines stand in the list and kept lines can be told from
    // cleared ones.
    Fill(f, L"1", L"10", L"2");
    Click(f);
    Fill(f, c.start, c.end, c.count);
    Click(f);
    EXPECT(shown.recorder.boxes.size() == 1);
    // EXPECT has only counted the failure, so the case is left here before boxes[0] is read.
    if (shown.recorder.boxes.size() != 1) continue;
    const Box& box = shown.recorder.boxes[0];
    EXPECT_TEXT(box.text, c.text);
    EXPECT_TEXT(box.caption, c.caption);
    EXPECT(box.style == c.style);
    EXPECT(box.owner == f.Handle());
    EXPECT(LineCount(f.Memo1) == (c.keepsLines ? 2 : 0));
    EXPECT(ResultFloors(f.Memo1).size() == (c.keepsLines ? 2u : 0u));
  }
}

void FailuresEndInTheErrorBoxAndTheWindowCarriesOn() {
  // In the second row both the start and the count are bad, and the box names the count: it is
  // converted before the start. The last row asks for 2147483646 winners from the full 32-bit
  // range of floors, which must end in the memory message.
  const struct {
    const wchar_t *start, *end, *count;
    const wchar_t* text;
  } cases[] = {
      {L"1", L"10", L"abc", L"''abc'' is not a valid integer value."},
      {L"x", L"10", L" 3 ", L"'' 3 '' is not a valid integer value."},
      {L"1", L"10", L"-1", L"Range check error."},
      {L"-2147483648", L"2147483647", L"2147483646", L"Out of memory."},
  };
  for (const auto& c : cases) {
    Shown shown;
    TForm1& f = *shown.form;
    Fill(f, L"1", L"10", L"2");
    Click(f);
    Fill(f, c.start, c.end, c.count);
    Click(f);
    EXPECT(shown.recorder.boxes.size() == 1);
    if (shown.recorder.boxes.size() != 1) continue;
    const Box& box = shown.recorder.boxes[0];
    EXPECT_TEXT(box.text, c.text);
    // The title comes from this program's file name, FloorDraw.Window-Tests.exe.
    EXPECT_TEXT(box.caption, L"Floordraw");
    EXPECT(box.style == 0x10);
    EXPECT(box.owner == GetActiveWindow() && box.owner == f.Handle());
    // Unlike the refusal of an empty field, these failures leave the list empty: the two lines of
    // the first draw are gone.
    EXPECT(LineCount(f.Memo1) == 0);
    EXPECT(IsWindowEnabled(f.Handle()));

    Fill(f, L"1", L"10", L"3");
    Click(f);
    EXPECT(ResultFloors(f.Memo1).size() == 3);
  }
}

void KeyboardMovesAndClicksAsOnAForm() {
  Shown shown;
  TForm1& f = *shown.form;
  // The first field stands at both ends, so the walk also checks that Tab goes round from the list
  // to the start, and Shift+Tab from the start to the list.
  const HWND order[] = {f.Edit1, f.Edit2, f.Edit3, f.Button1, f.Memo1, f.Edit1};
  SetFocus(f.Edit1);
  for (std::size_t i = 1; i < std::size(order); ++i) {
    PressKey(f, VK_TAB);
    EXPECT(GetFocus() == order[i]);
  }
  // The test and the decrement are one step, so the unsigned index cannot run below zero: with six
  // entries the body sees 4, 3, 2, 1, 0. The forward walk ended on entry 5, so the first Shift+Tab
  // should reach entry 4.
  for (std::size_t i = std::size(order) - 1; i-- > 0;) {
    PressKey(f, VK_TAB, VK_SHIFT);
    EXPECT(GetFocus() == order[i]);
  }

  Fill(f, L"1", L"50", L"2");
  // Away from the button, Enter must not start a draw and Esc must not close the window. The
  // fields are filled with valid values, so a draw started by mistake would show up as lines.
  for (HWND field : {f.Edit1, f.Edit3, f.Memo1}) {
    SetFocus(field);
    PressKey(f, VK_RETURN);
    PressKey(f, VK_ESCAPE);
    EXPECT(LineCount(f.Memo1) == 0);
    EXPECT(GetFocus() == field);
  }
  EXPECT(IsWindowVisible(f.Handle()));

  SetFocus(f.Button1);
  PressKey(f, VK_RETURN);
  EXPECT(ResultFloors(f.Memo1).size() == 2);
  SetWindowTextW(f.Edit3, L"7");
  // The focus is not set again: this also relies on the button still having it after the draw
  // started by Enter.
  PressKey(f, VK_SPACE);
  EXPECT(ResultFloors(f.Memo1).size() == 7);
  EXPECT(shown.recorder.boxes.empty());
}

void LinkOpensTheWebPage() {
  Shown shown;
  TForm1& f = *shown.form;
  RECT r;
  GetClientRect(f.Label6, &r);
  // Mouse messages carry client coordinates, x in the low word and y in the high word; the middle
  // of the label is certain to be inside it.
  const LPARAM inside = MAKELPARAM(r.right / 2, r.bottom / 2);
  SendMessageW(f.Label6, WM_LBUTTONDOWN, MK_LBUTTON, inside);
  SendMessageW(f.Label6, WM_LBUTTONUP, 0, inside);
  Pump(f);
  EXPECT(shown.recorder.shellCalls.size() == 1);
  if (shown.recorder.shellCalls.size() == 1) {
    const ShellCall& call = shown.recorder.shellCalls[0];
    EXPECT(call.owner == nullptr);
    // Comparing an optional with a literal is false when it holds nothing, so a null verb fails
    // here without being read.
    EXPECT(call.verb == L"open");
    EXPECT(call.file == L"" FLOORDRAW_WEB_ADDRESS);
    EXPECT(!call.parameters && !call.directory);
    EXPECT(call.show == SW_SHOWMAXIMIZED);
  }
  // Another label does nothing.
  SendMessageW(f.Label5, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  SendMessageW(f.Label5, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  Pump(f);
  EXPECT(shown.recorder.shellCalls.size() == 1);
  EXPECT(shown.recorder.boxes.empty());

  // Starts from the arrow, so that the hand seen afterwards can only come from the WM_SETCURSOR
  // message.
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  SendMessageW(f.Label6, WM_SETCURSOR, reinterpret_cast<WPARAM>(f.Label6),
               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT(GetCursor() == LoadCursorW(nullptr, IDC_HAND));
  SendMessageW(f.Label5, WM_SETCURSOR, reinterpret_cast<WPARAM>(f.Label5),
               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT(GetCursor() == LoadCursorW(nullptr, IDC_ARROW));
}

// What the system's own box showed, read while it is open.
struct SeenBox {
  std::wstring text, caption;
  HWND owner = nullptr;
  bool found = false;
};
// Global because a timer callback has no parameter through which a test could hand over its own
// data.
SeenBox seen;

// Window callbacks are stdcall on i686, which a lambda cannot be.
BOOL CALLBACK ReadAndDismissIfBox(HWND window, LPARAM) {
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  // #32770 is the system's dialog class, which message boxes use. TRUE goes on to the thread's
  // next window, FALSE ends the search.
  if (std::wstring(name) != L"#32770" || !IsWindowVisible(window)) return TRUE;
  // The control with the number 0xFFFF holds the message text; everything is read before the box
  // is told to close.
  seen = {Text(GetDlgItem(window, 0xFFFF)), Text(window), GetWindow(window, GW_OWNER), true};
  // Posted, so the callback returns first and the box closes from its own message loop.
  PostMessageW(window, WM_COMMAND, IDOK, 0);
  return FALSE;
}

void CALLBACK ReadAndDismissBox(HWND, UINT, UINT_PTR, DWORD) {
  EnumThreadWindows(GetCurrentThreadId(), ReadAndDismissIfBox, 0);
}

void RealMessageBoxIsModalToTheWindow() {
  // No seams are given here, so the real MessageBoxW opens, and it must be closed from inside or
  // the test would never return.
  auto form = std::make_unique<TForm1>(GetModuleHandleW(nullptr));
  ShowWindow(form->Handle(), SW_SHOWNORMAL);
  Pump(*form);
  seen = {};
  // Started before the click, which blocks while the box is open. A timer without a window is
  // served by whichever message loop the thread is running, here that of the box.
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, ReadAndDismissBox);
  // One field filled and two empty is enough to bring up the box about missing input.
  SetWindowTextW(form->Edit1, L"5");
  Click(*form);  // returns once the box is dismissed
  KillTimer(nullptr, timer);
  EXPECT(seen.found);
  EXPECT_TEXT(seen.text, L"必须要输入全部内容才能抽奖！");
  EXPECT_TEXT(seen.caption, L"提示");
  EXPECT(seen.owner == form->Handle());
  EXPECT(IsWindowEnabled(form->Handle()));  // usable again
}

void StartupFailureIsNamedAndExitsWithOne() {
  Recorder recorder;
  const int code =
      RunApplication([]() -> std::unique_ptr<TForm1> { throw floordraw::EOutOfMemory(); },
                     SW_SHOWNORMAL, recorder.Calls());
  EXPECT(code == 1);
  EXPECT(recorder.boxes.size() == 1);
  if (recorder.boxes.size() == 1) {
    const Box& box = recorder.boxes[0];
    EXPECT(box.owner == nullptr);
    EXPECT_TEXT(box.caption, L"Application Error");
    EXPECT_TEXT(box.text,
                L"Exception EOutOfMemory in module FloorDraw.Window-Tests.exe.\n"
                L"Out of memory.");
    // The mask keeps only the icon bits, so other flags in the style do not matter.
    EXPECT((box.style & 0xF0) == MB_ICONERROR);
  }
  // The factory threw before there was a window, so the program's global pointer must still be
  // null.
  EXPECT(floordraw::windows_app::Form1 == nullptr);
}

// After a failed CreateProcessW both handles are null; after a start without a visible window only
// window is null. Callers tell the two apart before ending the process. CloseAndWait closes the
// handles.
struct Started {
  PROCESS_INFORMATION process{};
  HWND window = nullptr;
};

BOOL CALLBACK FindProgramWindow(HWND window, LPARAM data) {
  auto* started = reinterpret_cast<Started*>(data);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  // The process is compared as well as the class, because windows made by the tests themselves
  // also have the class TForm1.
  if (pid == started->process.dwProcessId && std::wstring(name) == L"TForm1" &&
      IsWindowVisible(window)) {
    started->window = window;
    return FALSE;
  }
  return TRUE;
}

Started Start(const std::wstring& program, std::optional<WORD> show) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // Without a value the flag stays unset, so the new process is given no show state at all, which
  // is different from asking for the normal one.
  if (show) {
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = *show;
  }
  Started started;
  // CreateProcessW may write into the command line, so it needs a buffer of its own and not a
  // literal. The quotes keep a path with spaces together as one argument.
  std::wstring commandLine = L"\"" + program + L"\"";
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &started.process)) {
    return started;
  }
  WaitForInputIdle(started.process.hProcess, 30000);
  // A bound, not a measurement: a program that never shows its window fails here.
  for (int tries = 0; tries < 600 && !started.window; ++tries) {
    EnumWindows(FindProgramWindow, reinterpret_cast<LPARAM>(&started));
    // 600 tries of 50 ms make a limit of about 30 seconds, on top of the wait for the process to
    // become idle.
    if (!started.window) Sleep(50);
  }
  return started;
}

DWORD CloseAndWait(Started& started) {
  PostMessageW(started.window, WM_CLOSE, 0, 0);
  // Kept when the wait times out, so the caller's check for exit code 0 fails in that case too.
  DWORD code = 259;
  if (WaitForSingleObject(started.process.hProcess, 30000) == WAIT_OBJECT_0)
    GetExitCodeProcess(started.process.hProcess, &code);
  else
    TerminateProcess(started.process.hProcess, 99);
  // Closed whether the process ended by itself or was terminated; the Started must not be used for
  // its process after this.
  CloseHandle(started.process.hThread);
  CloseHandle(started.process.hProcess);
  return code;
}

void ProgramShowsAsAskedAndExitsWithZero(const std::wstring& program) {
  const struct {
    std::optional<WORD> show;
    bool maximised, minimised;
  } cases[] = {
      {std::nullopt, false, false},
      {SW_SHOWMAXIMIZED, true, false},
      {SW_SHOWMINNOACTIVE, false, true},
      {SW_HIDE, false, false},  // any other value: the normal state
  };
  for (const auto& c : cases) {
    Started started = Start(program, c.show);
    EXPECT(started.window != nullptr);
    if (!started.window) {
      // The process may be running without a window; it is ended so that it does not outlive the
      // tests.
      if (started.process.hProcess) TerminateProcess(started.process.hProcess, 99);
      continue;
    }
    EXPECT((IsZoomed(started.window) != 0) == c.maximised);
    EXPECT((IsIconic(started.window) != 0) == c.minimised);
    EXPECT(CloseAndWait(started) == 0);
  }
}

// ---- long draws --------------------------------------------------------------

// Offsets 0, 1, 2, ... (so every candidate wins), with a pause every 64th
// request: a draw of many winners lasts seconds, yet reaches its next
// progress report within a few tens of milliseconds.
class SlowRandom final : public floordraw::RandomSource {
 public:
  std::uint32_t Below(std::uint64_t n) override {
    const std::uint64_t i = calls_++;
    // Requests 63, 127, 191 and so on pause for at least a millisecond. A million requests contain
    // 15625 pauses, so such a draw lasts more than 15 seconds, while one of a few winners is over
    // almost at once.
    if (i % 64 == 63) Sleep(1);
    return static_cast<std::uint32_t>(i % n);
  }
  std::uint64_t Calls() const { return calls_; }

 private:
  // Atomic because the draw asks for numbers on a worker thread while the tests read the count
  // from the window's thread.
  std::atomic<std::uint64_t> calls_ = 0;
};

// Fails once, on the worker, well after the draw's first progress report.
class FailingRandom final : public floordraw::RandomSource {
 public:
  std::uint32_t Below(std::uint64_t n) override {
    // Compared with == and not >=, so only the 5000th request throws and the same source can serve
    // the next draw.
    if (++calls_ == 5000) throw floordraw::EOutOfMemory();
    return static_cast<std::uint32_t>(calls_ % n);
  }

 private:
  std::uint64_t calls_ = 0;
};

std::function<bool()> pollAct;
bool pollDone = false;

void CALLBACK Poll(HWND, UINT, UINT_PTR, DWORD) {
  // Once act has returned true it is not called again, though the timer goes on ticking until the
  // action returns.
  if (!pollDone && pollAct) pollDone = pollAct();
}

// Calls `act` every 10 ms from inside whatever message loop `action` runs,
// until it returns true. Checks come after the action: one failing inside a
// draw's loop would only make the draw run on.
void WhileRunning(const std::function<void()>& action, std::function<bool()> act) {
  pollAct = std::move(act);
  pollDone = false;
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, Poll);
  action();
  KillTimer(nullptr, timer);
  // act usually refers to locals of the calling test, so it is dropped before they go out of
  // scope.
  pollAct = nullptr;
}

struct ProgressSearch {
  HWND owner;
  HWND found = nullptr;
};

BOOL CALLBACK FindProgressWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<ProgressSearch*>(data);
  // Both owner and title have to match, so neither another window of the form nor the progress
  // window of another form is taken.
  if (GetWindow(window, GW_OWNER) != search->owner || Text(window) != L"正在抽奖") return TRUE;
  search->found = window;
  return FALSE;
}

// The progress window owned by `owner`, shown or not.
HWND ProgressOf(HWND owner) {
  ProgressSearch search{owner};
  EnumThreadWindows(GetCurrentThreadId(), FindProgressWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Unlike PressKey this neither sets modifier keys nor pumps: it is called from inside a loop that
// is already running, and that loop delivers the key.
void PostKey(HWND window, WORD key) {
  const UINT scan = MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
  PostMessageW(window, WM_KEYDOWN, key, static_cast<LPARAM>(1 | (scan << 16)));
  PostMessageW(window, WM_KEYUP, key, static_cast<LPARAM>(1 | (scan << 16) | 0xC0000000u));
}

void CancellingALongDrawLeavesTheListEmpty() {
  enum class How { Button, Escape, CloseBox };
  for (const How how : {How::Button, How::Escape, How::CloseBox}) {
    SlowRandom slow;
    Shown shown({.random = &slow, .progressDelay = 100ms});
    TForm1& f = *shown.form;
    Fill(f, L"1", L"100", L"2");
    // Two lines are listed first, so that the empty list after the cancelled draw shows they were
    // cleared.
    Click(f);
    EXPECT(ResultFloors(f.Memo1).size() == 2);

    Fill(f, L"1", L"1000000000", L"1000000");
    struct {
      bool shown = false, visible = false, disabled = false, focused = false;
      std::wstring label;
      LPARAM high = 0;
      RECT progress{}, window{};
      LOGFONTW font{};
    } during;
    WhileRunning([&] { Click(f); },
                 [&] {
                   // A box means the draw has already ended in a message, so polling stops and the
                   // check after the action reports it.
                   if (!shown.recorder.boxes.empty()) return true;
                   const HWND progress = ProgressOf(f.Handle());
                   const HWND bar = FindWindowExW(progress, nullptr, PROGRESS_CLASSW, nullptr);
                   // Waits until the bar has moved at least one step, so that label and bar are
                   // read after a real progress report and not as first created.
                   if (!progress || SendMessageW(bar, PBM_GETPOS, 0, 0) < 1) return false;
                   const HWND button = FindWindowExW(progress, nullptr, L"BUTTON", L"取消");
                   during.shown = true;
                   during.visible = IsWindowVisible(progress);
                   during.disabled = !IsWindowEnabled(f.Handle());
                   during.focused = GetFocus() == button;
                   during.label = Text(FindWindowExW(progress, nullptr, L"STATIC", nullptr));
                   // FALSE asks for the upper end of the range, which is the number of winners
                   // wanted.
                   during.high = SendMessageW(bar, PBM_GETRANGE, FALSE, 0);
                   GetWindowRect(progress, &during.progress);
                   GetWindowRect(f.Handle(), &during.window);
                   during.font = FontOf(button);
                   switch (how) {
                     case How::Button:
                       SendMessageW(button, BM_CLICK, 0, 0);
                       break;
                     case How::Escape:
                       // Goes to the focused window, as a real key would, so it depends on the
                       // focus being in the progress window.
                       PostKey(GetFocus(), VK_ESCAPE);
                       break;
                     case How::CloseBox:
                       PostMessageW(progress, WM_SYSCOMMAND, SC_CLOSE, 0);
                       break;
                   }
                   return true;
                 });
    EXPECT(shown.recorder.boxes.empty());
    EXPECT(during.shown && during.visible);
    EXPECT(during.disabled);
    EXPECT(during.focused);
    if (!during.label.starts_with(L"已抽出 ") || !during.label.ends_with(L" / 1000000 个幸运楼层"))
      std::printf("    label \"%s\"\n", Narrow(during.label).c_str());
    EXPECT(during.label.starts_with(L"已抽出 "));
    EXPECT(during.label.ends_with(L" / 1000000 个幸运楼层"));
    EXPECT(during.high == 1000000);
    // Centred on the window, in the window's font.
    EXPECT(std::abs(during.progress.left + during.progress.right - during.window.left -
                    during.window.right) <= 1);
    // Top plus bottom is twice the centre, so a difference of 1 is half a pixel, left over when
    // the sizes are not both odd or both even: the centre of 100 to 400 gives 500, a box 151 high
    // at 174 to 325 gives 499.
    EXPECT(std::abs(during.progress.top + during.progress.bottom - during.window.top -
                    during.window.bottom) <= 1);
    EXPECT_TEXT(during.font.lfFaceName, L"Tahoma");
    EXPECT(during.font.lfHeight == -11);

    EXPECT(LineCount(f.Memo1) == 0);
    // The draw really stopped early; it was not run to the end with its result thrown away.
    EXPECT(slow.Calls() < 1000000);
    EXPECT(ProgressOf(f.Handle()) == nullptr);
    // Usable at once: active again, and the next draw lists its lines.
    EXPECT(IsWindowEnabled(f.Handle()));
    EXPECT(GetActiveWindow() == f.Handle());
    Fill(f, L"1", L"100", L"3");
    Click(f);
    EXPECT(ResultFloors(f.Memo1).size() == 3);
    EXPECT(shown.recorder.boxes.empty());
  }
}

bool progressMade = false;

LRESULT CALLBACK WatchCreation(int code, WPARAM wParam, LPARAM lParam) {
  // The hook is called when a window is being created, so it notices even a progress window that
  // is never shown or is gone before the click returns.
  if (code == HCBT_CREATEWND) {
    const wchar_t* name = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs->lpszName;
    // The name may be null or a resource number in place of a pointer; neither may be read as
    // text.
    if (name && !IS_INTRESOURCE(name) && std::wstring(name) == L"正在抽奖") progressMade = true;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

void ShortDrawShowsNoProgress() {
  SlowRandom slow;
  // No progressDelay is given, so the program's own delay applies. A thousand requests contain
  // only 15 of the short pauses, which keeps the draw brief.
  Shown shown({.random = &slow});
  TForm1& f = *shown.form;
  Fill(f, L"1", L"1000000", L"1000");
  progressMade = false;
  const HHOOK hook = SetWindowsHookExW(WH_CBT, WatchCreation, nullptr, GetCurrentThreadId());
  EXPECT(hook != nullptr);
  Click(f);
  if (hook) UnhookWindowsHookEx(hook);
  EXPECT(!progressMade);
  EXPECT(ResultFloors(f.Memo1).size() == 1000);
  EXPECT(GetFocus() == f.Button1);  // where the click left it
  EXPECT(shown.recorder.boxes.empty());
}

void FailureOnTheWorkerEndsInTheErrorBox() {
  FailingRandom failing;
  Shown shown({.random = &failing});
  TForm1& f = *shown.form;
  Fill(f, L"1", L"1000000000", L"100000");
  // The exception is thrown on the worker thread, yet it must arrive as one box owned by the
  // window, as if the draw had run on the window's own thread.
  Click(f);
  EXPECT(shown.recorder.boxes.size() == 1);
  if (!shown.recorder.boxes.empty()) {
    EXPECT_TEXT(shown.recorder.boxes[0].text, L"Out of memory.");
    EXPECT(shown.recorder.boxes[0].owner == f.Handle());
  }
  EXPECT(LineCount(f.Memo1) == 0);
  EXPECT(IsWindowEnabled(f.Handle()));
  Fill(f, L"1", L"100", L"3");
  Click(f);
  EXPECT(ResultFloors(f.Memo1).size() == 3);
}

// Offsets 0, 1, 2, ... at full speed: from floor 1 the winners are 1, 2, 3, ...
class Sequence final : public floordraw::RandomSource {
 public:
  // While next_ is below n the remainder is next_ itself. It is not reset between draws, so a
  // later draw from a small range relies on the remainder to stay below n.
  std::uint32_t Below(std::uint64_t n) override { return static_cast<std::uint32_t>(next_++ % n); }

 private:
  std::uint64_t next_ = 0;
};

void MillionLinesListedAtOnce() {
  Sequence sequence;
  Shown shown({.random = &sequence});
  TForm1& f = *shown.form;
  Fill(f, L"1", L"1000000000", L"1000000");
  const auto start = std::chrono::steady_clock::now();
  Click(f);
  std::printf("    10^6 lines drawn and listed in %lld ms\n", MillisecondsSince(start));
  EXPECT(shown.recorder.boxes.empty());
  EXPECT(LineCount(f.Memo1) == 1000000);
  EXPECT(f.Results().LineCount() == 1000000);
  // Every 9973rd line and both ends, as the list view reads them.
  for (int row = 0; row < 1000000; row += row < 3 ? 1 : 9973) {
    const std::wstring want = L"幸运楼层：" + std::to_wstring(row + 1);
    // Compared before EXPECT_TEXT is used, so that only a mismatch prints, and the break keeps one
    // shifted line from printing a hundred more.
    if (Line(f.Memo1, row) != want) {
      EXPECT_TEXT(Line(f.Memo1, row), want);
      break;
    }
  }
  EXPECT_TEXT(Line(f.Memo1, 999999), L"幸运楼层：1000000");
  // Rows count from 0, so 999999 is the last one and the row after it has to read as empty.
  EXPECT(Line(f.Memo1, 1000000).empty());
  EXPECT(ScrollBarShown(f.Memo1));

  // All of them to the clipboard: 5 + digits + CR LF units a line.
  SetFocus(f.Memo1);
  auto step = std::chrono::steady_clock::now();
  PressKey(f, 'A', VK_CONTROL);
  std::printf("    Ctrl+A on 10^6 lines in %lld ms\n", MillisecondsSince(step));
  step = std::chrono::steady_clock::now();
  PressKey(f, 'C', VK_CONTROL);
  std::printf("    Ctrl+C of 10^6 lines in %lld ms\n", MillisecondsSince(step));
  std::size_t units = 0;
  // The 7 is the five-character prefix plus CR and LF. The digits of 1 to 1000000 come to 5888896,
  // so the total expected is 12888896 units.
  for (int floor = 1; floor <= 1000000; ++floor) units += 7 + std::to_wstring(floor).size();
  const std::wstring copied = ClipboardText();
  EXPECT(copied.size() == units);
  EXPECT(copied.starts_with(L"幸运楼层：1\r\n幸运楼层：2\r\n"));
  EXPECT(copied.ends_with(L"\r\n幸运楼层：1000000\r\n"));
  // The next draw replaces them all.
  Fill(f, L"1", L"100", L"3");
  Click(f);
  const std::vector<long long> floors = ResultFloors(f.Memo1);
  EXPECT(LineCount(f.Memo1) == 3 && floors.size() == 3);
  for (const long long floor : floors) EXPECT(floor >= 1 && floor <= 100);
}

void CtrlAThenCtrlCCopiesEveryLineInOrder() {
  Shown shown;
  TForm1& f = *shown.form;
  Fill(f, L"1", L"1000000000", L"100000");
  Click(f);
  EXPECT(LineCount(f.Memo1) == 100000);
  SetFocus(f.Memo1);
  // A known text, so that a Ctrl+C that wrongly copied something, even an empty string, would be
  // noticed.
  SetClipboardText(f.Handle(), L"before");
  PressKey(f, 'C', VK_CONTROL);
  EXPECT_TEXT(ClipboardText(), L"before");  // nothing selected, nothing copied

  auto start = std::chrono::steady_clock::now();
  PressKey(f, 'A', VK_CONTROL);
  std::printf("    Ctrl+A on 10^5 lines in %lld ms\n", MillisecondsSince(start));
  EXPECT(SelectedCount(f.Memo1) == 100000);
  start = std::chrono::steady_clock::now();
  PressKey(f, 'C', VK_CONTROL);
  std::printf("    Ctrl+C of 10^5 lines in %lld ms\n", MillisecondsSince(start));
  const std::wstring copied = ClipboardText();
  const std::u16string all = f.Results().Text();
  // char16_t and wchar_t are both 16 bits wide on Windows but are different types, so the text is
  // copied unit by unit for the comparison.
  EXPECT(copied == std::wstring(all.begin(), all.end()));
  // And it is what the list shows: one line per winner, each ended by CR LF.
  std::vector<std::wstring> lines;
  for (std::size_t at = 0, end; (end = copied.find(L"\r\n", at)) != std::wstring::npos;
       at = end + 2)
    lines.push_back(copied.substr(at, end - at));
  // The loop above takes only lines that end in CR LF; text left after the last of them would be
  // missed, so the ending is checked separately.
  EXPECT(lines.size() == 100000 && copied.ends_with(L"\r\n"));
  for (std::size_t row = 0; row < lines.size(); row += 997) {
    if (lines[row] != Line(f.Memo1, static_cast<int>(row))) {
      EXPECT_TEXT(lines[row], Line(f.Memo1, static_cast<int>(row)));
      break;
    }
  }
  EXPECT(!lines.empty() && lines.back() == Line(f.Memo1, 99999));
  EXPECT(GetFocus() == f.Memo1);
  EXPECT(shown.recorder.boxes.empty());
}

// What the open context menu offered, read and answered while it is open.
struct SeenMenu {
  bool found = false;
  std::vector<std::wstring> texts;
  std::vector<bool> enabled;
  RECT place{};
  WPARAM answer = 0;  // the character typed into it; 0: Esc
};
SeenMenu seenMenu;

BOOL CALLBACK ReadAndAnswerIfMenu(HWND window, LPARAM) {
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  // #32768 is the system's class for menu windows. Such a window has no text to read, so its menu
  // handle is fetched with MN_GETHMENU and the items are read from that.
  if (std::wstring(name) != L"#32768" || !IsWindowVisible(window)) return TRUE;
  const auto menu = reinterpret_cast<HMENU>(SendMessageW(window, MN_GETHMENU, 0, 0));
  for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
    wchar_t text[64] = {};
    GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
    seenMenu.texts.push_back(text);
    seenMenu.enabled.push_back(
        (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) == 0);
  }
  GetWindowRect(window, &seenMenu.place);
  seenMenu.found = true;
  if (seenMenu.answer != 0)
    PostMessageW(window, WM_CHAR, seenMenu.answer, 1);
  else
    PostKey(window, VK_ESCAPE);
  return FALSE;
}

void CALLBACK ReadAndAnswerMenu(HWND, UINT, UINT_PTR, DWORD) {
  // The timer can tick again before the menu has closed. Without this check the items would be
  // added a second time and a second answer typed.
  if (!seenMenu.found) EnumThreadWindows(GetCurrentThreadId(), ReadAndAnswerIfMenu, 0);
}

// Opens the list's context menu at `where` (-1: from the keyboard) and types
// `answer` into it; returns once the menu has closed.
SeenMenu ContextMenu(TForm1& form, LPARAM where, wchar_t answer) {
  seenMenu = {};
  seenMenu.answer = answer;
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, ReadAndAnswerMenu);
  // Does not return until the menu is closed, so the timer has to be running already; its callback
  // is served by the menu's own loop.
  SendMessageW(form.Memo1, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(form.Memo1), where);
  KillTimer(nullptr, timer);
  // A chosen item may arrive as a posted command, so the queue is emptied before the caller looks
  // at the clipboard or the selection.
  Pump(form);
  return seenMenu;
}

bool Inside(const RECT& outer, POINT point) {
  return point.x >= outer.left && point.x < outer.right && point.y >= outer.top &&
         point.y < outer.bottom;
}

void ContextMenuCopiesAndSelectsAll() {
  Shown shown;
  TForm1& f = *shown.form;
  RECT list;
  // Screen coordinates, because WM_CONTEXTMENU takes its position in them and the menu's place is
  // compared with them.
  GetWindowRect(f.Memo1, &list);
  const POINT centre{(list.left + list.right) / 2, (list.top + list.bottom) / 2};

  // Nothing to copy or select yet.
  SeenMenu menu = ContextMenu(f, MAKELPARAM(centre.x, centre.y), 0);
  EXPECT(menu.found);
  EXPECT(menu.texts == (std::vector<std::wstring>{L"复制(&C)", L"全选(&A)"}));
  EXPECT(menu.enabled == (std::vector<bool>{false, false}));

  Fill(f, L"1", L"1000", L"20");
  Click(f);
  SetFocus(f.Memo1);
  // Picked out of order on purpose: the text must come out by row, 2, 7, 13, while the focus ends
  // on row 7.
  for (const int row : {13, 2, 7}) Select(f.Memo1, row);
  const std::wstring picked =
      Line(f.Memo1, 2) + L"\r\n" + Line(f.Memo1, 7) + L"\r\n" + Line(f.Memo1, 13) + L"\r\n";
  const std::u16string selected = f.Results().SelectedText();
  EXPECT_TEXT(std::wstring(selected.begin(), selected.end()), picked);
  SetClipboardText(f.Handle(), L"before");
  menu = ContextMenu(f, MAKELPARAM(centre.x, centre.y), L'c');
  EXPECT(menu.found);
  EXPECT(menu.enabled == (std::vector<bool>{true, true}));
  EXPECT(menu.place.left == centre.x && menu.place.top == centre.y);
  EXPECT_TEXT(ClipboardText(), picked);
  EXPECT(SelectedCount(f.Memo1) == 3);

  // From the keyboard: by the focused line, the last one picked.
  menu = ContextMenu(f, -1, L'a');
  EXPECT(menu.found);
  RECT line{};
  // LVM_GETITEMRECT reads left as the kind of rectangle wanted, then overwrites it with the
  // result.
  line.left = LVIR_BOUNDS;
  SendMessageW(f.Memo1, LVM_GETITEMRECT, 7, reinterpret_cast<LPARAM>(&line));
  MapWindowPoints(f.Memo1, nullptr, reinterpret_cast<POINT*>(&line), 2);
  EXPECT(Inside(list, {menu.place.left, menu.place.top}));
  // The menu opens directly under the focused line, so its top is that line's lower edge in screen
  // coordinates.
  EXPECT(menu.place.top == line.bottom);
  EXPECT(SelectedCount(f.Memo1) == 20);
  EXPECT(shown.recorder.boxes.empty());
}

// Through the program's own entry and message loop.
void QuittingDuringADrawEndsTheProgramAtOnce() {
  const struct {
    bool quitMessage;  // else WM_CLOSE to the window
    int code;
  } cases[] = {{false, 0}, {true, 3}};
  for (const auto& c : cases) {
    SlowRandom slow;
    Recorder recorder;
    HWND window = nullptr;
    bool progressShown = false;
    std::optional<DWORD> askedAt;
    bool forced = false;
    // A value neither case expects, so a run that never returned a code cannot pass.
    int code = -1;
    WhileRunning(
        [&] {
          code = RunApplication(
              [&] {
                auto form = std::make_unique<TForm1>(
                    GetModuleHandleW(nullptr),
                    TForm1Seams{.calls = recorder.Calls(), .random = &slow, .progressDelay = 0ms});
                Fill(*form, L"1", L"2000000000", L"1000000");
                // Posted, because the message loop is not running yet; the draw starts only once
                // RunApplication handles the queue.
                PostMessageW(form->Button1, BM_CLICK, 0, 0);
                // The handle is kept aside because the form itself is handed over to
                // RunApplication.
                window = form->Handle();
                return form;
              },
              SW_SHOWNORMAL, recorder.Calls());
        },
        [&] {
          if (!askedAt) {
            // By the thousandth request the draw is well under way, so the request to end falls in
            // the middle of it.
            if (slow.Calls() < 1000) return false;
            progressShown = ProgressOf(window) != nullptr;
            if (c.quitMessage)
              PostQuitMessage(c.code);
            else
              PostMessageW(window, WM_CLOSE, 0, 0);
            askedAt = GetTickCount();
            return false;
          }
          // A bound, not a measurement: a loop that missed the request is
          // ended here.
          if (GetTickCount() - *askedAt < 20000) return false;
          forced = true;
          DestroyWindow(window);
          return true;
        });
    EXPECT(progressShown);
    EXPECT(!forced);
    // The code given to PostQuitMessage, 3, must get through the draw's inner loop to the
    // program's result; closing the window gives 0.
    EXPECT(code == c.code);
    EXPECT(slow.Calls() < 1000000);
    EXPECT(recorder.boxes.empty());
    EXPECT(!IsWindow(window));
  }
}

void SeedIsTheLowWordOfThePerformanceCounter() {
  LARGE_INTEGER before, after;
  QueryPerformanceCounter(&before);
  const std::uint32_t seed = floordraw::platform::RandomSeed();
  QueryPerformanceCounter(&after);
  const auto low = static_cast<std::uint32_t>(before.QuadPart);
  // Unsigned subtraction keeps the order right when the low word wraps: with low 0xFFFFFFF0, seed
  // 0x10 and an end of 0x30, the distances are 0x20 and 0x40. The seed must lie between the two
  // readings.
  EXPECT(seed - low <= static_cast<std::uint32_t>(after.QuadPart) - low);
}

void AvailableMemoryIsAShareOfTheMachine() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  GlobalMemoryStatusEx(&status);
  const std::uint64_t available = floordraw::platform::AvailableMemoryBytes();
  EXPECT(available > 0);
  // Strictly less than the physical memory: some of the machine has to be left out of the share.
  EXPECT(available < status.ullTotalPhys);
}

}  // namespace

int main(int argc, char** argv) {
  std::wstring program;
  if (argc > 1) program.assign(argv[1], argv[1] + std::char_traits<char>::length(argv[1]));
  // ctest hands over a Unix path; wine shows the Unix root as drive Z:.
  if (program.starts_with(L"/")) {
    // Turns /home/a/b.exe into \home\a\b.exe, and the drive is then put in front, giving
    // Z:\home\a\b.exe.
    std::replace(program.begin(), program.end(), L'/', L'\\');
    program = L"Z:" + program;
  }

  const std::vector<std::pair<const char*, std::function<void()>>> tests = {
      {"window frame and place", WindowFrameAndPlace},
      {"controls laid out", ControlsLaidOut},
      {"scaled once for a denser screen", ScaledOnceForADenserScreen},
      {"fields and result list styles", FieldsAndResultListStyles},
      {"typing takes digits only, paste takes all", TypingTakesDigitsOnlyButPasteTakesAll},
      {"draw lists distinct floors", DrawListsDistinctFloorsAndReplacesTheLast},
      {"message boxes owned by the window", MessageBoxesOwnedByTheWindow},
      {"failures end in the error box", FailuresEndInTheErrorBoxAndTheWindowCarriesOn},
      {"keyboard", KeyboardMovesAndClicksAsOnAForm},
      {"link opens the web page", LinkOpensTheWebPage},
      {"real message box", RealMessageBoxIsModalToTheWindow},
      {"start-up failure", StartupFailureIsNamedAndExitsWithOne},
      {"program show state and exit code", [&] { ProgramShowsAsAskedAndExitsWithZero(program); }},
      {"cancelling a long draw", CancellingALongDrawLeavesTheListEmpty},
      {"short draw shows no progress", ShortDrawShowsNoProgress},
      {"failure on the worker", FailureOnTheWorkerEndsInTheErrorBox},
      {"a million lines listed at once", MillionLinesListedAtOnce},
      {"Ctrl+A, Ctrl+C copies every line in order", CtrlAThenCtrlCCopiesEveryLineInOrder},
      {"context menu copies and selects all", ContextMenuCopiesAndSelectsAll},
      {"quitting during a draw", QuittingDuringADrawEndsTheProgramAtOnce},
      {"seed", SeedIsTheLowWordOfThePerformanceCounter},
      {"available memory", AvailableMemoryIsAShareOfTheMachine},
  };
  int passed = 0;
  int failed = 0;
  for (const auto& [name, test] : tests) {
    failures_in_test = 0;
    // Tests that start the program are known by their name alone, so a new one has to begin with
    // "program". Without a path it counts as failed, not as skipped, so a wrong call of the tests
    // is noticed.
    if (std::string(name).starts_with("program") && program.empty()) {
      std::printf("FAIL %s: no program given\n", name);
      ++failed;
      continue;
    }
    try {
      test();
    } catch (const std::exception& e) {
      // A standard exception ends only its own test and counts as one failure; the tests after it
      // still run.
      std::printf("    threw %s\n", e.what());
      ++failures_in_test;
    }
    std::printf("%s %s\n", failures_in_test == 0 ? "ok  " : "FAIL", name);
    (failures_in_test == 0 ? passed : failed)++;
  }
  std::printf("%d passed, %d failed\n", passed, failed);
  // The exit code carries the result, so a caller such as ctest need not read the output.
  return failed == 0 ? 0 : 1;
}
