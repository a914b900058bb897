// What reaches the window from the keyboard and the mouse: typing and pasting
// into the fields, moving between controls, and the link.
#include <windows.h>

#include <iterator>
#include <string>

#include "harness.h"

namespace floordraw::windows_tests {
namespace {

// WM_CHAR goes straight to the edit control, past the message loop, so the refusal has to come
// from the control itself. A digits-only edit filters typed characters but not text that arrives
// by paste or EM_REPLACESEL.
WINDOW_TEST("typing takes digits only, paste takes all") {
  Shown shown;
  TForm1& f = *shown.form;
  for (const wchar_t c : std::wstring(L"a-. +x")) {
    SendMessageW(f.Edit1, WM_CHAR, c, 1);
    EXPECT(Text(f.Edit1).empty());
  }
  SendMessageW(f.Edit1, WM_CHAR, L'4', 1);
  SendMessageW(f.Edit1, WM_CHAR, L'2', 1);
  EXPECT_TEXT(Text(f.Edit1), L"42");

  EXPECT(SetClipboardText(f.Handle(), L" -1x"));
  SendMessageW(f.Edit2, WM_PASTE, 0, 0);
  EXPECT_TEXT(Text(f.Edit2), L" -1x");
  SendMessageW(f.Edit3, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"$1F"));
  EXPECT_TEXT(Text(f.Edit3), L"$1F");
}

WINDOW_TEST("keyboard") {
  Shown shown;
  TForm1& f = *shown.form;
  // Edit1 stands at both ends so the step from the list back to the first field is covered too.
  const HWND order[] = {f.Edit1, f.Edit2, f.Edit3, f.Button1, f.Memo1, f.Edit1};
  SetFocus(f.Edit1);
  for (std::size_t i = 1; i < std::size(order); ++i) {
    PressKey(f, VK_TAB);
    EXPECT(GetFocus() == order[i]);
  }
  // Focus is already on the last entry, index 5, so the walk back starts by expecting index 4;
  // testing before decrementing lets the unsigned index reach 0 without wrapping.
  for (std::size_t i = std::size(order) - 1; i-- > 0;) {
    PressKey(f, VK_TAB, VK_SHIFT);
    EXPECT(GetFocus() == order[i]);
  }

  // A valid draw is filled in, so an Enter that wrongly started one would leave two lines in the
  // list.
  Fill(f, L"1", L"50", L"2");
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
  // A new count tells this draw from the last: 7 lines can only come from Space, not from the 2
  // that Enter left.
  SetWindowTextW(f.Edit3, L"7");
  PressKey(f, VK_SPACE);
  EXPECT(ResultFloors(f.Memo1).size() == 7);
  EXPECT(shown.recorder.boxes.empty());
}

WINDOW_TEST("link opens the web page") {
  Shown shown;
  TForm1& f = *shown.form;
  RECT r;
  GetClientRect(f.Label6, &r);
  const LPARAM inside = MAKELPARAM(r.right / 2, r.bottom / 2);
  SendMessageW(f.Label6, WM_LBUTTONDOWN, MK_LBUTTON, inside);
  SendMessageW(f.Label6, WM_LBUTTONUP, 0, inside);
  Pump(f);
  EXPECT(shown.recorder.shellCalls.size() == 1);
  // A failed EXPECT doesn't leave the test, so this guard keeps the index off an empty vector.
  if (shown.recorder.shellCalls.size() == 1) {
    const ShellCall& call = shown.recorder.shellCalls[0];
    EXPECT(call.owner == nullptr);
    // An empty optional never equals a string, so a null verb fails here as well.
    EXPECT(call.verb == L"open");
    // The empty wide literal makes the joined address wide.
    EXPECT(call.file == L"" FLOORDRAW_WEB_ADDRESS);
    EXPECT(!call.parameters && !call.directory);
    EXPECT(call.show == SW_SHOWMAXIMIZED);
  }
  // Another label does nothing.
  SendMessageW(f.Label5, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  SendMessageW(f.Label5, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  Pump(f);
  // Still the one call from Label6.
  EXPECT(shown.recorder.shellCalls.size() == 1);
  EXPECT(shown.recorder.boxes.empty());

  // Starting from the arrow, the hand can only come from the message below.
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  SendMessageW(f.Label6, WM_SETCURSOR, reinterpret_cast<WPARAM>(f.Label6),
               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT(GetCursor() == LoadCursorW(nullptr, IDC_HAND));
  // The hand is still set here, so Label5 must bring the arrow back.
  SendMessageW(f.Label5, WM_SETCURSOR, reinterpret_cast<WPARAM>(f.Label5),
               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT(GetCursor() == LoadCursorW(nullptr, IDC_ARROW));
}

}  // namespace
}  // namespace floordraw::windows_tests
