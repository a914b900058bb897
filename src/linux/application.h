// The entry's part after QApplication exists: show the main window and run
// until it is closed (0), or report a failure while making it in the
// "Application Error" box (1).
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

namespace floordraw::linux_app {

int RunApplication(const std::function<std::unique_ptr<QWidget>()>& makeMainWindow);

}  // namespace floordraw::linux_app
