/*
 * Puts messages and caught exceptions on screen in modal boxes with an OK button, and loads Qt's
 * translations for such standard strings. RunHandler leads an exception to ShowException, which
 * has ErrorBoxText turn it into words; ordinary messages go through ShowMessageBox instead.
 */
#include "error_box.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>
#include <memory>

#include "core/session/app_rules.h"
#include "core/text/errors.h"
#include "qt_text.h"

namespace floordraw::linux_app {

void InstallQtTranslations(const QLocale& locale) {
  static QTranslator* installed = nullptr;
  auto translator = std::make_unique<QTranslator>();
  // Loaded before the old translator goes, so a language without a file leaves the earlier one in
  // place.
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
  return ToQString(floordraw::ApplicationTitle(
      ToU16(QCoreApplication::applicationFilePath()),
      [](std::u16string_view text) { return ToU16(ToQString(text).toLower()); }));
}

void ShowMessageBox(QWidget* owner, const Message& message) {
  // Any kind but Information and Warning gets the critical icon, as MessageKind::Error does.
  const QMessageBox::Icon icon = message.kind == MessageKind::Information ? QMessageBox::Information
                                 : message.kind == MessageKind::Warning   ? QMessageBox::Warning
                                                                          : QMessageBox::Critical;
  QMessageBox box(icon, ToQString(message.caption), ToQString(message.text), QMessageBox::Ok,
                  owner);
  box.exec();
}

void ShowException(std::exception_ptr failure) {
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(), ToQString(ErrorBoxText(failure)),
                  QMessageBox::Ok, QApplication::activeWindow());
  box.exec();
}

void RunHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (...) {
    // Showing the box can throw too, for instance when memory is short, so it needs a try of its
    // own.
    try {
      ShowException(std::current_exception());
    } catch (...) {
      // Not even the box could be shown; the window carries on regardless.
    }
  }
}

}  // namespace floordraw::linux_app
