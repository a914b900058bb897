// The window through the eyes of a user: keys, clicks, boxes and lines, on
// Qt's offscreen platform.
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "core/text/errors.h"
#include "linux/application.h"
#include "linux/error_box.h"
#include "linux/main_window.h"
#include "message_box.h"

using floordraw::linux_app::TForm1;
using floordraw::linux_app::TForm1Seams;
using floordraw::testing::AnswerBox;

// Collects the urls that QDesktopServices would otherwise hand to the desktop. setUrlHandler finds
// the method by its name at run time, so open has to stay a slot and the class needs Q_OBJECT.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  // In order of arrival, repeats included, so a test can count clicks as well as compare
  // addresses.
  QList<QUrl> opened;
 public Q_SLOTS:
  void open(const QUrl& url) { opened << url; }
};

// QTest runs the private slots as tests and calls init and cleanup around them, once for each data
// row. Fields and result lines therefore start afresh, but the clipboard, the translations and the
// url handlers belong to the process and outlast a test.
class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TForm1> form;

  // Sets the texts directly, with no key events, so a test can give the fields input such as " 3x"
  // or "-1" that the key filter would thin out.
  void Fill(const QString& start, const QString& end, const QString& count) {
    form->Edit1->setText(start);
    form->Edit2->setText(end);
    form->Edit3->setText(count);
  }
  // Skipping empty parts makes an empty list count as 0 lines instead of 1, and keeps a final
  // newline from adding one.
  QStringList Lines() const {
    return form->Memo1->Text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

 private Q_SLOTS:
  void init() {
    // A machine with 4 GiB to spare, whatever this one has.
    TForm1Seams seams;
    // The shift is done in 64 bits: the result, 4294967296, is one more than a 32-bit unsigned
    // number can hold.
    seams.services.availableMemory = [] { return std::uint64_t{4} << 30; };
    form = std::make_unique<TForm1>(seams);
    form->show();
    // Focus and key tests need an active window; until then QApplication::focusWidget() may be
    // null.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
  }
  void cleanup() { form.reset(); }

  void startsEmptyWithTheCaretInTheFirstField() {
    QCOMPARE(form->windowTitle(), QStringLiteral("Quisbarn！博客楼层抽奖程序 1.0"));
    QCOMPARE(form->size(), QSize(401, 292));
    QCOMPARE(form->Label3->pos(), QPoint(284, 20));
    QCOMPARE(form->Label6->pos(), QPoint(276, 264));
    QCOMPARE(form->Edit3->geometry(), QRect(344, 16, 45, 21));
    QCOMPARE(form->Button1->geometry(), QRect(104, 56, 189, 37));
    QCOMPARE(form->Memo1->geometry(), QRect(12, 132, 377, 117));
    // Equal minimum and maximum sizes mean the user can't resize the window.
    QCOMPARE(form->minimumSize(), form->maximumSize());
    QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(QApplication::focusWidget(), form->Edit1);
    QVERIFY(form->Edit1->text().isEmpty() && form->Memo1->Text().isEmpty());
    QCOMPARE(form->Label6->text(), QStringLiteral(FLOORDRAW_WEB_ADDRESS));
    QCOMPARE(form->Edit3->accessibleName(), QStringLiteral("抽奖数量："));
    QCOMPARE(form->Memo1->accessibleName(), QStringLiteral("抽奖结果："));
  }

  void typingKeepsDigitsOnly_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("digits") << "0123456789"
                            << "0123456789";
    QTest::newRow("letters") << "1a2B3"
                             << "123";
    QTest::newRow("signs") << "-1+2"
                           << "12";
    QTest::newRow("space and point") << " 3.5 "
                                     << "35";
    // Full-width digits are kept, so a filter that passed just '0' to '9' would fail this row.
    QTest::newRow("full-width") << QStringLiteral("１２") << QStringLiteral("１２");
    QTest::newRow("chinese") << QStringLiteral("楼7") << "7";
  }
  void typingKeepsDigitsOnly() {
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    for (const QChar c : typed) {
      // The character travels as the event's text with an unknown key code, because Chinese and
      // full-width characters have no key of their own.
      QTest::sendKeyEvent(QTest::Click, form->Edit1, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    QCOMPARE(form->Edit1->text(), kept);
  }

  void pasteGoesInWhole() {
    // 40000 is above 32767, the default maximum length of a QLineEdit, so a field left at that
    // limit would cut the paste short.
    const QString long_digits(40000, QLatin1Char('9'));
    for (const QString& pasted : {QStringLiteral(" -12ab$"), long_digits}) {
      form->Edit2->clear();
      QApplication::clipboard()->setText(pasted);
      QTest::keyClick(form->Edit2, Qt::Key_V, Qt::ControlModifier);
      QCOMPARE(form->Edit2->text(), pasted);
    }
  }

  void tabCyclesTheFieldsButtonAndResultList() {
    // The first field stands at both ends of the list, so the loops also check the wrap from the
    // result list back to the start.
    const QList<QWidget*> order = {form->Edit1,   form->Edit2, form->Edit3,
                                   form->Button1, form->Memo1, form->Edit1};
    for (qsizetype i = 1; i < order.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), order[i]);
    }
    // Focus is now on the last entry, so the way back starts one before it, at index 4, and ends
    // at index 0.
    for (qsizetype i = order.size() - 2; i >= 0; --i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
      QCOMPARE(QApplication::focusWidget(), order[i]);
    }
  }

  void enterDrawsOnlyFromTheButton() {
    // A valid request, so a draw set off by a key in a field would leave lines behind.
    Fill("1", "100", "3");
    for (QWidget* field : {form->Edit1, form->Edit2, form->Edit3}) {
      field->setFocus();
      QTest::keyClick(field, Qt::Key_Return);
      QTest::keyClick(field, Qt::Key_Escape);
    }
    QVERIFY(Lines().isEmpty());
    form->Button1->setFocus();
    QTest::keyClick(form->Button1, Qt::Key_Return);
    QCOMPARE(Lines().size(), 3);
    // Emptied first, so the 3 lines counted next can come from the Space key alone.
    form->Memo1->Clear();
    QTest::keyClick(form->Button1, Qt::Key_Space);
    QCOMPARE(Lines().size(), 3);
  }

  void drawListsDistinctFloorsOfTheRange() {
    Fill("1", "100000", "100");
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    const QStringList lines = Lines();
    QCOMPARE(lines.size(), 100);
    // The pattern allows no sign, leading zero or trailing text. A number too big for int makes
    // toInt return 0, which the range check below refuses.
    const QRegularExpression pattern(QStringLiteral("^幸运楼层：([1-9][0-9]*)$"));
    QSet<int> floors;
    for (const QString& line : lines) {
      const auto match = pattern.match(line);
      QVERIFY2(match.hasMatch(), qPrintable(line));
      const int floor = match.captured(1).toInt();
      QVERIFY(floor >= 1 && floor <= 100000);
      floors.insert(floor);
    }
    // The set merges equal floors, so 100 entries from 100 lines means no floor came twice.
    QCOMPARE(floors.size(), 100);
  }

  void messageBoxesOfTheRequest_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("icon");
    // Whether the line put in the list beforehand is gone once the box is answered.
    QTest::addColumn<bool>("cleared");
    const int info = QMessageBox::Information;
    const int warning = QMessageBox::Warning;
    const int error = QMessageBox::Critical;
    // From this program's file name, FloorDraw.Window-Tests.
    const QString title = QStringLiteral("Floordraw");
    QTest::newRow("missing") << "1"
                             << ""
                             << "3"
                             << "提示"
                             << "必须要输入全部内容才能抽奖！" << info << false;
    QTest::newRow("range") << "10"
                           << "1"
                           << "3"
                           << "错误"
                           << "终止楼层不能小于起始楼层！" << warning << true;
    // 1 to 10 is 10 floors; asking for 10 is already refused, since the count must be below the
    // total.
    QTest::newRow("count") << "1"
                           << "10"
                           << "10"
                           << "错误"
                           << "起止楼层的总数少于或等于抽奖数，不能抽奖！" << warning << true;
    QTest::newRow("conversion") << "1"
                                << "10"
                                << " 3x" << title << "'' 3x'' is not a valid integer value."
                                << error << true;
    // "-1" does convert to a number, so it gets past the conversion and fails the range check
    // instead.
    QTest::newRow("negative count") << "1"
                                    << "10"
                                    << "-1" << title << "Range check error." << error << true;
    // The full 32-bit range with 2147483647 winners: at even four bytes apiece that is nearly 8
    // GiB, against the 4 GiB that init reports.
    QTest::newRow("too many for the machine")
        << "-2147483648"
        << "2147483647"
        << "2147483647" << title << "Out of memory." << error << true;
  }
  void messageBoxesOfTheRequest() {
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, count);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(int, icon);
    QFETCH(bool, cleared);
    // Without a line already there, a cleared list would look the same as one left alone.
    form->Memo1->Append(floordraw::Winners{5});
    Fill(start, end, count);
    const auto box = AnswerBox([&] { form->Button1->click(); });
    QVERIFY(box);
    QCOMPARE(box->title, title);
    QCOMPARE(box->text, text);
    QCOMPARE(static_cast<int>(box->icon), icon);
    QCOMPARE(box->buttons, QStringList{QStringLiteral("OK")});
    QCOMPARE(form->Memo1->Text().isEmpty(), cleared);
    // The window takes the next request at once.
    Fill("1", "10", "2");
    // Drawing inside AnswerBox means an unexpected box is answered and reported instead of
    // blocking the run.
    QVERIFY(!AnswerBox([&] { form->Button1->click(); }));
    QCOMPARE(Lines().size(), 2);
  }

  void okButtonFollowsTheSystemLanguage() {
    floordraw::linux_app::InstallQtTranslations(QLocale(QLocale::Chinese, QLocale::China));
    const auto box = AnswerBox([&] { form->Button1->click(); });
    // The translations are process-wide and a failed check returns at once, so English goes back
    // before the checks; other tests expect a button named OK.
    floordraw::linux_app::InstallQtTranslations(QLocale(QLocale::English));
    QVERIFY(box);
    QCOMPARE(box->buttons, QStringList{QStringLiteral("确定")});
  }

  void linkAsksTheDesktopToOpenTheAddress() {
    UrlCatcher catcher;
    const QString scheme = QUrl(QStringLiteral(FLOORDRAW_WEB_ADDRESS)).scheme();
    QDesktopServices::setUrlHandler(scheme, &catcher, "open");
    QCOMPARE(form->Label6->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(form->Label6, Qt::LeftButton);
    QTest::mouseClick(form->Label6, Qt::LeftButton);
    // Label5 is no link: of three clicks, two addresses are expected.
    QTest::mouseClick(form->Label5, Qt::LeftButton);
    // The handler points at a local object, so it is removed before a failed comparison can leave
    // the function.
    QDesktopServices::unsetUrlHandler(scheme);
    QCOMPARE(catcher.opened, (QList<QUrl>{QUrl(QStringLiteral(FLOORDRAW_WEB_ADDRESS)),
                                          QUrl(QStringLiteral(FLOORDRAW_WEB_ADDRESS))}));
  }

  void startUpFailureShowsApplicationErrorAndEndsWithOne() {
    // Starts at a value that is neither result, so the 1 below has to come from RunApplication.
    int code = -1;
    const auto box = AnswerBox([&] {
      code = floordraw::linux_app::RunApplication(
          []() -> std::unique_ptr<QWidget> { throw floordraw::EOutOfMemory(); });
    });
    QCOMPARE(code, 1);
    QVERIFY(box);
    QCOMPARE(box->title, QStringLiteral("Application Error"));
    // The module's name after this text depends on the build, so just the start and the end of the
    // message are compared.
    QVERIFY2(box->text.startsWith(QStringLiteral("Exception EOutOfMemory in module ")),
             qPrintable(box->text));
    QVERIFY(box->text.endsWith(QStringLiteral("\nOut of memory.")));
    QCOMPARE(static_cast<int>(box->icon), static_cast<int>(QMessageBox::Critical));
  }

  void closingTheWindowEndsWithZero() {
    form->hide();  // the run ends when its window is the last one closed
    QWidget* shown = nullptr;
    // The timer fires from an event loop, so this relies on RunApplication calling the factory,
    // which sets shown, before it starts one.
    QTimer::singleShot(0, [&] { shown->close(); });
    const int code = floordraw::linux_app::RunApplication([&] {
      auto window = std::make_unique<TForm1>();
      shown = window.get();
      return window;
    });
    QCOMPARE(code, 0);
  }

  void resultListIsReadOnlyAndCopyable() {
    Fill("1", "10", "3");
    form->Button1->click();
    form->Memo1->setFocus();
    // Digits are keys the input fields accept, so an editable list would change here.
    QTest::keyClicks(form->Memo1, "123");
    QTest::keyClick(form->Memo1, Qt::Key_Delete);
    QCOMPARE(Lines().size(), 3);
    QTest::keyClick(form->Memo1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(form->Memo1, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), form->Memo1->Text());
  }
};

// Makes the QApplication and runs the slots. The moc file is included after it because the
// Q_OBJECT classes are defined in this source file.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
