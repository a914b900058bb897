// Draws from the button: the lines they list, and the boxes that end the
// ones that cannot go ahead.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "harness.h"

// In the 32-bit program no block of 2^31 bytes or more can be expressed, so
// every count from 2^29 up must end in "Range check error" before any
// allocation; this build is compiled for i686 too, where it checks that.
static_assert(sizeof(void*) == 8 || PTRDIFF_MAX / sizeof(std::int32_t) < INT32_MAX);

namespace floordraw::windows_tests {
namespace {

WINDOW_TEST("draw lists distinct floors") {
  Shown shown;
  TForm1& f = *shown.form;
  Fill(f, L"1", L"100", L"5");
  Click(f);
  const std::vector<long long> first = ResultFloors(f.Memo1);
  EXPECT(first.size() == 5);
  EXPECT(std::set<long long>(first.begin(), first.end()).size() == first.size());
  for (const long long floor : first) EXPECT(floor >= 1 && floor <= 100);
  EXPECT(ScrollBarShown(f.Memo1));

  // A reader with a short buffer gets the line cut short, and nothing past it.
  wchar_t buffer[8];
  std::fill(std::begin(buffer), std::end(buffer), L'#');
  LVITEMW item{};
  item.pszText = buffer;
  item.cchTextMax = 4;
  SendMessageW(f.Memo1, LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_TEXT(std::wstring(item.pszText), L"幸运楼");
  EXPECT(item.pszText != buffer || std::wstring(buffer + 4, 4) == L"####");

  Fill(f, L"1", L"1000", L"200");  // more lines than fit
  Click(f);
  EXPECT(ResultFloors(f.Memo1).size() == 200);
  EXPECT(ScrollBarShown(f.Memo1));

  Fill(f, L"-5", L"-1", L"4");
  Click(f);
  const std::vector<long long> second = ResultFloors(f.Memo1);
  EXPECT(second.size() == 4);  // the last draw's lines are gone
  EXPECT(std::set<long long>(second.begin(), second.end()).size() == second.size());
  for (const long long floor : second) EXPECT(floor >= -5 && floor <= -1);
  EXPECT(ScrollBarShown(f.Memo1));
  EXPECT(shown.recorder.boxes.empty());
}

WINDOW_TEST("boxes owned by the window, which carries on") {
  const struct {
    const wchar_t *start, *end, *count;
    const wchar_t *text, *caption;
    UINT style;
    bool keepsLines;  // the last draw's two
    // A draw that works afterwards, and the lines it lists.
    const wchar_t *nextStart, *nextEnd, *nextCount;
    std::size_t nextLines;
  } cases[] = {
      {L"1", L"", L"3", L"必须要输入全部内容才能抽奖！", L"提示", MB_ICONINFORMATION, true, L"1",
       L"10", L"3", 3},
      {L"", L"", L"", L"必须要输入全部内容才能抽奖！", L"提示", MB_ICONINFORMATION, true, L"1",
       L"10", L"3", 3},
      {L"10", L"9", L"0", L"终止楼层不能小于起始楼层！", L"错误", MB_ICONWARNING, false, L"9",
       L"10", L"1", 1},
      {L"1", L"10", L"10", L"起止楼层的总数少于或等于抽奖数，不能抽奖！", L"错误", MB_ICONWARNING,
       false, L"1", L"10", L"9", 9},
      // Failures: the caption comes from this program's file name,
      // FloorDraw.Window-Tests.exe.
      {L"1", L"10", L"abc", L"''abc'' is not a valid integer value.", L"Floordraw", MB_ICONERROR,
       false, L"1", L"10", L"3", 3},
      {L"x", L"10", L" 3 ", L"'' 3 '' is not a valid integer value.", L"Floordraw", MB_ICONERROR,
       false, L"1", L"10", L"3", 3},
      {L"1", L"10", L"-1", L"Range check error.", L"Floordraw", MB_ICONERROR, false, L"1", L"10",
       L"3", 3},
      // The 32-bit program cannot express a block this large at all.
      {L"-2147483648", L"2147483647", L"2147483646",
       sizeof(void*) == 8 ? L"Out of memory." : L"Range check error.", L"Floordraw", MB_ICONERROR,
       false, L"-2147483648", L"2147483647", L"3", 3},
  };
  for (const auto& c : cases) {
    const int failuresBefore = FailureCount();
    Shown shown;
    TForm1& f = *shown.form;
    Fill(f, L"1", L"10", L"2");
    Click(f);
    Fill(f, c.start, c.end, c.count);
    Click(f);
    EXPECT(shown.recorder.boxes.size() == 1);
    if (!shown.recorder.boxes.empty()) {
      const Box& box = shown.recorder.boxes[0];
      EXPECT_TEXT(box.text, c.text);
      EXPECT_TEXT(box.caption, c.caption);
      EXPECT(box.style == c.style);
      EXPECT(box.owner == GetActiveWindow() && box.owner == f.Handle());
    }
    EXPECT(LineCount(f.Memo1) == (c.keepsLines ? 2 : 0));
    EXPECT(ResultFloors(f.Memo1).size() == (c.keepsLines ? 2u : 0u));
    EXPECT(IsWindowEnabled(f.Handle()));

    Fill(f, c.nextStart, c.nextEnd, c.nextCount);
    Click(f);
    EXPECT(ResultFloors(f.Memo1).size() == c.nextLines);
    EXPECT(shown.recorder.boxes.size() == 1);
    if (FailureCount() != failuresBefore)
      std::printf("    in the case \"%s\" \"%s\" \"%s\"\n", Narrow(c.start).c_str(),
                  Narrow(c.end).c_str(), Narrow(c.count).c_str());
  }
}

// What the system's own box showed, read while it is open.
struct SeenBox {
  std::wstring text, caption;
  HWND owner = nullptr;
  bool found = false;
};
SeenBox seen;

// Window callbacks are stdcall on i686, which a lambda cannot be.
BOOL CALLBACK ReadAndDismissIfBox(HWND window, LPARAM) {
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  if (std::wstring(name) != L"#32770" || !IsWindowVisible(window)) return TRUE;
  seen = {Text(GetDlgItem(window, 0xFFFF)), Text(window), GetWindow(window, GW_OWNER), true};
  PostMessageW(window, WM_COMMAND, IDOK, 0);
  return FALSE;
}

void CALLBACK ReadAndDismissBox(HWND, UINT, UINT_PTR, DWORD) {
  EnumThreadWindows(GetCurrentThreadId(), ReadAndDismissIfBox, 0);
}

WINDOW_TEST("real message box") {
  auto form = std::make_unique<TForm1>(GetModuleHandleW(nullptr));
  ShowWindow(form->Handle(), SW_SHOWNORMAL);
  Pump(*form);
  seen = {};
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, ReadAndDismissBox);
  SetWindowTextW(form->Edit1, L"5");
  Click(*form);  // returns once the box is dismissed
  KillTimer(nullptr, timer);
  EXPECT(seen.found);
  EXPECT_TEXT(seen.text, L"必须要输入全部内容才能抽奖！");
  EXPECT_TEXT(seen.caption, L"提示");
  EXPECT(seen.owner == form->Handle());
  EXPECT(IsWindowEnabled(form->Handle()));  // usable again
}

}  // namespace
}  // namespace floordraw::windows_tests
