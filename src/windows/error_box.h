// The application's standard error box: what a failure that escapes a handler
// ends in. No C++ exception may cross a window procedure or the message loop.
#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "core/public/post_texts.h"
#include "core/text/message.h"
#include "system_calls.h"

namespace floordraw::windows_app {

// The executable's full path.
std::u16string ModulePath();

// The title made from the executable's file name; the error box's caption.
std::u16string ApplicationTitle();

// Shows a failure in the error box, owned by the active window.
void ShowException(const SystemCalls& calls, std::exception_ptr failure);

// A message box owned by the window it is about; the button pressed.
int ShowBox(const SystemCalls& calls, HWND owner, std::u16string_view text,
            std::u16string_view caption, UINT style);
// A box with OK, its icon from the message's kind.
void ShowMessageBox(const SystemCalls& calls, HWND owner, const Message& message);
// The question's box; true for yes.
bool Confirm(const SystemCalls& calls, HWND owner, const Question& question);

// Runs one event handler; a failure ends it and is shown in the error box.
void RunHandler(const SystemCalls& calls, const std::function<void()>& handler) noexcept;

// The window procedure of a window made for an object of class T, passed as
// its creation parameter: the object is kept in the window's user data and
// its HandleMessage answers; a failure escaping it ends in the error box
// shown through its Calls(). T makes this a friend.
template <class T>
LRESULT CALLBACK DispatchToObject(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* created = static_cast<T*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    created->handle_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
  }
  auto* self = reinterpret_cast<T*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  LRESULT result = 0;
  try {
    result = self->HandleMessage(message, wParam, lParam);
  } catch (...) {
    try {
      ShowException(self->Calls(), std::current_exception());
    } catch (...) {
      // Not even the box could be shown; the window carries on regardless.
    }
  }
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->handle_ = nullptr;
  }
  return result;
}

}  // namespace floordraw::windows_app
