#include "system_calls.h"

#include <shellapi.h>

namespace floordraw::windows_app {

SystemCalls RealSystemCalls() {
  return SystemCalls{
      .messageBox = [](HWND owner, const wchar_t* text, const wchar_t* caption,
                       UINT style) { MessageBoxW(owner, text, caption, style); },
      .shellExecute =
          [](HWND owner, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
             const wchar_t* directory,
             int show) { ShellExecuteW(owner, verb, file, parameters, directory, show); },
  };
}

}  // namespace floordraw::windows_app
