// The result list with many lines: listing a million at once, selecting and
// copying them from the keyboard and from the context menu, and saving them.
#include <windows.h>

#include <commctrl.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/draw/random.h"
#include "harness.h"
#include "windows/controls.h"
#include "windows/result_list.h"

namespace floordraw::windows_tests {
namespace {

long long MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

// Offsets 0, 1, 2, ... at full speed: from floor 1 the winners are 1, 2, 3, ...
class Sequence final : public floordraw::RandomSource {
 public:
  std::uint32_t Below(std::uint64_t n) override { return static_cast<std::uint32_t>(next_++ % n); }

 private:
  std::uint64_t next_ = 0;
};

WINDOW_TEST("a million lines listed at once") {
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
    if (Line(f.Memo1, row) != want) {
      EXPECT_TEXT(Line(f.Memo1, row), want);
      break;
    }
  }
  EXPECT_TEXT(Line(f.Memo1, 999999), L"幸运楼层：1000000");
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

WINDOW_TEST("Ctrl+A, Ctrl+C copies every line in order") {
  Shown shown;
  TForm1& f = *shown.form;
  Fill(f, L"1", L"1000000000", L"100000");
  Click(f);
  EXPECT(LineCount(f.Memo1) == 100000);
  SetFocus(f.Memo1);
  EXPECT(SetClipboardText(f.Handle(), L"before"));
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
  EXPECT(copied == std::wstring(all.begin(), all.end()));
  // And it is what the list shows: one line per winner, each ended by CR LF.
  std::vector<std::wstring> lines;
  for (std::size_t at = 0, end; (end = copied.find(L"\r\n", at)) != std::wstring::npos;
       at = end + 2)
    lines.push_back(copied.substr(at, end - at));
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
  if (!seenMenu.found) EnumThreadWindows(GetCurrentThreadId(), ReadAndAnswerIfMenu, 0);
}

// Opens the list's context menu at `where` (-1: from the keyboard) and types
// `answer` into it; returns once the menu has closed.
SeenMenu ContextMenu(TForm1& form, LPARAM where, wchar_t answer) {
  seenMenu = {};
  seenMenu.answer = answer;
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, ReadAndAnswerMenu);
  SendMessageW(form.Memo1, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(form.Memo1), where);
  KillTimer(nullptr, timer);
  Pump(form);
  return seenMenu;
}

bool Inside(const RECT& outer, POINT point) {
  return point.x >= outer.left && point.x < outer.right && point.y >= outer.top &&
         point.y < outer.bottom;
}

WINDOW_TEST("context menu copies and selects all") {
  Shown shown;
  TForm1& f = *shown.form;
  RECT list;
  GetWindowRect(f.Memo1, &list);
  const POINT centre{(list.left + list.right) / 2, (list.top + list.bottom) / 2};

  // Nothing to copy or select yet.
  SeenMenu menu = ContextMenu(f, MAKELPARAM(centre.x, centre.y), 0);
  EXPECT(menu.found);
  EXPECT(menu.texts == (std::vector<std::wstring>{L"复制(&C)", L"全选(&A)", L"", L"另存为(&S)…",
                                                  L"公开抽奖(&P)…"}));
  EXPECT(menu.enabled == (std::vector<bool>{false, false, false, false, true}));

  Fill(f, L"1", L"1000", L"20");
  Click(f);
  SetFocus(f.Memo1);
  for (const int row : {13, 2, 7}) Select(f.Memo1, row);
  const std::wstring picked =
      Line(f.Memo1, 2) + L"\r\n" + Line(f.Memo1, 7) + L"\r\n" + Line(f.Memo1, 13) + L"\r\n";
  const std::u16string selected = f.Results().SelectedText();
  EXPECT_TEXT(std::wstring(selected.begin(), selected.end()), picked);
  EXPECT(SetClipboardText(f.Handle(), L"before"));
  menu = ContextMenu(f, MAKELPARAM(centre.x, centre.y), L'c');
  EXPECT(menu.found);
  EXPECT(menu.enabled == (std::vector<bool>{true, true, false, true, true}));
  EXPECT(menu.texts.size() == 5 && menu.texts[3] == L"所选内容另存为(&S)…");
  EXPECT(menu.place.left == centre.x && menu.place.top == centre.y);
  EXPECT_TEXT(ClipboardText(), picked);
  EXPECT(SelectedCount(f.Memo1) == 3);

  // From the keyboard: by the focused line, the last one picked.
  menu = ContextMenu(f, -1, L'a');
  EXPECT(menu.found);
  RECT line{};
  line.left = LVIR_BOUNDS;
  SendMessageW(f.Memo1, LVM_GETITEMRECT, 7, reinterpret_cast<LPARAM>(&line));
  MapWindowPoints(f.Memo1, nullptr, reinterpret_cast<POINT*>(&line), 2);
  EXPECT(Inside(list, {menu.place.left, menu.place.top}));
  EXPECT(menu.place.top == line.bottom);
  EXPECT(SelectedCount(f.Memo1) == 20);
  EXPECT(shown.recorder.boxes.empty());
}

// A public draw's replacements are saved as replacements, never as winners.
WINDOW_TEST("saving writes the lines as the list shows them") {
  Shown shown;
  TForm1& f = *shown.form;
  const SystemCalls calls = shown.recorder.Calls();
  const auto font = reinterpret_cast<HFONT>(SendMessageW(f.Memo1, WM_GETFONT, 0, 0));
  windows_app::ResultList list(
      f.Handle(),
      {.className = WC_LISTVIEWW, .left = 12, .top = 12, .width = 200, .height = 100, .id = 999},
      windows_app::ScaleFor(96, font), font, calls, true);
  const std::int32_t floors[] = {30, -2, 0, 7, 9};
  list.Show(floors, 3);
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  const std::wstring path =
      std::wstring(folder) + L"floordraw-lines-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
  shown.recorder.savePath = path;
  const auto saved = [&] {
    list.SaveAs();
    return FileBytes(path);
  };
  EXPECT(saved() ==
         "幸运楼层：30\r\n幸运楼层：-2\r\n幸运楼层：0\r\n候补楼层：7\r\n候补楼层：9\r\n");
  for (const int row : {3, 2}) Select(list.Handle(), row);
  EXPECT(saved() == "幸运楼层：0\r\n候补楼层：7\r\n");
  DeleteFileW(path.c_str());
  EXPECT(shown.recorder.boxes.empty());
}

// The main window's list, from its menu: every line, or the selection alone.
WINDOW_TEST("result list saves all its lines or the selected ones") {
  Shown shown;
  TForm1& f = *shown.form;
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder =
      std::wstring(temp) + L"floordraw-results-" + std::to_wstring(GetCurrentProcessId());
  const std::wstring path = folder + L"-结果.txt";
  shown.recorder.savePath = path;
  // Nothing to save yet.
  SendMessageW(f.Memo1, WM_COMMAND, windows_app::kSaveAsCommand, 0);
  EXPECT(shown.recorder.offeredNames.empty());

  Fill(f, L"1", L"1000", L"20");
  Click(f);
  std::string all;
  for (int row = 0; row < 20; ++row) all += Narrow(Line(f.Memo1, row)) + "\r\n";
  SendMessageW(f.Memo1, WM_COMMAND, windows_app::kSaveAsCommand, 0);
  EXPECT(shown.recorder.offeredNames == std::vector<std::wstring>{L"抽奖结果.txt"});
  EXPECT(FileBytes(path) == all);

  // A partial selection is saved alone, over the earlier file.
  for (const int row : {7, 2}) Select(f.Memo1, row);
  SendMessageW(f.Memo1, WM_COMMAND, windows_app::kSaveAsCommand, 0);
  EXPECT(FileBytes(path) == Narrow(Line(f.Memo1, 2)) + "\r\n" + Narrow(Line(f.Memo1, 7)) + "\r\n");
  // All selected is all.
  SetFocus(f.Memo1);
  PressKey(f, 'A', VK_CONTROL);
  SendMessageW(f.Memo1, WM_COMMAND, windows_app::kSaveAsCommand, 0);
  EXPECT(FileBytes(path) == all);
  EXPECT(shown.recorder.boxes.empty());

  // A failure, in a folder that is not there: the box names the file; the
  // list and the old file stay.
  const std::wstring missing = folder + L"\\结果.txt";
  shown.recorder.savePath = missing;
  SendMessageW(f.Memo1, WM_COMMAND, windows_app::kSaveAsCommand, 0);
  EXPECT(shown.recorder.boxes.size() == 1);
  if (!shown.recorder.boxes.empty()) {
    const Box& box = shown.recorder.boxes[0];
    EXPECT(box.text.starts_with(L"无法保存“" + missing + L"”："));
    EXPECT_TEXT(box.caption, L"错误");
    EXPECT(box.style == (MB_OK | MB_ICONERROR));
    EXPECT(box.owner == f.Handle());
  }
  EXPECT(LineCount(f.Memo1) == 20 && FileBytes(path) == all);
  DeleteFileW(path.c_str());
}

}  // namespace
}  // namespace floordraw::windows_tests
