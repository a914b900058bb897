// The calls through which the windows reach beyond themselves: message boxes,
// the shell, the file dialogs, the program's own path and the screen's work
// area. Tests hand the windows recorders in their place.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

namespace floordraw::windows_app {

struct SystemCalls {
  // user32 MessageBoxW: the button chosen.
  std::function<int(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style)>
      messageBox;
  // shell32 ShellExecuteW; the result is ignored.
  std::function<void(HWND owner, const wchar_t* verb, const wchar_t* file,
                     const wchar_t* parameters, const wchar_t* directory, int show)>
      shellExecute;
  // comdlg32 GetSaveFileNameW for a text file, offering `fileName`: the path
  // chosen, none when cancelled.
  std::function<std::optional<std::wstring>(HWND owner, const wchar_t* fileName)> saveFileDialog;
  // comdlg32 GetOpenFileNameW for a text file.
  std::function<std::optional<std::wstring>(HWND owner)> openFileDialog;
  // kernel32 GetModuleFileNameW: the running program's path.
  std::function<std::wstring()> programPath;
  // The work area (the screen less the taskbar) of the monitor `owner` is
  // on, or of the primary monitor when there is no owner.
  std::function<RECT(HWND owner)> workArea;
};

SystemCalls RealSystemCalls();

}  // namespace floordraw::windows_app
