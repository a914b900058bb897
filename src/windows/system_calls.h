// The two calls through which the window reaches beyond itself: message boxes
// and the shell. Tests hand the window recorders in their place.
#pragma once

#include <windows.h>

#include <functional>

namespace floordraw::windows_app {

struct SystemCalls {
  // user32 MessageBoxW; the result is not used.
  std::function<void(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style)>
      messageBox;
  // shell32 ShellExecuteW; the result is ignored.
  std::function<void(HWND owner, const wchar_t* verb, const wchar_t* file,
                     const wchar_t* parameters, const wchar_t* directory, int show)>
      shellExecute;
};

SystemCalls RealSystemCalls();

}  // namespace floordraw::windows_app
