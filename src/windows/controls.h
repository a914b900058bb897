// Thin helpers for building the window: fonts, the one-time scaling for the
// display's density, and controls placed in 96-dpi units.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace floordraw::windows_app {

struct FontDeleter {
  void operator()(HFONT font) const { DeleteObject(font); }
};
using Font = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

template <class F>
class ScopeExit {
 public:
  explicit ScopeExit(F f) : f_(std::move(f)) {}
  ~ScopeExit() { f_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  F f_;
};

// The control that had the focus when a window was left, so the focus comes
// back to it, as in a dialog.
class FocusKeeper {
 public:
  void Keep(HWND control) { focus_ = control; }
  // The window's WM_ACTIVATE: true when the focus has been placed.
  bool OnActivate(HWND window, WPARAM wParam);
  // Focuses the kept control when it can take the focus.
  bool Restore() const;

 private:
  HWND focus_ = nullptr;
};

// A top-level window class with the program's icon; registering it again is
// no failure.
void RegisterWindowClass(HINSTANCE instance, WNDPROC procedure, const wchar_t* name);

// Pixels per inch of the screen.
int ScreenDpi();

// "Tahoma" at the given character height (negative, in pixels).
Font CreateTahoma(int height, bool underline);

// Height in pixels of a line of text in this font, measured on "0".
int TextHeight(HFONT font);

// The window is laid out in pixels at 96 dpi. On another density the font is
// scaled by the ratio of densities and then every position and size by the
// ratio of the scaled font's text height to the designed 13 pixels.
class Scale {
 public:
  Scale() = default;
  Scale(int numerator, int denominator) : numerator_(numerator), denominator_(denominator) {}
  int operator()(int pixels) const { return MulDiv(pixels, numerator_, denominator_); }
  // Pixels back in 96-dpi units, rounded up so that scaling again covers them.
  int Unscaled(int pixels) const { return (pixels * denominator_ + numerator_ - 1) / numerator_; }

 private:
  int numerator_ = 1;
  int denominator_ = 1;
};

// The scale for `dpi` once the window's font has been made for it.
Scale ScaleFor(int dpi, HFONT font);

struct ControlArgs {
  const wchar_t* className;
  const wchar_t* text = L"";
  DWORD style = 0;
  DWORD exStyle = 0;
  int left = 0;  // in pixels at 96 dpi
  int top = 0;
  int width = 0;
  int height = 0;
  int id = 0;
};

// The system's words for an error, without the line end.
std::u16string SystemMessage(DWORD error);

// Throws the failure of a window that the system could not make, with the
// system's words for the last error.
[[noreturn]] void ThrowWindowFailure();

// A visible child control in the given font; throws when the system has no
// room for another window.
HWND CreateControl(HWND parent, const ControlArgs& args, const Scale& scale, HFONT font);

// A static text that fits its size to its caption in its font and keeps its
// left edge.
HWND CreateLabel(HWND parent, const wchar_t* caption, int left, int top, const Scale& scale,
                 HFONT font, DWORD extraStyle = 0);

// Lifts the system's default limit on the length of an edit's text.
HWND Unlimited(HWND edit);

// A modal dialog's frame.
inline constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
inline constexpr DWORD kDialogExStyle = WS_EX_DLGMODALFRAME;

// A top-level window of the given class with a client area of the given size
// in 96-dpi units, centred over its owner (none: the screen). `self` is the
// creation parameter its window procedure takes.
struct WindowArgs {
  HINSTANCE instance;
  const wchar_t* className;
  std::u16string_view caption;
  DWORD style;
  DWORD exStyle = 0;
  int width;
  int height;
  HWND owner = nullptr;
};
HWND MakeWindow(const WindowArgs& args, const Scale& scale, void* self);

// A modal dialog's window over `owner`, of a class registered on first use
// for `procedure`, hidden; `build` makes its controls, and the window goes
// again when that fails.
struct DialogArgs {
  HWND owner;
  WNDPROC procedure;
  const wchar_t* className;
  std::u16string_view caption;
  int width;
  int height;
  DWORD extraStyle = 0;
};
HWND MakeDialog(const DialogArgs& args, const Scale& scale, void* self,
                const std::function<void(HWND)>& build);

// The parts the public draw's windows are built from, placed in 96-dpi units.
class Builder {
 public:
  Builder(HWND parent, const Scale& scale, HFONT font)
      : parent_(parent), scale_(scale), font_(font) {}

  HWND Group(std::u16string_view title, int top, int height) const;
  HWND Label(std::u16string_view text, int left, int top) const;
  // A static text of a fixed size, for lines that wrap or change.
  HWND Text(std::u16string_view text, int left, int top, int width, int height, int id = 0) const;
  // A one-line edit without its label.
  HWND Edit(int id) const;
  // A multiline text box; read-only ones show what the window holds. Its
  // lines never wrap: it scrolls sideways instead.
  HWND TextBox(int left, int top, int width, int height, int id, bool readOnly) const;
  HWND Button(std::u16string_view text, int left, int top, int width, int id,
              DWORD kind = BS_PUSHBUTTON) const;
  // Any other control, at its place.
  HWND Make(ControlArgs args, std::u16string_view text = {}) const;

 private:
  struct Bounds {
    int left, top, width, height;
  };
  HWND Place(const wchar_t* className, DWORD style, Bounds bounds, int id,
             std::u16string_view text = {}, DWORD exStyle = 0) const;

  HWND parent_;
  const Scale& scale_;
  HFONT font_;
};

// WM_NEXTDLGCTL from a multiline text box, which takes Tab for itself
// otherwise: the focus moves as the dialog manager would move it.
void MoveDialogFocus(WPARAM wParam, LPARAM lParam);

// A dialog's own message loop, until `done` is set or the dialog destroyed,
// with its owner disabled meanwhile; `show` puts it on screen once the owner
// is disabled.
void RunModal(HWND owner, const HWND& dialog, const bool& done, const std::function<void()>& show);

}  // namespace floordraw::windows_app
