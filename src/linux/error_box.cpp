#include "error_box.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>
#include <memory>
#include <new>

#include "core/app_rules.h"
#include "core/errors.h"
#include "core/texts.h"
#include "qt_text.h"

namespace floordraw::linux_app {

void InstallQtTranslations(const QLocale& locale) {
  static QTranslator* installed = nullptr;
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return;
  }
  if (installed) {
    QCoreApplication::removeTranslator(installed);
    delete installed;
  }
  installed = translator.release();
  QCoreApplication::installTranslator(installed);
}

QString ApplicationTitle() {
  return ToQString(floordraw::ApplicationTitle(ToU16(QCoreApplication::applicationFilePath())));
}

void ShowException(std::exception_ptr failure) {
  std::u16string message;
  try {
    std::rethrow_exception(failure);
  } catch (const Exception& e) {
    message = e.Message();
  } catch (const std::bad_alloc&) {
    message = texts::kOutOfMemory;
  } catch (const std::exception& e) {
    message = ToU16(QString::fromUtf8(e.what()));
  } catch (...) {
  }
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(), ToQString(ErrorBoxText(message)),
                  QMessageBox::Ok, QApplication::activeWindow());
  box.exec();
}

void RunHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (...) {
    try {
      ShowException(std::current_exception());
    } catch (...) {
      // Not even the box could be shown; the window carries on regardless.
    }
  }
}

}  // namespace floordraw::linux_app
