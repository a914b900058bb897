// The application's standard error box: what a failure that escapes a handler
// ends in. No C++ exception may cross a window procedure or the message loop.
#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <string>

#include "system_calls.h"

namespace floordraw::windows_app {

// The executable's full path.
std::u16string ModulePath();

// The title made from the executable's file name; the error box's caption.
std::u16string ApplicationTitle();

// Shows a failure in the error box, owned by the active window.
void ShowException(const SystemCalls& calls, std::exception_ptr failure);

// Runs one event handler; a failure ends it and is shown in the error box.
void RunHandler(const SystemCalls& calls, const std::function<void()>& handler) noexcept;

}  // namespace floordraw::windows_app
