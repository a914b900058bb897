// Long draws: the progress dialog, cancelling it, closing the window during a
// draw, and copying many lines out of the result list.
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "main_window.h"
#include "slow_random.h"

using floordraw::linux_app::TForm1;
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
    form = std::make_unique<TForm1>(floordraw::linux_app::TForm1Seams{&slow});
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
    const std::int32_t earlier[] = {5, 6};
    form->Memo1->Append(earlier);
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
    const std::int32_t winners[] = {30, -2, 0, 7, 2147483647};
    form.Memo1->Append(winners);
    QItemSelectionModel* selection = form.Memo1->selectionModel();
    // Picked out of order and overlapping; copied in line order, once each.
    selection->select(form.Memo1->model()->index(4, 0), QItemSelectionModel::Select);
    selection->select(form.Memo1->model()->index(1, 0), QItemSelectionModel::Select);
    selection->select(
        QItemSelection(form.Memo1->model()->index(0, 0), form.Memo1->model()->index(1, 0)),
        QItemSelectionModel::Select);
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
