/*
 * Asks for file names and moves whole files between disk and memory as raw bytes, with no change
 * of encoding or line ends. Saving and loading end in either a result or an error box over the
 * owner, so a caller that gets false or nullopt need not report the failure again.
 */
#include "files.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QSaveFile>

#include "core/text/texts.h"
#include "error_box.h"
#include "qt_text.h"

namespace floordraw::linux_app {

namespace {

void ShowFileFailure(QWidget* owner, std::u16string_view text) {
  ShowMessageBox(owner, {text, texts::kRefusalCaption, MessageKind::Error});
}

}  // namespace

QString AskSaveFileName(QWidget* owner, const QString& suggested) {
  return QFileDialog::getSaveFileName(owner, QString(), suggested,
                                      ToQString(texts::kTextFilesFilter));
}

QString AskOpenFileName(QWidget* owner) {
  return QFileDialog::getOpenFileName(owner, QString(), QString(),
                                      ToQString(texts::kTextFilesFilter));
}

bool SaveTextFile(QWidget* owner, const QString& path, std::string_view bytes) {
  QSaveFile file(path);
  if (file.open(QIODevice::WriteOnly)) {
    const auto size = static_cast<qint64>(bytes.size());
    // commit() runs only after a full write; without it the QSaveFile discards its temporary file
    // when it goes out of scope.
    if (file.write(bytes.data(), size) == size && file.commit()) return true;
  }
  ShowFileFailure(owner, texts::SaveFailedText(ToU16(QDir::toNativeSeparators(path)),
                                               ToU16(file.errorString())));
  return false;
}

std::optional<std::string> LoadTextFile(QWidget* owner, const QString& path) {
  QFile file(path);
  if (file.open(QIODevice::ReadOnly)) {
    const QByteArray bytes = file.readAll();
    // readAll() itself gives no sign of failure; this check tells a read error from an empty file,
    // which loads as an empty string.
    if (file.error() == QFileDevice::NoError) return bytes.toStdString();
  }
  ShowFileFailure(owner, texts::OpenFailedText(ToU16(QDir::toNativeSeparators(path)),
                                               ToU16(file.errorString())));
  return std::nullopt;
}

}  // namespace floordraw::linux_app
