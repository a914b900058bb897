/*
 * Binds each member of SystemCalls to the Windows function behind it. The message box and the
 * shell call pass their arguments straight on, while the rest wrap the API to return a plain
 * value. Both file dialogs go through AskForFile and differ in the flags and in the name offered.
 */
#include "system_calls.h"

#include <commdlg.h>
#include <shellapi.h>

#include "core/text/texts.h"
#include "win_text.h"

namespace floordraw::windows_app {

namespace {

// Long enough for a path the shell allows with the \\?\ prefix.
constexpr std::size_t kPathUnits = 32768;

// A cancel and a failure of the dialog both come back as nullopt, since both make the call return
// FALSE.
std::optional<std::wstring> AskForFile(HWND owner, const wchar_t* fileName, bool save) {
  // "文本文件 (*.txt)\0*.txt\0\0"
  std::wstring filter = ToWide(texts::kTextFilesFilter);
  // Each part of the pair needs its own null, and an empty string ends the list: c_str() supplies
  // that last null.
  filter += L'\0';
  filter += L"*.txt";
  filter += L'\0';
  std::wstring path(kPathUnits, L'\0');
  // Replaces as many nulls as the name has units, so the buffer keeps its size and the nulls after
  // the name end it.
  if (fileName) path.replace(0, std::wcslen(fileName), fileName);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();
  dialog.lpstrFile = path.data();
  dialog.nMaxFile = static_cast<DWORD>(path.size());
  dialog.lpstrDefExt = L"txt";
  dialog.Flags =
      OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  if (!(save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog))) return std::nullopt;
  path.resize(std::wcslen(path.c_str()));
  return path;
}

// Tries 260 units, then 520, 1040 and so on, up to 33280, the first size past kPathUnits. A failed
// call returns 0 and so gives an empty path.
std::wstring ProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD got = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // Cut short, it fills the buffer; past the longest path it cannot grow.
    if (got < path.size() || path.size() >= kPathUnits) {
      path.resize(got);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

RECT WorkArea(HWND owner) {
  const HMONITOR monitor = owner ? MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST)
                                 : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  // Without the monitor's data, the primary monitor's work area stands in.
  if (!GetMonitorInfoW(monitor, &info)) {
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
  }
  return info.rcWork;
}

}  // namespace

SystemCalls RealSystemCalls() {
  return SystemCalls{
      .messageBox = [](HWND owner, const wchar_t* text, const wchar_t* caption,
                       UINT style) { return MessageBoxW(owner, text, caption, style); },
      .shellExecute =
          [](HWND owner, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
             const wchar_t* directory,
             int show) { ShellExecuteW(owner, verb, file, parameters, directory, show); },
      .saveFileDialog = [](HWND owner,
                           const wchar_t* fileName) { return AskForFile(owner, fileName, true); },
      .openFileDialog = [](HWND owner) { return AskForFile(owner, nullptr, false); },
      .programPath = ProgramPath,
      .workArea = WorkArea,
  };
}

}  // namespace floordraw::windows_app
