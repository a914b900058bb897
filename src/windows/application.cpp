/*
 * Reduces the starting process's show command to one of three, then builds the main window through
 * a factory, publishes it in the global Form1 and pumps messages until the loop ends. Form1 is
 * cleared on both ways out, while the form it points to still exists.
 */
#include "application.h"

#include "core/session/app_rules.h"
#include "core/text/texts.h"
#include "error_box.h"
#include "win_text.h"

namespace floordraw::windows_app {

int StartupShowCommand() {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  GetStartupInfoW(&startup);
  if ((startup.dwFlags & STARTF_USESHOWWINDOW) == 0) return SW_SHOWNORMAL;
  switch (startup.wShowWindow) {
    case SW_SHOWMAXIMIZED:
    case SW_SHOWMINNOACTIVE:
      return startup.wShowWindow;
    default:
      return SW_SHOWNORMAL;
  }
}

int RunApplication(const std::function<std::unique_ptr<TForm1>()>& makeMainWindow, int showCommand,
                   const SystemCalls& calls) {
  std::unique_ptr<TForm1> form;
  try {
    form = makeMainWindow();
    Form1 = form.get();
    ShowWindow(form->Handle(), showCommand);
    UpdateWindow(form->Handle());
  } catch (...) {
    Form1 = nullptr;
    try {
      const std::u16string text = StartupFailureText(std::current_exception(), ModulePath());
      calls.messageBox(nullptr, Wide(text), Wide(std::u16string(texts::kApplicationErrorCaption)),
                       MB_OK | MB_ICONERROR | MB_TASKMODAL);
    } catch (...) {
      // Nothing is left to tell the user with; the exit code still says it.
    }
    return 1;
  }

  MSG message{};
  for (;;) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    // GetMessageW gives 0 for WM_QUIT but -1 for an error, so a plain truth test would go on
    // looping over a failure.
    if (got == 0 || got == -1) break;
    if (!form->PreTranslateMessage(message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  Form1 = nullptr;
  return static_cast<int>(message.wParam);
}

}  // namespace floordraw::windows_app
