// Pictures of the Windows program's windows, made under wine for the read-me:
// `floordraw_windows_screenshots DIR DPI` opens the main window and the public
// draw window at DPI, fills them as a host would and writes windows-DPI-main,
// -announce, -draw and -verify .bmp files into DIR (tools/screenshots.sh turns
// them into PNG). Windows are drawn through PrintWindow, so no screen is needed.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "windows/main_window.h"
#include "windows/public_window.h"

namespace {

using floordraw::windows_app::PublicDrawWindow;
using floordraw::windows_app::TForm1;

// Empties the message queue without blocking, so it returns as soon as nothing is waiting. It
// reads Form1, which must be set before the first call.
void Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // A quit message is dropped, so the remaining messages are still handled and the run goes on.
    if (message.message == WM_QUIT) continue;
    // The form sees each message first; one it reports as handled is neither translated nor
    // dispatched.
    if (!floordraw::windows_app::Form1->PreTranslateMessage(message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

// The window, frame and all, as a 24-bit bottom-up BMP file.
bool SavePicture(HWND window, const std::wstring& path) {
  // The pixels are copied from the screen further down, so the window has to be in front and fully
  // painted by then. The pause between the two pumps gives late painting time to arrive.
  SetForegroundWindow(window);
  RedrawWindow(window, nullptr, nullptr,
               RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  Pump();
  Sleep(300);
  Pump();
  RECT frame;
  GetWindowRect(window, &frame);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  // BMP rows are padded to a multiple of four bytes: a width of 801 needs 2403 bytes, and (2403 +
  // 3) & ~3 gives 2404.
  const int stride = (width * 3 + 3) & ~3;
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  // A positive height means the bottom row comes first, so the bits can go to the file just as
  // they lie in memory.
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<DWORD>(stride) * static_cast<DWORD>(height);
  void* bits = nullptr;
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  const HBITMAP bitmap = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header),
                                          DIB_RGB_COLORS, &bits, nullptr, 0);
  bool saved = false;
  if (bitmap && memory) {
    const HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, frame.left, frame.top, SRCCOPY);
    // GDI may batch the copy; it must be finished before the bits are read directly.
    GdiFlush();
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + header.biSizeImage;
    if (FILE* out = _wfopen(path.c_str(), L"wb")) {
      saved = std::fwrite(&file, sizeof file, 1, out) == 1 &&
              std::fwrite(&header, sizeof header, 1, out) == 1 &&
              std::fwrite(bits, header.biSizeImage, 1, out) == 1;
      // The file is closed even after a failed write, and a failed close also counts as not saved.
      saved = std::fclose(out) == 0 && saved;
    }
    // A bitmap can't be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(memory, old);
  }
  ReleaseDC(nullptr, screen);
  if (bitmap) DeleteObject(bitmap);
  if (memory) DeleteDC(memory);
  if (!saved) std::fwprintf(stderr, L"cannot write %ls\n", path.c_str());
  return saved;
}

void Type(HWND edit, const wchar_t* text) {
  SetWindowTextW(edit, text);
  Pump();
}

// SendMessageW returns only after the click has been handled, so its results are there for the
// next step.
void Press(HWND button) {
  SendMessageW(button, BM_CLICK, 0, 0);
  Pump();
}

struct VerifyShot {
  std::wstring path;
  std::wstring record;
  bool saved = false;
};
// A timer callback takes no argument of its own, so the job reaches it through this pointer, which
// is null outside the verify step.
VerifyShot* verifyShot = nullptr;

// Runs inside the verification dialog's own loop.
void CALLBACK FillVerifyDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  // The timer would repeat, and SavePicture pumps messages, so it is stopped before anything else.
  KillTimer(nullptr, timer);
  const HWND dialog = FindWindowW(floordraw::windows_app::kVerifyClass, nullptr);
  if (!dialog || !verifyShot) return;
  SetWindowTextW(GetDlgItem(dialog, floordraw::windows_app::kVerifyRecordId),
                 verifyShot->record.c_str());
  SendMessageW(GetDlgItem(dialog, floordraw::windows_app::kVerifyRunId), BM_CLICK, 0, 0);
  verifyShot->saved = SavePicture(dialog, verifyShot->path);
  // Posted rather than sent, so the dialog handles the cancel after this callback has returned.
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
}

std::wstring Text(HWND window) {
  // One extra place holds the terminator; the resize then cuts to the count really copied. Five
  // characters use a buffer of six, and an empty window gives an empty string.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fwprintf(stderr, L"usage: floordraw_windows_screenshots DIR DPI\n");
    return 2;
  }
  const std::wstring dir = argv[1];
  const int dpi = std::wcstol(argv[2], nullptr, 10);
  // With a DPI of 144 the first picture is DIR\windows-144-main.bmp.
  const std::wstring prefix = dir + L"\\windows-" + std::to_wstring(dpi) + L"-";

  floordraw::windows_app::SystemCalls calls = floordraw::windows_app::RealSystemCalls();
  // No box may wait for an answer nobody gives: the record is only for the pictures.
  calls.messageBox = [](HWND, const wchar_t*, const wchar_t*, UINT) { return IDYES; };
  TForm1 form(GetModuleHandleW(nullptr),
              {.calls = calls, .dpi = dpi, .progressDelay = std::chrono::hours(1)});
  floordraw::windows_app::Form1 = &form;
  ShowWindow(form.Handle(), SW_SHOW);
  Type(form.Edit1, L"1");
  Type(form.Edit2, L"500");
  Type(form.Edit3, L"3");
  Press(form.Button1);
  if (!SavePicture(form.Handle(), prefix + L"main.bmp")) return 1;

  form.OpenPublicDraw();
  Pump();
  PublicDrawWindow* window = form.PublicDraw();
  if (!window) return 1;
  Type(window->ExcludeEdit, L"1，17-19、25");
  Type(window->SourceEdit, L"drand quicknet 第 34989412 轮的 randomness");
  Press(window->AnnounceButton);
  if (!SavePicture(window->Handle(), prefix + L"announce.bmp")) return 1;

  Type(window->ValueEdit, L"87cf0195bcec2cb10323190db665aba6fc45e554250963b9d659062a77b3536e");
  Press(window->DrawButton);
  Press(window->ReplacementButton);
  Press(window->ReplacementButton);
  if (!SavePicture(window->Handle(), prefix + L"draw.bmp")) return 1;

  // Read after the draw and both replacements, so the record text is the one standing at that
  // point.
  VerifyShot shot{prefix + L"verify.bmp", Text(window->RecordView)};
  verifyShot = &shot;
  // Set before the press, because a modal dialog holds that call until it closes; the dialog's own
  // loop then delivers the timer.
  SetTimer(nullptr, 0, 50, FillVerifyDialog);
  Press(window->VerifyButton);
  // The shot is a local, so the pointer is cleared once the dialog is done with it.
  verifyShot = nullptr;
  return shot.saved ? 0 : 1;
}
