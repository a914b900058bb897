#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <string_view>
#include <vector>

#include "application.h"
#include "cli/program.h"
#include "error_box.h"
#include "main_window.h"
#include "platform/memory.h"
#include "public_window.h"

int main(int argc, char* argv[]) {
  floordraw::platform::UseLargePages();
  // "public" opens the public draw window; other arguments are a public
  // draw's command, which needs no window and no display.
  const bool publicWindow = argc == 2 && std::string_view(argv[1]) == "public";
  if (argc > 1 && !publicWindow) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    return floordraw::RunCommandLineProgram(args);
  }
  QApplication app(argc, argv);
  // Ties the window to its menu entry and icon under Wayland.
  QGuiApplication::setDesktopFileName(QStringLiteral(FLOORDRAW_APP_ID));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/floordraw.svg")));
  floordraw::linux_app::InstallQtTranslations(QLocale::system());
  return floordraw::linux_app::RunApplication([publicWindow]() -> std::unique_ptr<QWidget> {
    if (publicWindow) return std::make_unique<floordraw::linux_app::PublicDrawWindow>();
    auto form = std::make_unique<floordraw::linux_app::TForm1>();
    floordraw::linux_app::Form1 = form.get();
    return form;
  });
}
