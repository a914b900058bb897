/*
 * Brings up COM on the thread that owns the window, passes RunApplication a factory for the main
 * window, and returns its result as the process's exit code.
 */
#include <windows.h>

#include <objbase.h>

#include <memory>

#include "application.h"
#include "main_window.h"
#include "platform/memory.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  using namespace floordraw::windows_app;
  floordraw::platform::UseLargePages();
  // The shell may hand the link to an extension that needs COM.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const SystemCalls calls = RealSystemCalls();
  const int exitCode = RunApplication(
      [instance, &calls] {
        return std::make_unique<TForm1>(instance, TForm1Seams{.calls = calls});
      },
      StartupShowCommand(), calls);
  // S_FALSE counts as success here and needs its CoUninitialize too; a failed start must have
  // none.
  if (SUCCEEDED(com)) CoUninitialize();
  return exitCode;
}
