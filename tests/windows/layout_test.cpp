// The window's frame, its controls' places, fonts and styles, and scaling for
// a denser screen.
#include <windows.h>

#include <commctrl.h>

#include "harness.h"

namespace floordraw::windows_tests {
namespace {

bool Placed(HWND control, int left, int top, int width, int height) {
  const RECT r = ClientRectOf(control);
  return r.left == left && r.top == top && r.right - r.left == width && r.bottom - r.top == height;
}

WINDOW_TEST("window frame and place") {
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
  EXPECT(frame.left == (GetSystemMetrics(SM_CXSCREEN) - (frame.right - frame.left)) / 2);
  EXPECT(frame.top == (GetSystemMetrics(SM_CYSCREEN) - (frame.bottom - frame.top)) / 2);
  ICONINFO icon{};
  EXPECT(GetIconInfo(reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICON)), &icon));
  BITMAP mask{};
  GetObjectW(icon.hbmMask, sizeof mask, &mask);
  EXPECT(mask.bmWidth == 32);
  DeleteObject(icon.hbmMask);
  DeleteObject(icon.hbmColor);
}

WINDOW_TEST("controls laid out") {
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
  HDC dc = CreateCompatibleDC(nullptr);
  SendMessageW(f.Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
               reinterpret_cast<LPARAM>(f.Label6));
  EXPECT(GetTextColor(dc) == RGB(0, 0, 255));
  DeleteDC(dc);
}

WINDOW_TEST("scaled once for a denser screen") {
  Recorder recorder;
  TForm1 f(GetModuleHandleW(nullptr), {.calls = recorder.Calls(), .dpi = 144});
  // The font by the ratio of densities: 11 pixels at 96 dpi are 16.5 at 144.
  EXPECT(FontOf(f.Edit1).lfHeight == -17);
  EXPECT(FontOf(f.Label6).lfHeight == -17 && FontOf(f.Label6).lfUnderline);
  // Then everything by the scaled font's text height over the designed 13.
  HDC dc = GetDC(nullptr);
  SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(f.Edit1, WM_GETFONT, 0, 0)));
  SIZE zero{};
  GetTextExtentPoint32W(dc, L"0", 1, &zero);
  ReleaseDC(nullptr, dc);
  const auto scaled = [&](int pixels) { return MulDiv(pixels, zero.cy, 13); };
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

WINDOW_TEST("fields and result list styles") {
  Shown shown;
  TForm1& f = *shown.form;
  for (HWND edit : {f.Edit1, f.Edit2, f.Edit3}) {
    EXPECT(HasStyle(edit, ES_NUMBER | WS_TABSTOP));
    EXPECT(!HasStyle(edit, ES_MULTILINE));
    EXPECT(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0) > 0x7FFF0000);
    EXPECT(Text(edit).empty());
  }
  wchar_t className[32] = {};
  GetClassNameW(f.Memo1, className, 32);
  EXPECT_TEXT(className, WC_LISTVIEWW);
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
  EXPECT(!SendMessageW(f.Memo1, LVM_GETCOLUMNW, 1, reinterpret_cast<LPARAM>(&second)));
  EXPECT(ScrollBarShown(f.Memo1));
  EXPECT(static_cast<COLORREF>(SendMessageW(f.Memo1, LVM_GETBKCOLOR, 0, 0)) ==
         GetSysColor(COLOR_WINDOW));
  EXPECT(LineCount(f.Memo1) == 0);
  EXPECT(GetFocus() == f.Edit1);
}

}  // namespace
}  // namespace floordraw::windows_tests
