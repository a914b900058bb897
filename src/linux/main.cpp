#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <iostream>
#include <string_view>
#include <vector>

#include "application.h"
#include "core/command_line.h"
#include "error_box.h"
#include "main_window.h"
#include "platform/services.h"

int main(int argc, char* argv[]) {
  // With arguments: a public draw's command, which needs no window and no
  // display.
  if (argc > 1) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    return floordraw::RunCommandLine(args, std::cin, std::cout, std::cerr,
                                     floordraw::platform::SystemCommandLineServices());
  }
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
