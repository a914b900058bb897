#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QMessageBox>
#include <typeinfo>

#include "core/errors.h"
#include "core/texts.h"
#include "error_box.h"
#include "main_window.h"
#include "qt_text.h"

namespace {

// What a failure that escapes the start-up is called in its box.
QString Describe(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const floordraw::Exception& e) {
    return QStringLiteral("Exception %1.\n\n%2")
        .arg(QString::fromUtf8(e.ClassName().data(), static_cast<qsizetype>(e.ClassName().size())),
             floordraw::linux_app::ToQString(e.Message()));
  } catch (const std::exception& e) {
    return QStringLiteral("Exception %1.\n\n%2")
        .arg(QString::fromUtf8(typeid(e).name()), QString::fromUtf8(e.what()));
  } catch (...) {
    return QStringLiteral("Unknown exception.");
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  // Ties the window to its menu entry and icon under Wayland.
  QGuiApplication::setDesktopFileName(QStringLiteral(FLOORDRAW_APP_ID));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/floordraw.svg")));
  floordraw::linux_app::InstallQtTranslations(QLocale::system());
  std::unique_ptr<floordraw::linux_app::TForm1> form;
  try {
    form = std::make_unique<floordraw::linux_app::TForm1>();
    floordraw::linux_app::Form1 = form.get();
    form->show();
  } catch (...) {
    QMessageBox::critical(
        nullptr, floordraw::linux_app::ToQString(floordraw::texts::kApplicationErrorCaption),
        Describe(std::current_exception()));
    return 1;
  }
  return QApplication::exec();
}
