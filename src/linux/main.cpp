#include <QApplication>
#include <QIcon>
#include <QLocale>

#include "application.h"
#include "error_box.h"
#include "main_window.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  // Ties the window to its menu entry and icon under Wayland.
  QGuiApplication::setDesktopFileName(QStringLiteral(FLOORDRAW_APP_ID));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/floordraw.svg")));
  floordraw::linux_app::InstallQtTranslations(QLocale::system());
  return floordraw::linux_app::RunApplication([] {
    auto form = std::make_unique<floordraw::linux_app::TForm1>();
    floordraw::linux_app::Form1 = form.get();
    return form;
  });
}
