// The window's frame, its controls' places, fonts and styles, and scaling for
// a denser screen.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <iterator>

#include "harness.h"

namespace floordraw::windows_tests {
namespace {

int Width(const RECT& r) {
  return r.right - r.left;
}
int Height(const RECT& r) {
  return r.bottom - r.top;
}
// Twice the vertical centre, to compare centres without rounding.
int Middle2(const RECT& r) {
  return r.top + r.bottom;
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
  // The original form's size: the main window must look as it always has.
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
  RECT client;
  GetClientRect(f.Handle(), &client);
  const HWND all[] = {f.Label1,  f.Edit1,  f.Label2, f.Edit2,  f.Label3, f.Edit3,
                      f.Button1, f.Label4, f.Memo1,  f.Label5, f.Label6};
  // Counted in the order above, when one fails.
  for (int i = 0; i < std::ssize(all); ++i) {
    const RECT r = ClientRectOf(all[i]);
    RECT common;
    const bool inside = IntersectRect(&common, &r, &client) && EqualRect(&common, &r);
    if (!inside) std::printf("    control %d outside the client area\n", i);
    EXPECT(inside);
    for (int j = i + 1; j < std::ssize(all); ++j) {
      const RECT o = ClientRectOf(all[j]);
      const bool apart = !IntersectRect(&common, &r, &o);
      if (!apart) std::printf("    controls %d and %d overlap\n", i, j);
      EXPECT(apart);
    }
  }
  const RECT label1 = ClientRectOf(f.Label1), label2 = ClientRectOf(f.Label2),
             label3 = ClientRectOf(f.Label3), label4 = ClientRectOf(f.Label4),
             label5 = ClientRectOf(f.Label5), label6 = ClientRectOf(f.Label6);
  const RECT edit1 = ClientRectOf(f.Edit1), edit2 = ClientRectOf(f.Edit2),
             edit3 = ClientRectOf(f.Edit3), button = ClientRectOf(f.Button1),
             list = ClientRectOf(f.Memo1);
  // One row of three captioned fields, evenly spaced, each caption level
  // with its field.
  EXPECT(label1.right <= edit1.left && edit1.right <= label2.left);
  EXPECT(label2.right <= edit2.left && edit2.right <= label3.left);
  EXPECT(label3.right <= edit3.left);
  EXPECT(edit2.left - edit1.left == edit3.left - edit2.left);
  EXPECT(edit1.left - label1.left == edit2.left - label2.left &&
         edit2.left - label2.left == edit3.left - label3.left);
  EXPECT(edit1.top == edit2.top && edit2.top == edit3.top);
  EXPECT(Middle2(label1) == Middle2(edit1) && Middle2(label2) == Middle2(edit2) &&
         Middle2(label3) == Middle2(edit3));
  // Top to bottom: the fields, the button, the list under its caption, the
  // credit line with the link beside it.
  EXPECT(edit1.bottom <= button.top && button.bottom <= label4.top);
  EXPECT(label4.bottom <= list.top && list.bottom <= label5.top);
  EXPECT(label5.top == label6.top && label5.right <= label6.left);
  // One margin down the left, mirrored on the right by the list and the last
  // field; the list as far from its caption as from the credit line, which
  // is as far again from the window's bottom edge.
  EXPECT(label1.left == label4.left && label4.left == list.left && list.left == label5.left);
  EXPECT(list.right == edit3.right && client.right - list.right == list.left);
  EXPECT(list.top - label4.bottom == label5.top - list.bottom &&
         label5.top - list.bottom == client.bottom - label5.bottom);
  // The original form's sizes: the main window must look as it always has.
  for (const RECT& edit : {edit1, edit2, edit3}) EXPECT(Width(edit) == 45 && Height(edit) == 21);
  EXPECT(Width(button) == 189 && Height(button) == 37);
  EXPECT(Height(list) == 117);
  EXPECT_TEXT(Text(f.Button1), L"开始抽奖！");
  const struct {
    HWND label;
    const wchar_t* caption;
  } labels[] = {
      {f.Label1, L"起始楼层："},           {f.Label2, L"终止楼层："},
      {f.Label3, L"抽奖数量："},           {f.Label4, L"抽奖结果："},
      {f.Label5, L"程序制作：Quisbarn！"}, {f.Label6, L"" FLOORDRAW_WEB_ADDRESS},
  };
  for (const auto& l : labels) {
    EXPECT(Height(ClientRectOf(l.label)) == 13);  // one line of the 11-pixel font
    EXPECT_TEXT(Text(l.label), l.caption);
    EXPECT(!HasStyle(l.label, WS_TABSTOP));
  }
  // Sized to the caption: the credit line is longer than a field's label.
  EXPECT(Width(label5) > Width(label1));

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
  TForm1 plain(GetModuleHandleW(nullptr), {.calls = recorder.Calls(), .dpi = 96});
  RECT client, plainClient;
  GetClientRect(f.Handle(), &client);
  GetClientRect(plain.Handle(), &plainClient);
  EXPECT(client.right == scaled(plainClient.right) && client.bottom == scaled(plainClient.bottom));
  const struct {
    HWND control, plain;
  } controls[] = {{f.Edit3, plain.Edit3}, {f.Button1, plain.Button1}, {f.Memo1, plain.Memo1}};
  for (const auto& c : controls) {
    const RECT r = ClientRectOf(c.control);
    const RECT p = ClientRectOf(c.plain);
    EXPECT(r.left == scaled(p.left) && r.top == scaled(p.top) && Width(r) == scaled(Width(p)) &&
           Height(r) == scaled(Height(p)));
  }
  // A label is sized to its caption in the scaled font.
  const RECT label = ClientRectOf(f.Label5);
  const RECT plainLabel = ClientRectOf(plain.Label5);
  EXPECT(label.left == scaled(plainLabel.left) && label.top == scaled(plainLabel.top) &&
         Height(label) == zero.cy);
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
