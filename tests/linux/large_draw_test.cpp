// Long draws: the progress dialog, cancelling it, closing the window during a
// draw, what the window does with clicks and failures meanwhile, and copying
// many lines out of the result list.
#include <sys/mman.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <system_error>
#include <thread>

#include "held_workers.h"
#include "linux/main_window.h"
#include "slow_random.h"

using floordraw::linux_app::TForm1;
using floordraw::linux_app::TForm1Seams;
using floordraw::testing::SlowRandom;

namespace {

// Calls `act` from inside whatever modal loop the action runs, until it
// returns true. Checks come after the action: a failure inside its loop would
// hang.
void WhileRunning(const std::function<void()>& action, const std::function<bool()>& act) {
  bool done = false;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!done) done = act();
  });
  poll.start();
  action();
  poll.stop();
}

// Clicks the button and answers the box it brings up; the box's text.
QString ClickAndAnswerBox(QPushButton* button) {
  QString text;
  WhileRunning([&] { button->click(); },
               [&] {
                 auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                 if (!box) return false;
                 text = box->text();
                 box->button(QMessageBox::Ok)->click();
                 return true;
               });
  return text;
}

QProgressDialog* ShownProgress() {
  auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
  return dialog && dialog->isVisible() ? dialog : nullptr;
}

}  // namespace

class LargeDrawTest : public QObject {
  Q_OBJECT

 private:
  SlowRandom slow;
  std::unique_ptr<TForm1> form;

  void Fill(const QString& start, const QString& end, const QString& count) {
    form->Edit1->setText(start);
    form->Edit2->setText(end);
    form->Edit3->setText(count);
  }

 private Q_SLOTS:
  void init() {
    TForm1Seams seams;
    seams.random = &slow;
    form = std::make_unique<TForm1>(seams);
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
  }
  void cleanup() { form.reset(); }

  void cancellingLeavesTheListEmpty_data() {
    QTest::addColumn<int>("how");
    QTest::newRow("Cancel button") << 0;
    QTest::newRow("Esc") << 1;
    QTest::newRow("close box") << 2;
  }
  void cancellingLeavesTheListEmpty() {
    QFETCH(int, how);
    form->Memo1->Append(floordraw::Winners{5, 6});
    Fill("1", "1000000000", "1000000");
    QString label;
    bool fieldTookInput = true;
    bool boxShown = false;
    WhileRunning([&] { form->Button1->click(); },
                 [&] {
                   if (qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                     boxShown = true;
                     return true;
                   }
                   QProgressDialog* dialog = ShownProgress();
                   if (!dialog || dialog->value() < 1) return false;
                   label = dialog->labelText();
                   // The fields take no input while the draw runs.
                   QTest::keyClicks(form->Edit1, "9");
                   fieldTookInput = form->Edit1->text() != QStringLiteral("1");
                   if (how == 0) {
                     dialog->findChild<QPushButton*>()->click();
                   } else if (how == 1) {
                     QTest::keyClick(dialog, Qt::Key_Escape);
                   } else {
                     dialog->close();
                   }
                   return true;
                 });
    QVERIFY(!boxShown);
    QVERIFY2(label.startsWith(QStringLiteral("已抽出 ")), qPrintable(label));
    QVERIFY(label.endsWith(QStringLiteral(" / 1000000 个幸运楼层")));
    QVERIFY(!fieldTookInput);
    QCOMPARE(form->Memo1->LineCount(), 0u);
    QVERIFY(slow.Calls() < 1000000);
    // Usable at once: the next draw runs and lists its lines.
    Fill("1", "100", "3");
    form->Button1->click();
    QCOMPARE(form->Memo1->LineCount(), 3u);
  }

  void closingTheWindowStopsTheDraw() {
    Fill("1", "1000000000", "1000000");
    WhileRunning([&] { form->Button1->click(); },
                 [&] {
                   if (slow.Calls() < 1000) return false;
                   form->close();
                   return true;
                 });
    QVERIFY(!form->isVisible());
    QCOMPARE(form->Memo1->LineCount(), 0u);
    QVERIFY(slow.Calls() < 1000000);
  }

  // The worker may still be freeing a cancelled draw's storage; the window
  // must not wait for it. Here the worker does not end until the test says so.
  void cancelGivesTheWindowBackWhileTheWorkerStillEnds() {
    floordraw::testing::HeldWorkers workers;
    TForm1Seams seams;
    seams.random = &slow;
    seams.services.startThread = workers.Starter();
    form = std::make_unique<TForm1>(seams);
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    Fill("1", "100000001", "100000000");
    WhileRunning([&] { form->Button1->click(); },
                 [&] {
                   QProgressDialog* dialog = ShownProgress();
                   if (!dialog) return false;
                   dialog->findChild<QPushButton*>()->click();
                   return true;
                 });
    // Back, and taking input, though the worker has not ended.
    const bool workerEnded = workers.AnyEnded();
    form->Edit1->setFocus();
    QTest::keyClicks(form->Edit1, "7");
    const QString typed = form->Edit1->text();
    const bool buttonEnabled = form->Button1->isEnabled();
    workers.Release();
    QVERIFY(!workerEnded);
    QCOMPARE(typed, QStringLiteral("17"));
    QVERIFY(buttonEnabled);
    QCOMPARE(form->Memo1->LineCount(), 0u);
  }

  // During a draw the controls are disabled, so an assistive technology sees
  // it, and a click that reaches the handler anyway starts nothing and takes
  // nothing from the draw that runs.
  void clicksDuringADrawAreIgnored() {
    Fill("1", "100000", "20000");
    bool disabled = false;
    bool accessibleDisabled = false;
    std::uint64_t callsBefore = 0;
    std::uint64_t callsAfter = 0;
    WhileRunning([&] { form->Button1->click(); },
                 [&] {
                   if (slow.Calls() < 1000) return false;
                   disabled = !form->Button1->isEnabled() && !form->Edit1->isEnabled() &&
                              !form->Memo1->isEnabled();
                   QAccessibleInterface* button =
                       QAccessible::queryAccessibleInterface(form->Button1);
                   accessibleDisabled = button->state().disabled;
                   Fill("1", "10", "3");
                   callsBefore = slow.Calls();
                   button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
                   form->Button1->click();
                   form->Button1Click();
                   form->DrawFloors(1, 10, 3);
                   callsAfter = slow.Calls();
                   return true;
                 });
    QVERIFY(disabled);
    QVERIFY(accessibleDisabled);
    // Only the running draw's worker asked for numbers meanwhile: at most a
    // pause's worth.
    QVERIFY(callsAfter - callsBefore < 1000);
    QCOMPARE(form->Memo1->LineCount(), 20000u);
    QVERIFY(form->Button1->isEnabled() && form->Edit1->isEnabled());
  }

  // No thread for the draw: the error box, and the window as it was.
  void noWorkerThreadEndsInTheErrorBoxAndTheWindowCarriesOn() {
    int starts = 0;
    TForm1Seams seams;
    seams.random = &slow;
    seams.services.startThread = [&](std::function<void()> body) {
      if (starts++ == 0) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      }
      std::thread(std::move(body)).detach();
    };
    form = std::make_unique<TForm1>(seams);
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    Fill("1", "100", "3");
    form->Button1->setFocus();
    const QString boxText = ClickAndAnswerBox(form->Button1);
    QCOMPARE(boxText,
             QString::fromStdString(
                 std::make_error_code(std::errc::resource_unavailable_try_again).message() + "."));
    QVERIFY(form->Button1->isEnabled() && form->Edit1->isEnabled() && form->Memo1->isEnabled());
    // The focus goes back where it was once the box has gone.
    QCOMPARE(form->focusWidget(), form->Button1);
    form->Button1->click();
    QCOMPARE(form->Memo1->LineCount(), 3u);
  }

  // No draw that succeeds leaves a list too long to show: past its largest
  // line count the draw is refused like one the machine cannot hold.
  void countsPastTheListsLargestAreOutOfMemory() {
    TForm1Seams seams;
    seams.maxLines = 5;
    form = std::make_unique<TForm1>(seams);
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    Fill("1", "100", "5");
    form->Button1->click();
    QCOMPARE(form->Memo1->LineCount(), 5u);
    Fill("1", "100", "6");
    const QString boxText = ClickAndAnswerBox(form->Button1);
    QCOMPARE(boxText, QStringLiteral("Out of memory."));
    QCOMPARE(form->Memo1->LineCount(), 0u);
  }

  // The list's own largest line count scrolls from the first line to the
  // last: floors mapped but never touched, so only the lines shown are read.
  void largestLineCountScrollsToItsLastLine() {
    const std::uint64_t lines = form->Memo1->MaxLines();
    QVERIFY(lines >= 100000000);  // not a limit made up out of caution
    const std::size_t bytes = lines * sizeof(std::int32_t);
    void* floors =
        mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    QVERIFY(floors != MAP_FAILED);
    const auto unmap = qScopeGuard([&] {
      form->Memo1->Clear();
      munmap(floors, bytes);
    });
    form->Memo1->Show({static_cast<const std::int32_t*>(floors), lines}, SIZE_MAX);
    form->Memo1->setFocus();
    QTest::keyClick(form->Memo1, Qt::Key_Home);
    QVERIFY(!form->Memo1->LineRect(0).isEmpty());
    QCOMPARE(form->Memo1->SelectedText(), QStringLiteral("幸运楼层：0\n"));
    QTest::keyClick(form->Memo1, Qt::Key_End);
    QVERIFY(form->Memo1->LineRect(0).isEmpty());
    QVERIFY(form->Memo1->viewport()->rect().contains(form->Memo1->LineRect(lines - 1)));
    QCOMPARE(form->Memo1->CurrentLine(), lines - 1);
    QCOMPARE(form->Memo1->SelectedText(), QStringLiteral("幸运楼层：0\n"));
  }

  void shortDrawShowsNoProgress() {
    Fill("1", "1000000", "1000");
    bool progressShown = false;
    WhileRunning([&] { form->Button1->click(); },
                 [&] { return progressShown = ShownProgress() != nullptr; });
    QVERIFY(!progressShown);
    QCOMPARE(form->Memo1->LineCount(), 1000u);
  }
};

// The same window with the real generator, for copying.
class CopyTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void selectAllAndCopyGivesEveryLineInOrder() {
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.Edit1->setText("1");
    form.Edit2->setText("1000000");
    form.Edit3->setText("100000");
    form.Button1->click();
    form.Memo1->setFocus();
    QTest::keyClick(form.Memo1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(form.Memo1, Qt::Key_C, Qt::ControlModifier);
    const QString copied = QApplication::clipboard()->text();
    QCOMPARE(copied, form.Memo1->Text());
    const QStringList lines = copied.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 100000);
    QCOMPARE(QSet<QString>(lines.begin(), lines.end()).size(), 100000);
    QVERIFY(lines.front().startsWith(QStringLiteral("幸运楼层：")));
  }

  void copiesTheSelectedLinesInLineOrderFromTheMenu() {
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.Memo1->Append(floordraw::Winners{30, -2, 0, 7, 2147483647});
    // Picked out of order and overlapping; copied in line order, once each.
    form.Memo1->SelectLines(4, 4);
    form.Memo1->SelectLines(1, 1);
    form.Memo1->SelectLines(0, 1);
    QApplication::clipboard()->clear();
    WhileRunning(
        [&] {
          QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                  form.Memo1->viewport()->mapToGlobal(QPoint(5, 5)));
          QApplication::sendEvent(form.Memo1->viewport(), &event);
        },
        [&] {
          auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
          if (!menu) return false;
          menu->actions().front()->trigger();
          menu->close();
          return true;
        });
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("幸运楼层：30\n幸运楼层：-2\n幸运楼层：2147483647\n"));
  }
};

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  int failures = 0;
  LargeDrawTest large;
  failures += QTest::qExec(&large, argc, argv);
  CopyTest copy;
  failures += QTest::qExec(&copy, argc, argv);
  return failures;
}

#include "large_draw_test.moc"
