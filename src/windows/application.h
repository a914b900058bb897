// The start-up: build the main window, show it as the starting program asked,
// run the message loop until it is closed.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "main_window.h"
#include "system_calls.h"

namespace floordraw::windows_app {

// How the starting program asked the first window to be shown: maximised,
// minimised without activation, or else normal.
int StartupShowCommand();

// The exit code: 0 once the main window has been closed, 1 when building or
// showing it failed, after a box that names the failure.
int RunApplication(const std::function<std::unique_ptr<TForm1>()>& makeMainWindow, int showCommand,
                   const SystemCalls& calls);

}  // namespace floordraw::windows_app
