/*
 * Shows the window the factory makes and runs the event loop, returning its exit code. An
 * exception while making or showing the window becomes an error box and exit code 1.
 */
#include "application.h"

#include <QApplication>
#include <QMessageBox>

#include "core/session/app_rules.h"
#include "core/text/texts.h"
#include "qt_text.h"

namespace floordraw::linux_app {

int RunApplication(const std::function<std::unique_ptr<QWidget>()>& makeMainWindow) {
  // Declared outside the try so the window outlives the event loop.
  std::unique_ptr<QWidget> window;
  try {
    window = makeMainWindow();
    window->show();
  } catch (...) {
    QMessageBox box(QMessageBox::Critical, ToQString(texts::kApplicationErrorCaption),
                    ToQString(StartupFailureText(std::current_exception(),
                                                 ToU16(QCoreApplication::applicationFilePath()))),
                    QMessageBox::Ok);
    box.exec();
    return 1;
  }
  return QApplication::exec();
}

}  // namespace floordraw::linux_app
