/*
 * Turns failures, notices and questions into message boxes raised through the SystemCalls the
 * caller passes in. RunHandler catches what a handler throws and hands it to ShowException, which
 * takes the text from the exception and the caption from the executable's path. ShowMessageBox and
 * Confirm choose the buttons and icon and leave the conversion to wide strings to ShowBox.
 */
#include "error_box.h"

#include "core/session/app_rules.h"
#include "core/text/errors.h"
#include "win_text.h"

namespace floordraw::windows_app {

std::u16string ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A path cut short returns the full buffer size, so only a smaller length ends the loop; a
    // failed call returns 0, which ends it too and gives an empty path.
    if (length < path.size()) {
      path.resize(length);
      return ToU16(path);
    }
    path.resize(path.size() * 2);  // a long path was cut short
  }
}

std::u16string ApplicationTitle() {
  // The system's own mapping, as other programs' titles use.
  return floordraw::ApplicationTitle(ModulePath(), [](std::u16string_view text) {
    std::wstring lower = ToWide(text);
    if (!lower.empty()) CharLowerBuffW(lower.data(), static_cast<DWORD>(lower.size()));
    return ToU16(lower);
  });
}

void ShowException(const SystemCalls& calls, std::exception_ptr failure) {
  const std::u16string text = ErrorBoxText(failure);
  calls.messageBox(GetActiveWindow(), Wide(text), Wide(ApplicationTitle()), MB_OK | MB_ICONERROR);
}

void RunHandler(const SystemCalls& calls, const std::function<void()>& handler) noexcept {
  try {
    handler();
  } catch (...) {
    // Building the texts can throw as well, and an exception leaving a noexcept function would end
    // the program.
    try {
      ShowException(calls, std::current_exception());
    } catch (...) {
      // Not even the box could be shown; the window carries on regardless.
    }
  }
}

int ShowBox(const SystemCalls& calls, HWND owner, std::u16string_view text,
            std::u16string_view caption, UINT style) {
  return calls.messageBox(owner, ToWide(text).c_str(), ToWide(caption).c_str(), style);
}

void ShowMessageBox(const SystemCalls& calls, HWND owner, const Message& message) {
  const UINT icon = message.kind == MessageKind::Information ? MB_ICONINFORMATION
                    : message.kind == MessageKind::Warning   ? MB_ICONWARNING
                                                             : MB_ICONERROR;
  ShowBox(calls, owner, message.text, message.caption, MB_OK | icon);
}

bool Confirm(const SystemCalls& calls, HWND owner, const Question& question) {
  return ShowBox(calls, owner, question.text, question.caption, MB_YESNO | MB_ICONQUESTION) ==
         IDYES;
}

}  // namespace floordraw::windows_app
