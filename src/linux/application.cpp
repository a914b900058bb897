#include "application.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <typeinfo>

#include "core/app_rules.h"
#include "core/errors.h"
#include "core/texts.h"
#include "qt_text.h"

namespace floordraw::linux_app {

namespace {

// Names the failure's kind, the module and the message.
QString Describe(std::exception_ptr failure) {
  QString kind;
  std::u16string message;
  try {
    std::rethrow_exception(failure);
  } catch (const Exception& e) {
    kind = QString::fromLatin1(e.ClassName().data(), static_cast<qsizetype>(e.ClassName().size()));
    message = e.Message();
  } catch (const std::exception& e) {
    kind = QString::fromLatin1(typeid(e).name());
    message = ToU16(QString::fromUtf8(e.what()));
  } catch (...) {
    kind = QStringLiteral("unknown");
  }
  return QStringLiteral("Exception %1 in module %2.\n%3")
      .arg(kind, QFileInfo(QCoreApplication::applicationFilePath()).fileName(),
           ToQString(ErrorBoxText(message)));
}

}  // namespace

int RunApplication(const std::function<std::unique_ptr<QWidget>()>& makeMainWindow) {
  std::unique_ptr<QWidget> window;
  try {
    window = makeMainWindow();
    window->show();
  } catch (...) {
    QMessageBox box(QMessageBox::Critical, ToQString(texts::kApplicationErrorCaption),
                    Describe(std::current_exception()), QMessageBox::Ok);
    box.exec();
    return 1;
  }
  return QApplication::exec();
}

}  // namespace floordraw::linux_app
