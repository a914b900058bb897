// The public draw window and its dialogs on the screens a host may have: a
// 1366×768 and a 1920×1080 monitor side by side (screens.json), at the scale
// factor this run was started with (QT_SCALE_FACTOR), on Qt's offscreen
// platform.
#include <QApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <functional>
#include <memory>

#include "linux/main_window.h"
#include "linux/public_window.h"

using floordraw::linux_app::PublicDrawSeams;
using floordraw::linux_app::PublicDrawWindow;
using floordraw::linux_app::RoundDialog;
using floordraw::linux_app::TForm1;
using floordraw::linux_app::VerifyDialog;

namespace {

QScreen* ScreenNamed(const QString& name) {
  for (QScreen* screen : QGuiApplication::screens()) {
    if (screen->name() == name) return screen;
  }
  return nullptr;
}

QString Describe(const QRect& rect) {
  return QStringLiteral("%1,%2 %3x%4")
      .arg(rect.x())
      .arg(rect.y())
      .arg(rect.width())
      .arg(rect.height());
}

// Empty when the frame lies within the work area; else both.
QString Outside(const QRect& frame, const QRect& area) {
  return area.contains(frame) ? QString() : Describe(frame) + " outside " + Describe(area);
}

// Lets the window system's resizes and the layouts they start arrive.
void Settle() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents();
}

// Empty when the box shows every line of its text whole: none wrapped, none
// behind a vertical scroll; else what is wrong.
QString HiddenLines(const QPlainTextEdit* box) {
  if (box->lineWrapMode() != QPlainTextEdit::NoWrap) return QStringLiteral("wraps its lines");
  for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next()) {
    if (block.layout()->lineCount() != 1) {
      return QStringLiteral("wraps line %1").arg(block.blockNumber() + 1);
    }
  }
  const int behind = box->verticalScrollBar()->maximum();
  if (behind > 0) {
    return QStringLiteral("%1 of %2 lines out of sight in %3 pixels")
        .arg(behind)
        .arg(box->document()->blockCount())
        .arg(box->viewport()->height());
  }
  return {};
}

// Clicks the button and, once a dialog of type D is up, records it with
// `seen`, then closes it. Assertions come after: one failing in the
// dialog's loop would hang.
template <typename D>
void WithDialog(QPushButton* button, const std::function<void(D&)>& seen) {
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    poll.stop();
    seen(*dialog);
    static_cast<QDialog*>(dialog)->reject();
  });
  poll.start();
  button->click();
}

}  // namespace

class PublicFitTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TForm1> form;

  // A row for each monitor.
  static void Screens() {
    QTest::addColumn<QString>("screen");
    QTest::newRow("1366x768") << QStringLiteral("1366x768");
    QTest::newRow("1920x1080") << QStringLiteral("1920x1080");
  }

  static PublicDrawSeams Seams() {
    PublicDrawSeams seams;
    seams.services.availableMemory = [] { return std::uint64_t{4} << 30; };
    return seams;
  }

  // The public window as the menu opens it from a main window on `screen`.
  PublicDrawWindow* OpenFromMainWindowOn(QScreen* screen) {
    floordraw::linux_app::TForm1Seams seams;
    seams.services.availableMemory = [] { return std::uint64_t{4} << 30; };
    form = std::make_unique<TForm1>(seams);
    form->move(screen->availableGeometry().topLeft());
    form->show();
    if (!QTest::qWaitForWindowActive(form.get()) || form->screen() != screen) return nullptr;
    form->OpenPublicDraw();
    PublicDrawWindow* window = form->PublicDraw();
    if (!window || !QTest::qWaitForWindowActive(window)) return nullptr;
    return window;
  }

  // An announcement, and its record of 3 winners and 2 replacements.
  static void Fill(PublicDrawWindow& window) {
    window.firstEdit->setText(QStringLiteral("1"));
    window.lastEdit->setText(QStringLiteral("500"));
    window.countEdit->setText(QStringLiteral("3"));
    window.excludeEdit->setText(QStringLiteral("1, 17~19, 25"));
    window.sourceEdit->setText(QStringLiteral("drand quicknet 第 12345678 轮的 randomness"));
    window.announceButton->click();
    window.valueEdit->setText(
        QStringLiteral("000000000000000000002a7c4c1e48d76c5a37902165a270156b7a8d72728a10"));
    window.drawButton->click();
    window.replacementButton->click();
    window.replacementButton->click();
    Settle();
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(ScreenNamed(QStringLiteral("1366x768")) && ScreenNamed(QStringLiteral("1920x1080")),
             "run with QT_QPA_PLATFORM=offscreen:configfile=screens.json");
  }
  void cleanup() {
    if (form && form->PublicDraw()) form->PublicDraw()->hide();
    form.reset();
  }

  // Centred on the work area, all of it there; scrolling only once the
  // work area is too small for the content, and then filling it.
  void opensWholeOnTheOpenersWorkArea_data() { Screens(); }
  void opensWholeOnTheOpenersWorkArea() {
    QFETCH(QString, screen);
    QScreen* const on = ScreenNamed(screen);
    PublicDrawWindow* window = OpenFromMainWindowOn(on);
    QVERIFY(window);
    QCOMPARE(window->screen(), on);
    const QRect area = on->availableGeometry();
    const QRect frame = window->frameGeometry();
    QVERIFY2(Outside(frame, area).isEmpty(), qPrintable(Outside(frame, area)));
    const QPoint offCentre = frame.center() - area.center();
    QVERIFY2(std::abs(offCentre.x()) <= 1 && std::abs(offCentre.y()) <= 1,
             qPrintable(Describe(frame) + " off the centre of " + Describe(area)));
    auto* scroll = window->findChild<QScrollArea*>();
    QVERIFY(scroll);
    if (scroll->verticalScrollBar()->isVisible()) QCOMPARE(frame.height(), area.height());
    if (scroll->horizontalScrollBar()->isVisible()) QCOMPARE(frame.width(), area.width());

    Fill(*window);
    QVERIFY(window->Session().Drawn());
    QVERIFY2(
        window->recordView->toPlainText().contains(QRegularExpression(
            QStringLiteral("^replacements: \\d+, \\d+$"), QRegularExpression::MultilineOption)),
        qPrintable(window->recordView->toPlainText()));
    const QString announcementHidden = HiddenLines(window->announcementView);
    QVERIFY2(announcementHidden.isEmpty(), qPrintable(announcementHidden));
    const QString recordHidden = HiddenLines(window->recordView);
    QVERIFY2(recordHidden.isEmpty(), qPrintable(recordHidden));
    // Given its width, whatever the hashes, no line is cut short either.
    if (frame.width() < area.width()) {
      for (const QPlainTextEdit* box : {window->announcementView, window->recordView}) {
        QVERIFY2(box->horizontalScrollBar()->maximum() == 0, qPrintable(box->accessibleName()));
      }
    }
  }

  // `floordraw public` has no main window to open by.
  void opensOnThePrimaryWorkAreaWithoutAMainWindow() {
    PublicDrawWindow window(Seams());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QScreen* const primary = QGuiApplication::primaryScreen();
    QCOMPARE(window.screen(), primary);
    const QRect area = primary->availableGeometry();
    const QString outside = Outside(window.frameGeometry(), area);
    QVERIFY2(outside.isEmpty(), qPrintable(outside));
  }

  // Smaller than it opens, the content scrolls rather than hide a line of
  // the texts; larger, the boxes and the list take the room.
  void resizesEitherWayWithTheBoxesTakingTheRoom_data() { Screens(); }
  void resizesEitherWayWithTheBoxesTakingTheRoom() {
    QFETCH(QString, screen);
    PublicDrawWindow* window = OpenFromMainWindowOn(ScreenNamed(screen));
    QVERIFY(window);
    Fill(*window);
    const QSize opened = window->size();
    const QSize least = window->minimumSize();
    QVERIFY2(least.width() < opened.width() && least.height() < opened.height(),
             qPrintable(QStringLiteral("at least %1x%2, opened at %3x%4")
                            .arg(least.width())
                            .arg(least.height())
                            .arg(opened.width())
                            .arg(opened.height())));
    window->resize(least);
    Settle();
    QCOMPARE(window->size(), least);
    for (const QPlainTextEdit* box : {window->announcementView, window->recordView}) {
      const QString hidden = HiddenLines(box);
      QVERIFY2(hidden.isEmpty(), qPrintable(box->accessibleName() + ' ' + hidden));
    }

    const QSize whole = window->findChild<QScrollArea*>()->widget()->sizeHint();
    window->resize(whole);
    Settle();
    const QList<QWidget*> growing = {window->announcementView, window->winnersList,
                                     window->recordView};
    QList<QSize> before;
    for (const QWidget* widget : growing) before << widget->size();
    window->resize(whole + QSize(200, 160));
    Settle();
    for (qsizetype i = 0; i < growing.size(); ++i) {
      const QSize after = growing[i]->size();
      QVERIFY2(after.width() > before[i].width() && after.height() > before[i].height(),
               qPrintable(growing[i]->accessibleName()));
    }
  }

  // Taken to the other monitor, it can still be made small enough to share
  // that one's work area.
  void sharesTheWorkAreaOfTheMonitorItIsTakenTo_data() { Screens(); }
  void sharesTheWorkAreaOfTheMonitorItIsTakenTo() {
    QFETCH(QString, screen);
    PublicDrawWindow* window = OpenFromMainWindowOn(ScreenNamed(screen));
    QVERIFY(window);
    QScreen* const other =
        ScreenNamed(screen == QStringLiteral("1366x768") ? QStringLiteral("1920x1080")
                                                         : QStringLiteral("1366x768"));
    const QRect area = other->availableGeometry();
    window->move(area.topLeft());
    Settle();
    QCOMPARE(window->screen(), other);
    const QSize least = window->minimumSize();
    QVERIFY2(least.width() <= area.width() / 2 && least.height() <= area.height() / 2,
             qPrintable(QStringLiteral("at least %1x%2 in %3")
                            .arg(least.width())
                            .arg(least.height())
                            .arg(Describe(area))));
  }

  // The verification and the round picker open over the window, all of
  // them on the work area.
  void dialogsFitTheWorkArea_data() { Screens(); }
  void dialogsFitTheWorkArea() {
    QFETCH(QString, screen);
    QScreen* const on = ScreenNamed(screen);
    PublicDrawWindow* window = OpenFromMainWindowOn(on);
    QVERIFY(window);
    QString caption;
    QRect verifyFrame;
    const QScreen* verifyScreen = nullptr;
    WithDialog<VerifyDialog>(window->verifyButton, [&](VerifyDialog& dialog) {
      caption = dialog.windowTitle();
      verifyFrame = dialog.frameGeometry();
      verifyScreen = dialog.screen();
    });
    QRect roundFrame;
    const QScreen* roundScreen = nullptr;
    WithDialog<RoundDialog>(window->roundButton, [&](RoundDialog& dialog) {
      roundFrame = dialog.frameGeometry();
      roundScreen = dialog.screen();
    });
    QCOMPARE(caption, QStringLiteral("验证记录"));
    const QRect area = on->availableGeometry();
    QCOMPARE(verifyScreen, on);
    QVERIFY2(Outside(verifyFrame, area).isEmpty(), qPrintable(Outside(verifyFrame, area)));
    QCOMPARE(roundScreen, on);
    QVERIFY2(Outside(roundFrame, area).isEmpty(), qPrintable(Outside(roundFrame, area)));
  }
};

QTEST_MAIN(PublicFitTest)
#include "public_fit_test.moc"
