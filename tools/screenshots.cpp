// Pictures of the public draw window at its three steps, for the guide and the
// smoke test: `floordraw_screenshots DIR` fills the window as a host would and
// writes public-draw-1-announce.png, -2-draw.png and -3-verify.png into DIR;
// `floordraw_screenshots --colours FILE` prints how many colours a picture has.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <cstdio>

#include "linux/public_window.h"

namespace {

using floordraw::linux_app::PublicDrawWindow;
using floordraw::linux_app::VerifyDialog;

bool Save(QWidget* widget, const QDir& dir, const char* name) {
  // Let the window system map and lay it out before it is drawn.
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  const QString path = dir.filePath(QString::fromLatin1(name));
  if (widget->grab().save(path, "PNG")) return true;
  std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  return false;
}

int Colours(const QString& path) {
  const QImage image(path);
  if (image.isNull()) return 0;
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
  }
  return static_cast<int>(colours.size());
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  if (argc == 3 && QString::fromLocal8Bit(argv[1]) == QStringLiteral("--colours")) {
    std::printf("%d\n", Colours(QString::fromLocal8Bit(argv[2])));
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: floordraw_screenshots DIR | --colours FILE\n");
    return 2;
  }
  const QDir dir(QString::fromLocal8Bit(argv[1]));
  PublicDrawWindow window;
  window.show();
  window.firstEdit->setText(QStringLiteral("1"));
  window.lastEdit->setText(QStringLiteral("500"));
  window.countEdit->setText(QStringLiteral("3"));
  window.excludeEdit->setText(QStringLiteral("1，17-19、25"));
  window.sourceEdit->setText(QStringLiteral("drand quicknet 第 34989412 轮的 randomness"));
  window.announceButton->click();
  if (!Save(&window, dir, "public-draw-1-announce.png")) return 1;

  window.valueEdit->setText(
      QStringLiteral("87cf0195bcec2cb10323190db665aba6fc45e554250963b9d659062a77b3536e"));
  window.valueEdit->setCursorPosition(0);
  window.drawButton->click();
  window.replacementButton->click();
  window.replacementButton->click();
  if (!Save(&window, dir, "public-draw-2-draw.png")) return 1;

  // The dialog is modal: it is filled and drawn from inside its own loop.
  const QString record = window.recordView->toPlainText();
  bool saved = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<VerifyDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    dialog->recordEdit->setPlainText(record);
    dialog->verifyButton->click();
    saved = Save(dialog, dir, "public-draw-3-verify.png");
    dialog->closeButton->click();
  });
  window.verifyButton->click();
  // Nothing to ask about on closing: the pictures are all it was for.
  window.hide();
  return saved ? 0 : 1;
}
