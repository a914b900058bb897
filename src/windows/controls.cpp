/*
 * Creates windows and controls from unscaled layout sizes, and runs dialogs modally. Builder's
 * methods end in CreateControl, which applies the scale and sets the font. MakeDialog registers
 * the class, centres the window through MakeWindow and lets a callback fill it; RunModal then
 * pumps messages until the dialog is done or gone. Failures to create a control or dialog, or to
 * register a class, become an exception with the system's own message, whereas MakeWindow returns
 * null and leaves the check to its caller.
 */
#include "controls.h"

#include <algorithm>
#include <string>

#include "core/text/errors.h"
#include "win_text.h"

namespace floordraw::windows_app {

namespace {

// The failure of a window that cannot be made, named after its cause.
class EOutOfResources final : public Exception {
 public:
  using Exception::Exception;
  std::string_view ClassName() const noexcept override { return "EOutOfResources"; }
};

// Measures text as a label draws it: one line, no accelerator prefix.
SIZE MeasureText(HFONT font, const wchar_t* text) {
  HDC dc = GetDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, font);
  RECT rect{};
  // DT_CALCRECT writes the needed size into the rectangle and draws nothing.
  DrawTextW(dc, text, -1, &rect, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace

std::u16string SystemMessage(DWORD error) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // When the system has no text for the code, the buffer stays null and the length 0, so the
  // result is empty. LocalFree accepts null.
  std::wstring text(buffer ? buffer : L"", length);
  LocalFree(buffer);
  // System messages end in a line break: "Access is denied.\r\n" becomes "Access is denied."
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
    text.pop_back();
  return ToU16(text);
}

// Call this straight after the call that failed, since another system call in between may replace
// the last error code.
void ThrowWindowFailure() {
  throw EOutOfResources(SystemMessage(GetLastError()));
}

// Remembers the focused child when the window is deactivated and gives it the focus again on
// activation. The result is true only when the focus has been set here.
bool FocusKeeper::OnActivate(HWND window, WPARAM wParam) {
  if (LOWORD(wParam) == WA_INACTIVE) {
    const HWND focus = GetFocus();
    // With the focus elsewhere or nowhere, the control remembered earlier is kept.
    if (focus && IsChild(window, focus)) focus_ = focus;
    return false;
  }
  // Not while minimised: the focus goes back when the window is restored.
  return HIWORD(wParam) == 0 && Restore();
}

bool FocusKeeper::Restore() const {
  // The remembered control may have been destroyed or disabled in the meantime.
  if (!focus_ || !IsWindow(focus_) || !IsWindowEnabled(focus_)) return false;
  SetFocus(focus_);
  return true;
}

void RegisterWindowClass(HINSTANCE instance, WNDPROC procedure, const wchar_t* name) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, L"MAINICON");
  windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON,
                                                      GetSystemMetrics(SM_CXSMICON),
                                                      GetSystemMetrics(SM_CYSMICON), 0));
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // A class names a system colour by its index plus one, which keeps index 0 distinct from no
  // brush.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = name;
  // A name already registered counts as success, so a dialog can register on every opening; the
  // first registration's procedure stays in force.
  if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    ThrowWindowFailure();
}

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

// Away from 96 dpi the scale is built from the font's measured height against 13, so the layout
// follows the real text and not the nominal dpi.
Scale ScaleFor(int dpi, HFONT font) {
  return dpi == 96 ? Scale() : Scale(TextHeight(font), 13);
}

// The height goes to CreateFontW unchanged: negative asks for a character height, positive for a
// cell height.
Font CreateTahoma(int height, bool underline) {
  return Font(CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, underline ? TRUE : FALSE, FALSE,
                          DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                          DEFAULT_PITCH | FF_DONTCARE, L"Tahoma"));
}

int TextHeight(HFONT font) {
  HDC dc = GetDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  // The height returned belongs to the font and not to the character, so one digit is enough.
  GetTextExtentPoint32W(dc, L"0", 1, &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return size.cy;
}

HWND CreateControl(HWND parent, const ControlArgs& args, const Scale& scale, HFONT font) {
  HWND control = CreateWindowExW(
      args.exStyle, args.className, args.text, WS_CHILD | WS_VISIBLE | args.style, scale(args.left),
      scale(args.top), scale(args.width), scale(args.height), parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(args.id)),
      reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
  if (!control) ThrowWindowFailure();
  // Without this message a control would draw in the system font.
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

HWND CreateLabel(HWND parent, const wchar_t* caption, int left, int top, const Scale& scale,
                 HFONT font, DWORD extraStyle) {
  HWND label = CreateControl(parent,
                             {.className = L"STATIC",
                              .text = caption,
                              .style = SS_LEFT | SS_NOPREFIX | extraStyle,
                              .left = left,
                              .top = top},
                             scale, font);
  // The label was made without a size. The measured one is already in real pixels, so it is not
  // scaled again.
  const SIZE size = MeasureText(font, caption);
  SetWindowPos(label, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return label;
}

// Zero lifts the default text limit to the largest the control allows. The handle is returned so
// that the call can wrap a creation.
HWND Unlimited(HWND edit) {
  SendMessageW(edit, EM_LIMITTEXT, 0, 0);
  return edit;
}

HWND MakeWindow(const WindowArgs& args, const Scale& scale, void* self) {
  RECT frame{0, 0, scale(args.width), scale(args.height)};
  AdjustWindowRectEx(&frame, args.style, FALSE, args.exStyle);
  const int outerWidth = frame.right - frame.left;
  const int outerHeight = frame.bottom - frame.top;
  RECT around{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (args.owner) GetWindowRect(args.owner, &around);
  // The top is held at 0 or more so that the caption stays on screen: a height of 700 over an
  // owner from 0 to 600 gives -50, which becomes 0.
  return CreateWindowExW(args.exStyle, args.className, ToWide(args.caption).c_str(), args.style,
                         around.left + (around.right - around.left - outerWidth) / 2,
                         std::max(0L, around.top + (around.bottom - around.top - outerHeight) / 2),
                         outerWidth, outerHeight, args.owner, nullptr, args.instance, self);
}

HWND MakeDialog(const DialogArgs& args, const Scale& scale, void* self,
                const std::function<void(HWND)>& build) {
  const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(args.owner, GWLP_HINSTANCE));
  RegisterWindowClass(instance, args.procedure, args.className);
  const HWND dialog = MakeWindow({.instance = instance,
                                  .className = args.className,
                                  .caption = args.caption,
                                  .style = kDialogStyle | args.extraStyle,
                                  .exStyle = kDialogExStyle,
                                  .width = args.width,
                                  .height = args.height,
                                  .owner = args.owner},
                                 scale, self);
  if (!dialog) ThrowWindowFailure();
  try {
    build(dialog);
  } catch (...) {
    // Takes along the controls that `build` had already made before it threw.
    DestroyWindow(dialog);
    throw;
  }
  return dialog;
}

HWND Builder::Group(std::u16string_view title, int top, int height) const {
  return Place(L"BUTTON", BS_GROUPBOX, {8, top, 504, height}, 0, title);
}

HWND Builder::Label(std::u16string_view text, int left, int top) const {
  return CreateLabel(parent_, ToWide(text).c_str(), left, top, scale_, font_);
}

HWND Builder::Text(std::u16string_view text, int left, int top, int width, int height,
                   int id) const {
  return Place(L"STATIC", SS_LEFT | SS_NOPREFIX, {left, top, width, height}, id, text);
}

// Made at the origin with no width, so the caller has to place and widen it before it can be seen.
HWND Builder::Edit(int id) const {
  return Unlimited(
      Place(L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL, {0, 0, 0, 21}, id, {}, WS_EX_CLIENTEDGE));
}

HWND Builder::TextBox(int left, int top, int width, int height, int id, bool readOnly) const {
  // A writable box takes Enter as a new line; a read-only one leaves it to the dialog's default
  // button.
  const DWORD kind = readOnly ? static_cast<DWORD>(ES_READONLY) : static_cast<DWORD>(ES_WANTRETURN);
  return Unlimited(Place(
      L"EDIT",
      WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | kind,
      {left, top, width, height}, id, {}, WS_EX_CLIENTEDGE));
}

HWND Builder::Button(std::u16string_view text, int left, int top, int width, int id,
                     DWORD kind) const {
  return Place(L"BUTTON", WS_TABSTOP | kind, {left, top, width, 25}, id, text);
}

HWND Builder::Place(const wchar_t* className, DWORD style, Bounds bounds, int id,
                    std::u16string_view text, DWORD exStyle) const {
  return Make({.className = className,
               .style = style,
               .exStyle = exStyle,
               .left = bounds.left,
               .top = bounds.top,
               .width = bounds.width,
               .height = bounds.height,
               .id = id},
              text);
}

HWND Builder::Make(ControlArgs args, std::u16string_view text) const {
  // A view need not end in a null, so the text is copied. `args.text` points into the copy, which
  // must live until the control is made.
  const std::wstring wide = ToWide(text);
  args.text = wide.c_str();
  return CreateControl(parent_, args, scale_, font_);
}

// `dialog` and `done` are references because message handlers change them while the loop runs;
// copies would not show the change.
void RunModal(HWND owner, const HWND& dialog, const bool& done, const std::function<void()>& show) {
  EnableWindow(owner, FALSE);
  // Enables the owner again on every way out, an exception included.
  const ScopeExit restore([owner] { EnableWindow(owner, TRUE); });
  show();
  MSG message;
  while (!done && dialog) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == -1) break;
    if (got == 0) {
      // The program's loop must end too.
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    if (IsDialogMessageW(dialog, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// Takes the parameters of WM_NEXTDLGCTL: with a nonzero low word in lParam, wParam is the
// control's handle; otherwise a nonzero wParam means the previous tab stop and 0 the next.
void MoveDialogFocus(WPARAM wParam, LPARAM lParam) {
  const HWND from = GetFocus();
  const HWND dialog = GetAncestor(from, GA_ROOT);
  const HWND next = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                                   : GetNextDlgTabItem(dialog, from, wParam != 0);
  if (next) SetFocus(next);
}

}  // namespace floordraw::windows_app
