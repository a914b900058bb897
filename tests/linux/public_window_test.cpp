// The public draw window as a host and an audience use it: typed fields,
// clicks, boxes, the list, the record and its files, on Qt's offscreen
// platform.
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <chrono>
#include <ctime>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <variant>

#include "core/public/public_draw.h"
#include "core/public/record_link.h"
#include "core/text/texts.h"
#include "linux/main_window.h"
#include "linux/public_window.h"
#include "linux/qt_text.h"
#include "message_box.h"
#include "platform/sha256.h"
#include "public_draw_examples.h"

using floordraw::linux_app::PublicDrawSeams;
using floordraw::linux_app::PublicDrawWindow;
using floordraw::linux_app::RoundDialog;
using floordraw::linux_app::ToQString;
using floordraw::linux_app::VerifyDialog;
using floordraw::testing::AnswerBox;
using floordraw::testing::Box;

namespace {

// Clicks the button and, once the verification dialog is up, runs `inside`
// on it, then closes it.
void WithVerifyDialog(QPushButton* button, const std::function<void(VerifyDialog&)>& inside) {
  // The click at the end blocks in the dialog's own event loop, so a timer is what gets to act on
  // the dialog from within that loop.
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<VerifyDialog*>(QApplication::activeModalWidget());
    // Null while no dialog is up, or while another kind of modal widget is; the next tick looks
    // again.
    if (!dialog) return;
    // Stopped before `inside` runs, because `inside` may start loops of its own, for a
    // verification or a message box, and a tick there would enter this handler a second time.
    poll.stop();
    inside(*dialog);
    // Ends the dialog's loop, which lets the click on the opening button return.
    dialog->closeButton->click();
  });
  poll.start();
  // Returns once the dialog has closed, so what `inside` captured by reference from the caller is
  // still alive while it runs. A failed check within `inside` leaves just that lambda, which is
  // why most tests store values and compare them afterwards.
  button->click();
}

// Clicks the round button and, once its dialog is up, runs `inside` on it,
// which answers it; one left open is cancelled.
void WithRoundDialog(QPushButton* button, const std::function<void(RoundDialog&)>& inside) {
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<RoundDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    poll.stop();
    inside(*dialog);
    // `inside` normally presses OK or Cancel, which hides the dialog; one still visible would keep
    // the click below from returning.
    if (dialog->isVisible()) dialog->reject();
  });
  poll.start();
  button->click();
}

// Types as a keyboard would, one character at a time, Chinese included.
void Type(QWidget* field, const QString& text) {
  // Focus is set without selecting the text, so typing adds to what a field already holds. A test
  // that wants to replace the text selects it first.
  field->setFocus();
  for (const QChar c : text) {
    // The character is carried as the event's text, since Chinese characters and full-width marks
    // have no key code.
    QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

QString Rows(const floordraw::linux_app::ResultList* list) {
  return list->Text();
}

// Gives an empty array when the file can't be opened, the same as for an empty file. The bytes are
// read without text mode, so line ends come back untouched.
QByteArray FileBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// The example record's parameters and public value, as a host types them.
const QString kFirst = QStringLiteral("1");
const QString kLast = QStringLiteral("30");
const QString kCount = QStringLiteral("3");
// The separators are mixed on purpose: a full-width comma, a hyphen for the range and an
// enumeration comma. Floors 1, 17, 18, 19 and 25 go, which leaves 25 of the 30 to draw from.
const QString kExclude = QStringLiteral("1，17-19、25");
const QString kSource = QStringLiteral("比特币区块 900000 的哈希");
const QString kValue = QStringLiteral("00000000000000000001a2b3c4d5e6f");

// A record the draw gives for this source, as the window would make it.
std::string GenuineRecord(std::u16string source, std::int32_t last, std::int32_t count) {
  // std::get throws if the core refuses the parameters, so callers have to pass a range and a
  // count that can be drawn.
  auto announced = std::get<floordraw::Announcement>(floordraw::Announce(
      {.first = 1, .last = last, .count = count, .exclude = u"", .source = std::move(source)}));
  // The last argument is the number of replacements: records made here have none.
  const auto plan = std::get<floordraw::PublicPlan>(
      floordraw::PlanPublicDraw(std::move(announced), floordraw::linux_app::ToU16(kValue), 0));
  const auto drawn = floordraw::DrawPublic(plan, floordraw::platform::Sha256, {});
  // An empty string stands for a draw that gave no result, so a test using it fails at its first
  // comparison.
  return drawn ? floordraw::RecordText(plan, *drawn, floordraw::platform::Sha256) : std::string();
}

// Pastes as a keyboard would: Ctrl+V on the focused box.
void Paste(QWidget* box, const QString& text) {
  // Replaces what the clipboard held, so a copied text has to be checked before the next paste.
  QApplication::clipboard()->setText(text);
  box->setFocus();
  QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

// Looks at the menu's own entries and not into submenus. Gives null when no text matches, which
// callers that want a clear failure check before they trigger it.
QAction* MenuAction(QMenu& menu, std::u16string_view text) {
  for (QAction* action : menu.actions()) {
    if (action->text() == ToQString(text)) return action;
  }
  return nullptr;
}

// Stands in for the desktop: what the window asks it to open.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  // Filled in the order of the calls, so an empty list shows that nothing was asked of the
  // desktop.
  QList<QUrl> opened;
 public Q_SLOTS:
  void open(const QUrl& url) { opened << url; }
};

bool WriteFile(const QString& path, const QByteArray& bytes) {
  // Makes missing parent folders first, since opening a file for writing doesn't create them.
  if (!QDir().mkpath(QFileInfo(path).path())) return false;
  QFile file(path);
  // A short write counts as a failure too. The file is closed, and its buffer written out, when
  // the function returns.
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

// Drives a public window directly in most tests, and through a main window in those that show one
// with ShowMainWindow. In the latter two public windows exist: the member made by init, and the
// one that form->PublicDraw() gives.
class PublicWindowTest : public QObject {
  Q_OBJECT

 private:
  // Replaced within a test when other seams are needed, since the seams are passed at
  // construction.
  std::unique_ptr<PublicDrawWindow> window;
  std::unique_ptr<floordraw::linux_app::TForm1> form;
  QString savePath;          // what the save dialog answers
  QString openPath;          // what the open dialog answers
  QString programDirectory;  // where the program is, as the window is told

  // The lambdas capture the test object and read its paths when they are called, not when the
  // window is made. A test can therefore set savePath, openPath or programDirectory just before
  // the click that uses it.
  PublicDrawSeams Seams() {
    PublicDrawSeams seams;
    // A fixed 4 GiB, computed in 64 bits, so a big draw isn't refused because of the machine the
    // test runs on.
    seams.services.availableMemory = [] { return std::uint64_t{4} << 30; };
    // Answers in place of a file dialog, whose own loop would wait for a user.
    seams.saveFileName = [this](QWidget*, const QString&) { return savePath; };
    seams.openFileName = [this](QWidget*) { return openPath; };
    seams.programDirectory = [this] { return programDirectory; };
    return seams;
  }

  // Expects empty fields, as init leaves them, because typing adds to the text. Leaves the session
  // announced, with the public value still to come.
  void Announce() {
    Type(window->firstEdit, kFirst);
    Type(window->lastEdit, kLast);
    Type(window->countEdit, kCount);
    Type(window->excludeEdit, kExclude);
    Type(window->sourceEdit, kSource);
    QTest::mouseClick(window->announceButton, Qt::LeftButton);
  }
  // The delay is the time before a draw shows its progress dialog. A test that must act before
  // that dialog appears passes a long one. Gives false if the window doesn't become active.
  bool ShowMainWindow(std::chrono::milliseconds progressDelay = std::chrono::milliseconds(500)) {
    floordraw::linux_app::TForm1Seams seams;
    seams.progressDelay = progressDelay;
    seams.services.availableMemory = [] { return std::uint64_t{4} << 30; };
    seams.saveFileName = [this](QWidget*, const QString&) { return savePath; };
    form = std::make_unique<floordraw::linux_app::TForm1>(seams);
    form->show();
    return QTest::qWaitForWindowActive(form.get());
  }
  void AnnounceAndDraw() {
    Announce();
    Type(window->valueEdit, kValue);
    QTest::mouseClick(window->drawButton, Qt::LeftButton);
  }

 private Q_SLOTS:
  void init() {
    savePath.clear();
    openPath.clear();
    // A folder that isn't there, so no verification page is found beside the program unless a test
    // sets one up.
    programDirectory = QStringLiteral("/nonexistent/bin");
    window = std::make_unique<PublicDrawWindow>(Seams());
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
  }
  // Runs after a failed test as well, when a drawn record may be left unsaved; a question opened
  // here would wait for an answer that nobody gives.
  void cleanup() {
    // Nothing to ask about when the test is done with it.
    if (window && window->Session().AskBeforeClosing()) window->hide();
    window.reset();
    form.reset();
  }

  void opensOnTheFirstStepWithLaterStepsShut() {
    QCOMPARE(window->windowTitle(), QStringLiteral("公开抽奖"));
    QCOMPARE(QApplication::focusWidget(), window->firstEdit);
    QCOMPARE(window->excludeEdit->accessibleName(), QStringLiteral("排除楼层："));
    QCOMPARE(window->winnersList->accessibleName(), QStringLiteral("抽奖结果："));
    // These buttons need an announcement or a record, and neither exists yet.
    for (QWidget* shut :
         {window->copyPostButton, window->drawButton, window->replacementButton,
          window->copyRecordButton, window->copyLinkButton, window->saveRecordButton}) {
      QVERIFY2(!shut->isEnabled(), qPrintable(shut->accessibleName()));
    }
    // Checking someone else's record needs none of the steps, so these two are open from the
    // start.
    QVERIFY(window->verifyButton->isEnabled());
    QVERIFY(window->openPageButton->isEnabled());
    QCOMPARE(window->openPageButton->text(), QStringLiteral("在浏览器中核对…"));
  }

  void tabFollowsTheStepsAndEnterPressesTheStepsButton() {
    window->firstEdit->setText(kFirst);
    window->lastEdit->setText(kLast);
    window->countEdit->setText(kCount);
    window->sourceEdit->setText(kSource);
    // Return in a field of step one presses the announce button; the keypad's Enter further down
    // does the same for the draw button, so both keys are covered.
    QTest::keyClick(window->sourceEdit, Qt::Key_Return);
    QVERIFY(window->Session().Announced());
    QVERIFY(!window->Session().Drawn());
    window->valueEdit->setText(kValue);
    QTest::keyClick(window->valueEdit, Qt::Key_Enter);
    QVERIFY(window->Session().Drawn());

    // Every control enabled now: the order runs down step one, then two, then three.
    const QList<QWidget*> order = {
        window->firstEdit,        window->lastEdit,       window->countEdit,
        window->excludeEdit,      window->sourceEdit,     window->roundButton,
        window->announceButton,   window->copyPostButton, window->announcementView,
        window->valueEdit,        window->drawButton,     window->replacementButton,
        window->copyRecordButton, window->copyLinkButton, window->saveRecordButton,
        window->winnersList,      window->recordView,     window->verifyButton,
        window->openPageButton};
    // The steps above left the focus elsewhere, and the walk has to start from index 0.
    window->firstEdit->setFocus();
    // Tab passes over disabled controls, so a button still shut would show up here as a wrong
    // neighbour. The two read-only texts and the list must hand Tab on instead of taking it as
    // input: 19 controls, 18 presses.
    for (qsizetype i = 1; i < order.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), order[i]);
    }
  }

  void threeStepsGiveTheCommittedRecord() {
    Announce();
    QVERIFY(window->copyPostButton->isEnabled() && window->drawButton->isEnabled());
    const std::string_view record = floordraw::testing::kExclusionsRecord;
    // The expected announcement is cut out of the finished record: the lines before "value:"
    // followed by the fingerprint at the end. What lies between, the public value and the results,
    // can't be known at that stage.
    const std::string_view announcement = record.substr(0, record.find("value:"));
    const std::string_view fingerprint = record.substr(record.find("fingerprint:"));
    QCOMPARE(window->announcementView->toPlainText(),
             QString::fromUtf8(std::string(announcement) + std::string(fingerprint)));
    QTest::mouseClick(window->copyPostButton, Qt::LeftButton);
    // The post has to carry the fingerprint but may hold other words around it, so this looks for
    // it instead of comparing the whole text.
    QVERIFY(QApplication::clipboard()->text().contains(QString::fromUtf8(fingerprint)));

    Type(window->valueEdit, kValue);
    QTest::mouseClick(window->drawButton, Qt::LeftButton);
    // In rising order, and none of them among the excluded 1, 17 to 19 and 25.
    QCOMPARE(Rows(window->winnersList),
             QStringLiteral("幸运楼层：4\n幸运楼层：10\n幸运楼层：13\n"));
    // Each click adds one replacement, so two clicks match the 2 passed to PlanPublicDraw further
    // down.
    QTest::mouseClick(window->replacementButton, Qt::LeftButton);
    QTest::mouseClick(window->replacementButton, Qt::LeftButton);
    // Earlier winners stay; the replacements follow them.
    QCOMPARE(
        Rows(window->winnersList),
        QStringLiteral("幸运楼层：4\n幸运楼层：10\n幸运楼层：13\n候补楼层：26\n候补楼层：28\n"));
    // Compared byte for byte with the stored example, so a change to the record's format or to the
    // draw shows up here.
    QCOMPARE(window->Session().Record(), std::string(record));
    // Built with an explicit size, since a string_view need not end in a null character.
    QCOMPARE(window->recordView->toPlainText(), QString::fromUtf8(record.data(), record.size()));
    QTest::mouseClick(window->copyRecordButton, Qt::LeftButton);
    // The clipboard gets the record in its form for posting, which RecordPost makes from the bare
    // text.
    QCOMPARE(QApplication::clipboard()->text(),
             QString::fromStdString(floordraw::RecordPost(record)));

    // The same plan through the core alone.
    auto announced = std::get<floordraw::Announcement>(
        floordraw::Announce({.first = 1,
                             .last = 30,
                             .count = 3,
                             .exclude = u"1, 17..19, 25",
                             .source = u"比特币区块 900000 的哈希"}));
    // The core was given "1, 17..19, 25" where the window was typed "1，17-19、25". Equal records
    // show that both spellings are brought to one form before anything is hashed or drawn.
    const auto plan = std::get<floordraw::PublicPlan>(
        floordraw::PlanPublicDraw(std::move(announced), floordraw::linux_app::ToU16(kValue), 2));
    const auto drawn = floordraw::DrawPublic(plan, floordraw::platform::Sha256, {});
    // Checked before the dereference below, which needs a result to be there.
    QVERIFY(drawn);
    QCOMPARE(window->Session().Record(),
             floordraw::RecordText(plan, *drawn, floordraw::platform::Sha256));
  }

  // 复制核对链接 copies what `floordraw link` prints for the record (less its
  // line end); a record over 8 KiB gets a box instead, and 复制记录 then
  // copies the record alone.
  void recordLinkIsCopiedOrToldTooLarge() {
    AnnounceAndDraw();
    // The example record has two replacements, so the draw needs both clicks before its link can
    // match.
    QTest::mouseClick(window->replacementButton, Qt::LeftButton);
    QTest::mouseClick(window->replacementButton, Qt::LeftButton);
    QTest::mouseClick(window->copyLinkButton, Qt::LeftButton);
    // tests/data/public_draw/window_example.txt, which the page is tested on.
    const std::string_view record = floordraw::testing::kExclusionsRecord;
    // The dereference relies on the example being small enough for a link; RecordLink gives an
    // empty optional otherwise.
    QCOMPARE(QApplication::clipboard()->text(),
             QString::fromStdString(*floordraw::RecordLink(record)));
    QVERIFY(QApplication::clipboard()->text().startsWith(FLOORDRAW_VERIFY_ADDRESS "#record="));

    // Two thousand floors of five digits and more: over 8 KiB.
    window->lastEdit->selectAll();
    // With the old text selected, the first character typed replaces it. Without that, 99999 would
    // be added to 30 and make 3099999.
    Type(window->lastEdit, QStringLiteral("99999"));
    window->countEdit->selectAll();
    Type(window->countEdit, QStringLiteral("2000"));
    // The edits dropped the earlier announcement, so it is made again. The public value is still
    // in its field, so the draw can follow at once.
    QTest::mouseClick(window->announceButton, Qt::LeftButton);
    QTest::mouseClick(window->drawButton, Qt::LeftButton);
    // Makes sure the record really is over the limit, or the box expected below would have no
    // cause to open.
    QVERIFY(window->Session().Record().size() > floordraw::kMaxLinkedRecordBytes);
    // A marker: finding it again afterwards shows that the refused link left the clipboard alone.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    const std::optional<Box> box =
        AnswerBox([&] { QTest::mouseClick(window->copyLinkButton, Qt::LeftButton); });
    QVERIFY(box);
    QCOMPARE(box->text, ToQString(floordraw::texts::kRecordTooLargeForLink));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    QTest::mouseClick(window->copyRecordButton, Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), QString::fromStdString(window->Session().Record()));
  }

  // The core holds the table of refusals; here one at each step shows its
  // box and its field.
  void refusalsNameTheProblemAndFocusTheField_data() {
    QTest::addColumn<QStringList>("fields");  // first, last, count, exclude, source, value
    QTest::addColumn<QString>("text");
    // 5 is the public value, and the test also uses it to tell a refusal at the draw from one at
    // the announcement.
    QTest::addColumn<int>("focus");  // index into the fields
    // The last floor is a one followed by the letter O. The field lets the letter in, and the
    // refusal comes when the announcement is asked for; index 1 is that field.
    QTest::newRow("at the announcement")
        << QStringList{"1", "1O", "1", "", "s", ""}
        << QStringLiteral("终止楼层必须是 -2147483648 到 2147483647 之间的整数！") << 1;
    // A value of one space counts as no value at all; index 5 is the value field.
    QTest::newRow("at the draw") << QStringList{"1", "10", "1", "", "s", " "}
                                 << QStringLiteral("必须输入公开随机值！") << 5;
  }
  void refusalsNameTheProblemAndFocusTheField() {
    QFETCH(QStringList, fields);
    QFETCH(QString, text);
    QFETCH(int, focus);
    const QList<QLineEdit*> edits = {window->firstEdit,   window->lastEdit,   window->countEdit,
                                     window->excludeEdit, window->sourceEdit, window->valueEdit};
    // An empty text types nothing and just moves the focus, so the focus checked later isn't left
    // over from the field under test, except where the value is typed last.
    for (qsizetype i = 0; i < edits.size(); ++i) Type(edits[i], fields[i]);
    const bool drawing = focus == 5;
    // Both clicks share one AnswerBox, which answers one box. In the second row the announcement
    // therefore has to pass without a box, so that the draw's refusal is the one recorded.
    const auto box = AnswerBox([&] {
      QTest::mouseClick(window->announceButton, Qt::LeftButton);
      if (drawing) QTest::mouseClick(window->drawButton, Qt::LeftButton);
    });
    QVERIFY(box);
    QCOMPARE(box->title, QStringLiteral("错误"));
    QCOMPARE(static_cast<int>(box->icon), static_cast<int>(QMessageBox::Warning));
    QCOMPARE(box->text, text);
    // The box took the activation with it, and focusWidget() is right again once the window has it
    // back.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QCOMPARE(QApplication::focusWidget(), edits[focus]);
    // Refused input stays as it was typed, so the host can correct it.
    for (qsizetype i = 0; i < edits.size(); ++i) QCOMPARE(edits[i]->text(), fields[i]);
    // The first row is refused before the announcement exists; the second is refused after it, and
    // the announcement stays.
    QCOMPARE(window->Session().Announced(), drawing);
    QVERIFY(!window->Session().Drawn());
  }

  // The announcement stands and shows; a box tells the host that the
  // verification page will check no round for this source.
  void drandWithoutOneRoundIsAnnouncedWithANote() {
    // The number is broken up by commas. The source that the round picker writes, with an unbroken
    // 34988213, is announced with no box.
    const QString source = QStringLiteral("drand quicknet 第 34,989,412 轮");
    Type(window->firstEdit, kFirst);
    Type(window->lastEdit, kLast);
    Type(window->countEdit, kCount);
    Type(window->sourceEdit, source);
    const auto box = AnswerBox([&] { QTest::mouseClick(window->announceButton, Qt::LeftButton); });
    QVERIFY(box);
    QCOMPARE(box->title, QStringLiteral("提示"));
    QCOMPARE(static_cast<int>(box->icon), static_cast<int>(QMessageBox::Warning));
    QCOMPARE(box->text, ToQString(floordraw::texts::kDrandNoRoundNote));
    QVERIFY(box->owner == window.get());
    QVERIFY(window->Session().Announced());
    QVERIFY2(window->announcementView->toPlainText().contains(QStringLiteral("\nsource: ") +
                                                              source + QStringLiteral("\n")),
             qPrintable(window->announcementView->toPlainText()));
    // The note holds nothing up: the next step is open as after any other announcement.
    QVERIFY(window->drawButton->isEnabled());
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
  }

  // The draw depends on the announcement and the public value, and the announcement on the
  // parameters. An edit drops what comes after it and leaves what comes before, so no text on show
  // disagrees with the fields.
  void editsDropWhatDependsOnThem() {
    AnnounceAndDraw();
    QVERIFY(window->Session().Drawn());
    // The public value: the draw goes, the announcement stays.
    Type(window->valueEdit, "0");
    QVERIFY(window->Session().Announced());
    QVERIFY(!window->Session().Drawn());
    QVERIFY(Rows(window->winnersList).isEmpty() && window->recordView->toPlainText().isEmpty());
    // The draw button needs just the announcement and stays open; saving needs a record and shuts.
    QVERIFY(window->drawButton->isEnabled() && !window->saveRecordButton->isEnabled());
    QVERIFY(!window->announcementView->toPlainText().isEmpty());
    // A parameter: both go.
    QTest::mouseClick(window->drawButton, Qt::LeftButton);
    QVERIFY(window->Session().Drawn());
    // Typed at the end of the field, which then reads "1，17-19、25，26".
    Type(window->excludeEdit, "，26");
    QVERIFY(!window->Session().Announced() && !window->Session().Drawn());
    QVERIFY(window->announcementView->toPlainText().isEmpty() &&
            Rows(window->winnersList).isEmpty());
    QVERIFY(!window->drawButton->isEnabled() && !window->copyPostButton->isEnabled());
  }

  void longDrawShowsProgressAndStopsOnCancelOrClose_data() {
    QTest::addColumn<bool>("closeWindow");
    QTest::newRow("Cancel button") << false;
    QTest::newRow("window closed") << true;
  }
  void longDrawShowsProgressAndStopsOnCancelOrClose() {
    QFETCH(bool, closeWindow);
    PublicDrawSeams seams = Seams();
    // With no delay the progress dialog comes up as soon as the draw allows, so the test doesn't
    // depend on how long the draw takes to reach the usual delay.
    seams.progressDelay = std::chrono::milliseconds(0);
    window = std::make_unique<PublicDrawWindow>(seams);
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    window->firstEdit->setText("0");
    window->lastEdit->setText("2147483647");
    // Twenty million winners out of 2147483648 floors keep the draw busy long enough for the timer
    // below to step in.
    window->countEdit->setText("20000000");
    window->sourceEdit->setText(kSource);
    window->announceButton->click();
    window->valueEdit->setText(kValue);
    QString caption;
    bool fieldsShut = false;
    QTimer poll;
    poll.setInterval(5);
    // The draw button's click doesn't return until the draw is over, so the dialog is watched from
    // a timer that runs while the draw lets events through.
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
      // A value of at least 1 means that the draw has begun to report progress, so the cancel
      // arrives in the middle of it.
      if (!dialog || !dialog->isVisible() || dialog->value() < 1) return;
      poll.stop();
      caption = dialog->windowTitle();
      // Read while the draw is running; the fields are open again by the time the click returns.
      fieldsShut = !window->valueEdit->isEnabled() && !window->drawButton->isEnabled();
      if (closeWindow) {
        window->close();
      } else {
        // Found by its type: the button inside the progress dialog is its Cancel button.
        dialog->findChild<QPushButton*>()->click();
      }
    });
    poll.start();
    window->drawButton->click();
    // If no dialog appeared, the timer is still running; it is stopped here, and the empty caption
    // then fails the next check.
    poll.stop();
    QCOMPARE(caption, QStringLiteral("正在抽奖"));
    QVERIFY(fieldsShut);
    QVERIFY(!window->Session().Drawn() && !window->Session().Drawing());
    // A stopped draw leaves no partial list behind.
    QCOMPARE(window->winnersList->LineCount(), std::size_t{0});
    QCOMPARE(window->isVisible(), !closeWindow);
    // The steps that follow need a visible window, so they apply to the Cancel row alone.
    if (closeWindow) return;
    // The window takes the next draw at once; the record's buttons stay shut.
    QVERIFY(window->valueEdit->isEnabled() && window->drawButton->isEnabled());
    QVERIFY(!window->saveRecordButton->isEnabled() && !window->replacementButton->isEnabled());
    // Changing the count drops the announcement, so it has to be made again before the draw; the
    // public value is kept.
    window->countEdit->setText("3");
    window->announceButton->click();
    window->drawButton->click();
    QCOMPARE(window->winnersList->LineCount(), std::size_t{3});
  }

  // Opened as the main window opens it, deleted once closed: a close during
  // the draw, before its progress dialog shows, waits for the draw to stop.
  // Closed from the main window, the main window follows once it has gone.
  void closingDuringADrawClosesOnceTheDrawHasStopped_data() {
    // The three ways in: 0 and 1 close the public window itself, 2 closes the main window and has
    // to take the public one along.
    QTest::addColumn<int>("how");  // 0: Esc, 1: its close box, 2: the main window's
    QTest::newRow("Esc") << 0;
    QTest::newRow("close box") << 1;
    QTest::newRow("main window") << 2;
  }
  void closingDuringADrawClosesOnceTheDrawHasStopped() {
    QFETCH(int, how);
    // A minute's delay keeps the progress dialog away, so the close arrives while the draw has no
    // dialog up.
    QVERIFY(ShowMainWindow(std::chrono::minutes(1)));
    QMenu menu;
    form->Memo1->FillContextMenu(menu);
    MenuAction(menu, floordraw::texts::kPublicDrawMenu)->trigger();
    // A QPointer turns null when the window deletes itself, which is what the end of the test
    // waits for; a plain pointer would be left dangling.
    const QPointer<PublicDrawWindow> shown = form->PublicDraw();
    QVERIFY(shown && shown->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(QTest::qWaitForWindowActive(shown));
    shown->firstEdit->setText("1");
    shown->lastEdit->setText("2000000000");
    shown->countEdit->setText("20000000");
    shown->sourceEdit->setText(kSource);
    shown->announceButton->click();
    shown->valueEdit->setText(kValue);
    bool closedWhileDrawing = false;
    bool progressShown = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      // Drawing() turns true once the draw has started, so ticks that come earlier do nothing.
      if (!shown || !shown->Session().Drawing()) return;
      poll.stop();
      // Recorded before the close, to prove that the progress dialog really wasn't up.
      progressShown = QApplication::activeModalWidget() != nullptr;
      if (how == 0) QTest::keyClick(shown, Qt::Key_Escape);
      // Closing the QWindow takes the path of the frame's close box, through the window system's
      // side, and not a direct call to QWidget::close().
      if (how == 1) shown->windowHandle()->close();
      if (how == 2) form->windowHandle()->close();
      // Taken straight after the request: the window still has to exist and be drawing, since it
      // can't go while its own draw is on the stack.
      closedWhileDrawing = shown && shown->Session().Drawing();
    });
    poll.start();
    // Returns after the draw has stopped. The window must outlive this call, because the click
    // handler is still running inside it.
    shown->drawButton->click();
    poll.stop();
    QVERIFY(closedWhileDrawing && !progressShown);
    // Still there as its click returns; gone with the next turn of the loop.
    QVERIFY(shown);
    // Hidden and idle, yet not deleted: deletion waits until control is back in the event loop.
    QVERIFY(!shown->isVisible() && !shown->Session().Drawing() && !shown->Session().Drawn());
    // Keeps turning the event loop until the deferred deletion has taken place or the time runs
    // out.
    QTRY_VERIFY(!shown);
    // The main window has to forget the deleted window, or its next use of the pointer would reach
    // freed memory.
    QVERIFY(!form->PublicDraw());
    // With 2 the main window closes after the public one; with 0 and 1 it stays open. It is tried
    // repeatedly because that close comes from the loop too.
    QTRY_COMPARE(form->isVisible(), how != 2);
  }

  // The main window's close asks the public draw window first, as its own
  // close box does: a record never saved keeps both open unless the host
  // says yes.
  void closingTheMainWindowAsksThePublicWindowFirst_data() {
    QTest::addColumn<bool>("drawn");
    // Held as an int because the column needs a type that QTest knows; it is cast back where the
    // box is answered. With nothing drawn no box opens, and the answer goes unused.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::newRow("unsaved record, no") << true << int(QMessageBox::No) << false;
    QTest::newRow("unsaved record, yes") << true << int(QMessageBox::Yes) << true;
    QTest::newRow("nothing to lose") << false << int(QMessageBox::Yes) << true;
  }
  void closingTheMainWindowAsksThePublicWindowFirst() {
    QFETCH(bool, drawn);
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QVERIFY(ShowMainWindow());
    form->OpenPublicDraw();
    const QPointer<PublicDrawWindow> shown = form->PublicDraw();
    QVERIFY(shown && QTest::qWaitForWindowActive(shown));
    if (drawn) {
      shown->firstEdit->setText(kFirst);
      shown->lastEdit->setText(kLast);
      shown->countEdit->setText(kCount);
      shown->sourceEdit->setText(kSource);
      shown->announceButton->click();
      shown->valueEdit->setText(kValue);
      shown->drawButton->click();
      QVERIFY(shown->Session().Drawn());
    }
    const auto box = AnswerBox([&] { form->windowHandle()->close(); },
                               static_cast<QMessageBox::StandardButton>(answer));
    // A box opens exactly when there is a drawn record to lose.
    QCOMPARE(box.has_value(), drawn);
    if (box) {
      QCOMPARE(box->text, QStringLiteral("记录尚未保存，确定关闭吗？"));
      // The question belongs to the window that holds the record, even though the main window's
      // close set it off.
      QCOMPARE(box->owner, shown.data());
    }
    QCOMPARE(form->isVisible(), !closed);
    // After a yes the public window deletes itself from the event loop, so this waits for it;
    // after a no the pointer stays valid.
    QTRY_COMPARE(shown.isNull(), closed);
    if (!closed) QVERIFY(shown->isVisible() && shown->Session().Drawn());
  }

  void savedRecordIsTheRecordInUtf8WithNewlines() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    AnnounceAndDraw();
    // A drawn record that is in no file yet makes a close ask first; the same call is false after
    // the save.
    QVERIFY(window->Session().AskBeforeClosing());
    savePath = dir.filePath(ToQString(floordraw::texts::kRecordFileName));
    // The save runs inside AnswerBox so that an error box would be caught and fail the test, not
    // block it.
    QVERIFY(!AnswerBox([&] { QTest::mouseClick(window->saveRecordButton, Qt::LeftButton); }));
    const QByteArray saved = FileBytes(savePath);
    QCOMPARE(saved.toStdString(), window->Session().Record());
    // The escaped bytes are the first three characters of the source in UTF-8. No carriage return
    // may be there, so line ends are the record's own newlines.
    QVERIFY(saved.contains("source: \xE6\xAF\x94\xE7\x89\xB9\xE5\xB8\x81") &&
            !saved.contains('\r'));
    QVERIFY(!window->Session().AskBeforeClosing());
  }

  void saveFailuresShowTheFileAndReason_data() {
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("missing folder") << false;
    QTest::newRow("read-only folder") << true;
  }
  void saveFailuresShowTheFileAndReason() {
    QFETCH(bool, readOnlyFolder);
    // Folder permissions don't hold root back, so the save would succeed and no box would open.
    if (readOnlyFolder && geteuid() == 0) QSKIP("root writes into a read-only folder anyway");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath("records");
    // In the other row the folder is simply not made, and the save has to fail for that reason.
    QVERIFY(!readOnlyFolder || QDir().mkdir(folder));
    if (readOnlyFolder) {
      // Read and execute let the folder be entered and listed; the missing write permission is
      // what stops a new file.
      QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    }
    AnnounceAndDraw();
    savePath = folder + QStringLiteral("/记录.txt");
    const auto box =
        AnswerBox([&] { QTest::mouseClick(window->saveRecordButton, Qt::LeftButton); });
    // Write permission goes back before the checks, since a failed one returns and the temporary
    // folder could then be left behind. Where no folder was made this call merely fails.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(box);
    QCOMPARE(box->title, QStringLiteral("错误"));
    QCOMPARE(static_cast<int>(box->icon), static_cast<int>(QMessageBox::Critical));
    // The reason after this opening is the system's and may differ, so the test asks just that
    // there is some text.
    const QString head =
        QStringLiteral("无法保存“") + QDir::toNativeSeparators(savePath) + QStringLiteral("”：");
    QVERIFY2(box->text.startsWith(head) && box->text.size() > head.size(), qPrintable(box->text));
    // Neither a partial file nor a temporary one may be left, hidden names included.
    QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // A failed save doesn't count as saved, so closing still asks.
    QVERIFY(window->Session().AskBeforeClosing());
  }

  void closingWithAnUnsavedRecordAsks() {
    // This window isn't deleted by its close, so the same object can be shown again below.
    window->close();  // nothing to lose yet: no question
    QVERIFY(!window->isVisible());
    window->show();
    AnnounceAndDraw();
    // Escape pressed in a field closes the window by way of the same question as the close box.
    const auto kept =
        AnswerBox([&] { QTest::keyClick(window->valueEdit, Qt::Key_Escape); }, QMessageBox::No);
    QVERIFY(kept);
    QCOMPARE(kept->title, QStringLiteral("确认"));
    QCOMPARE(kept->text, QStringLiteral("记录尚未保存，确定关闭吗？"));
    QCOMPARE(static_cast<int>(kept->icon), static_cast<int>(QMessageBox::Question));
    // Owned by the window it asks about, and kept above it.
    QCOMPARE(kept->owner, window.get());
    // The transient parent is what the window system goes by when it stacks windows; it is held
    // separately from the widget's parent, so both are checked.
    QCOMPARE(kept->shownAbove, window->windowHandle());
    QVERIFY(window->isVisible());
    QVERIFY(window->Session().Drawn());
    // With yes the same question lets the close go through.
    QVERIFY(AnswerBox([&] { window->close(); }, QMessageBox::Yes));
    QVERIFY(!window->isVisible());
  }

  // The closing time is picked in this computer's zone; the round is the
  // same wherever the host sits.
  void roundForTheClosingTimeGoesInTheSourceAsTyped_data() {
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QTime>("closing");  // on 2026-12-20, local
    // All four rows name one moment, 12:00 UTC. In December New York is five hours behind it, so
    // 7:00; Beijing is eight ahead, so 20:00; Kolkata is five and a half ahead, so 17:30.
    QTest::newRow("New York") << QByteArray("America/New_York") << QTime(7, 0);
    QTest::newRow("Beijing") << QByteArray("Asia/Shanghai") << QTime(20, 0);
    QTest::newRow("Kolkata") << QByteArray("Asia/Kolkata") << QTime(17, 30);
    QTest::newRow("UTC") << QByteArray("UTC") << QTime(12, 0);
  }
  void roundForTheClosingTimeGoesInTheSourceAsTyped() {
    QFETCH(QByteArray, zone);
    QFETCH(QTime, closing);
    const QByteArray savedZone = qgetenv("TZ");
    // Asked separately, because qgetenv gives an empty array both for an unset variable and for an
    // empty one, and the two are restored differently.
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    // The time zone belongs to the whole process. The guard puts it back on every way out, a
    // failed check included.
    const auto restore = qScopeGuard([&] {
      if (hadZone) {
        qputenv("TZ", savedZone);
      } else {
        qunsetenv("TZ");
      }
      tzset();
    });
    qputenv("TZ", zone);
    // Makes the C library read TZ again, so the local times below are taken in the row's zone.
    tzset();

    Announce();
    QVERIFY(window->Session().Announced());
    const QString source = QStringLiteral("drand quicknet 第 34988213 轮的 randomness");
    // Cancelled: nothing changes.
    QString before, chosen;
    // The first visit sets the closing time and then cancels, so a dialog that wrote its choice
    // before OK would be caught by the checks that follow.
    WithRoundDialog(window->roundButton, [&](RoundDialog& dialog) {
      QCOMPARE(dialog.windowTitle(), QStringLiteral("按截止时间选 drand 轮次"));
      // Read before the time is changed. It depends on the current time, so just its opening words
      // can be compared later.
      before = dialog.roundLabel->text();
      // A QDateTime built from a date and a time is local time, so the same instant comes out of a
      // different clock time in each zone.
      dialog.closingEdit->setDateTime(QDateTime(QDate(2026, 12, 20), closing));
      QTest::mouseClick(dialog.cancelButton, Qt::LeftButton);
    });
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(window->sourceEdit->text(), kSource);
    QVERIFY(window->Session().Announced());
    // It opens on now: a round still to come.
    QVERIFY2(before.startsWith(QStringLiteral("截止后的第一轮：第 ")), qPrintable(before));

    WithRoundDialog(window->roundButton, [&](RoundDialog& dialog) {
      dialog.closingEdit->setDateTime(QDateTime(QDate(2026, 12, 20), closing));
      // The label has to follow the edited time at once; no key or button stands between the two
      // lines.
      chosen = dialog.roundLabel->text();
      QTest::mouseClick(dialog.okButton, Qt::LeftButton);
    });
    QVERIFY(!QApplication::activeModalWidget());
    // The round comes three seconds after the closing time, and its time is shown in Beijing time
    // whichever zone the computer is set to.
    QCOMPARE(chosen,
             QStringLiteral("截止后的第一轮：第 34988213 轮，北京时间 2026-12-20 20:00:03 产生"));
    QCOMPARE(window->sourceEdit->text(), source);
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // The focus goes to the field that was filled, so the host can add to the text.
    QCOMPARE(QApplication::focusWidget(), window->sourceEdit);
    // The session saw the edit: the announcement of the old source is gone.
    QVERIFY(!window->Session().Announced());
    QVERIFY(window->announcementView->toPlainText().isEmpty());
    QTest::mouseClick(window->announceButton, Qt::LeftButton);
    QVERIFY2(window->announcementView->toPlainText().contains(QStringLiteral("\nsource: ") +
                                                              source + QStringLiteral("\n")),
             qPrintable(window->announcementView->toPlainText()));
  }

  // Closing the verification while it runs cancels it; the dialog stays
  // until the job has stopped, then goes once, with no report and the
  // window left open.
  void closingTheVerificationWhileItRunsClosesItOnceItStops() {
    // Holds the worker thread back until the test has asked the dialog to close, so the close is
    // sure to arrive while the job is unfinished.
    std::promise<void> go;
    // Shared, because the lambda that holds it is stored in a std::function, which needs something
    // copyable; a plain future can just be moved.
    std::shared_future<void> released = go.get_future().share();
    // Tells whether the promise has been kept already: setting it twice would throw.
    bool let = false;
    // A worker never let go would wait for ever.
    const auto release = qScopeGuard([&] {
      if (!let) go.set_value();
    });
    PublicDrawSeams seams = Seams();
    seams.services.startThread = [released](std::function<void()> body) {
      // The thread is detached, so it takes its own copies of the future and the body and doesn't
      // lean on this function's variables for them.
      std::thread([released, body = std::move(body)] {
        released.wait();
        body();
      }).detach();
    };
    window = std::make_unique<PublicDrawWindow>(seams);
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    bool shownWhileRunning = false;
    bool closedAfter = false;
    int rejected = 0;
    // A marker other than the empty string expected at the end, so a dialog that never ran can't
    // pass for one without a report.
    QString report = QStringLiteral("unset");
    WithVerifyDialog(window->verifyButton, [&](VerifyDialog& dialog) {
      dialog.recordEdit->setPlainText(
          QString::fromUtf8(floordraw::testing::kExclusionsRecord.data(),
                            static_cast<qsizetype>(floordraw::testing::kExclusionsRecord.size())));
      QObject::connect(&dialog, &QDialog::rejected, [&] { ++rejected; });
      // The verify button's click blocks until the job has stopped, so the closing has to come
      // from a second timer, fired inside that wait.
      QTimer poll;
      poll.setInterval(5);
      QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!window->Session().Drawing()) return;
        poll.stop();
        // As the close button, Esc and the close box do.
        QDialog& asked = dialog;
        // Asked twice in a row: the second request arrives while the first is pending and must not
        // lead to a second closing.
        asked.reject();
        asked.reject();
        // Taken before the worker is let go, so the job can't have finished yet; the dialog must
        // still be up.
        shownWhileRunning = dialog.isVisible() && window->Session().Drawing();
        let = true;
        // Lets the worker run its body, which is what allows the pending close to complete.
        go.set_value();
      });
      poll.start();
      dialog.verifyButton->click();
      poll.stop();
      closedAfter = !dialog.isVisible();
      report = dialog.reportView->toPlainText();
      // WithVerifyDialog still presses the close button after this, and a signal from that mustn't
      // be counted.
      QObject::disconnect(&dialog, &QDialog::rejected, nullptr, nullptr);
    });
    QVERIFY(shownWhileRunning);
    QVERIFY(closedAfter);
    // Two requests, one closing.
    QCOMPARE(rejected, 1);
    QCOMPARE(report, QString());
    QVERIFY(window->isVisible() && !window->Session().Drawing());
  }

  void verificationReportsAValidAndATamperedRecord() {
    const QString data = QStringLiteral(FLOORDRAW_PUBLIC_DRAW_DATA);
    // Everything is gathered inside the dialog and compared after it has closed, so that a failed
    // comparison ends the test and not just the lambda.
    QString pasted, opened, tampered, notText, missing;
    std::optional<Box> notTextBox, missingBox;
    WithVerifyDialog(window->verifyButton, [&](VerifyDialog& dialog) {
      QApplication::clipboard()->setText(
          QString::fromUtf8(floordraw::testing::kExclusionsRecord.data(),
                            static_cast<qsizetype>(floordraw::testing::kExclusionsRecord.size())));
      dialog.recordEdit->setFocus();
      QTest::keyClick(dialog.recordEdit, Qt::Key_V, Qt::ControlModifier);
      QTest::mouseClick(dialog.verifyButton, Qt::LeftButton);
      // The report can be read right away because the click returns after the verification has
      // finished.
      pasted = dialog.reportView->toPlainText();
      openPath = data + QStringLiteral("/thousand_winners.txt");
      QTest::mouseClick(dialog.openButton, Qt::LeftButton);
      QTest::mouseClick(dialog.verifyButton, Qt::LeftButton);
      opened = dialog.reportView->toPlainText();
      openPath = data + QStringLiteral("/tampered_winner_changed.txt");
      QTest::mouseClick(dialog.openButton, Qt::LeftButton);
      QTest::mouseClick(dialog.verifyButton, Qt::LeftButton);
      tampered = dialog.reportView->toPlainText();
      openPath = data + QStringLiteral("/unreadable_gbk.txt");
      // These files open a message box above the dialog, and AnswerBox has to be waiting before
      // the click.
      notTextBox = AnswerBox([&] { QTest::mouseClick(dialog.openButton, Qt::LeftButton); });
      openPath = data + QStringLiteral("/no_such_record.txt");
      missingBox = AnswerBox([&] { QTest::mouseClick(dialog.openButton, Qt::LeftButton); });
    });
    QVERIFY(!QApplication::activeModalWidget());
    const QString verified = ToQString(floordraw::texts::kRecordVerified);
    QCOMPARE(pasted, verified);
    QCOMPARE(opened, verified);
    // The verdict comes first and the reason on the line below it; what follows may vary.
    QVERIFY2(tampered.startsWith(QStringLiteral("记录未通过验证：\n中奖楼层不一致\n")),
             qPrintable(tampered));
    QVERIFY(notTextBox && missingBox);
    QCOMPARE(notTextBox->text, ToQString(floordraw::texts::kRecordNotText));
    QCOMPARE(static_cast<int>(notTextBox->icon), static_cast<int>(QMessageBox::Warning));
    // openPath still holds the last path that was set, the one of the missing file.
    QVERIFY2(
        missingBox->text.startsWith(QStringLiteral("无法打开“") +
                                    QDir::toNativeSeparators(openPath) + QStringLiteral("”：")),
        qPrintable(missingBox->text));
    QCOMPARE(static_cast<int>(missingBox->icon), static_cast<int>(QMessageBox::Critical));
  }
  // 我的楼层 under a verified verdict: typed, answered at each key; gone
  // with the verdict.
  void floorIsAnsweredUnderAVerifiedVerdictOnly() {
    // Folder of the stored records, given by the build.
    const QString data = QStringLiteral(FLOORDRAW_PUBLIC_DRAW_DATA);
    bool hiddenBefore = false, hiddenAfter = false, clearedAfter = false;
    QString winner, noWin, notAFloor;
    WithVerifyDialog(window->verifyButton, [&](VerifyDialog& dialog) {
      Paste(
          dialog.recordEdit,
          QString::fromUtf8(floordraw::testing::kExclusionsRecord.data(),
                            static_cast<qsizetype>(floordraw::testing::kExclusionsRecord.size())));
      // A record in the box isn't enough: the row for the floor appears after a verified verdict.
      hiddenBefore = !dialog.floorRow->isVisible();
      QTest::mouseClick(dialog.verifyButton, Qt::LeftButton);
      // The unit after the number is accepted, so this counts as floor 10. Of the winners 4, 10
      // and 13 it is the second, which is the place the answer gives.
      Type(dialog.floorEdit, QStringLiteral("10楼"));
      winner = dialog.floorAnswer->text();
      // The first Backspace removes the unit and the second the zero, leaving "1"; the key that
      // follows makes it 11, which is no winner.
      QTest::keyClick(dialog.floorEdit, Qt::Key_Backspace);
      QTest::keyClick(dialog.floorEdit, Qt::Key_Backspace);
      QTest::keyClick(dialog.floorEdit, Qt::Key_1);
      noWin = dialog.floorAnswer->text();
      // The field now holds "11x", and the answer turns into a request for a whole number.
      Type(dialog.floorEdit, QStringLiteral("x"));
      notAFloor = dialog.floorAnswer->text();
      openPath = data + QStringLiteral("/tampered_winner_changed.txt");
      QTest::mouseClick(dialog.openButton, Qt::LeftButton);
      QTest::mouseClick(dialog.verifyButton, Qt::LeftButton);
      // A failed verdict hides the row again, and its old text and answer have to go too, or they
      // would speak for a record that didn't verify.
      hiddenAfter = !dialog.floorRow->isVisible();
      clearedAfter = dialog.floorEdit->text().isEmpty() && dialog.floorAnswer->text().isEmpty();
    });
    QVERIFY(hiddenBefore);
    QCOMPARE(winner, QStringLiteral("10 楼是第 2 个中奖楼层。"));
    QCOMPARE(noWin, QStringLiteral("11 楼未中奖。"));
    QCOMPARE(notAFloor, QStringLiteral("请输入一个楼层号（整数）。"));
    QVERIFY(hiddenAfter);
    QVERIFY(clearedAfter);
  }

  // An opened record too long to show whole: what is verified is the file,
  // shown cut short and read-only, until 清除 or a paste takes its place.
  // Where the page is, under a scratch prefix: "bin" holds the program.
  void pageOpensInTheBrowserFromBesideTheProgramOrTheDataFolder_data() {
    // Folders to put a page in, below the scratch prefix. An entry that itself ends in .html has a
    // folder made in the place of the page.
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<QString>("opened");  // none: the page is missing
    // With a page in both places the one beside the program wins.
    QTest::newRow("beside the program, first") << QStringList{"bin", "share/floordraw"} << "bin";
    QTest::newRow("the package's data folder")
        << QStringList{"share/floordraw"} << "share/floordraw";
    QTest::newRow("neither") << QStringList{} << QString();
    // A folder of that name is not the page.
    QTest::newRow("a folder in its place")
        << QStringList{"bin/floordraw-verify.html", "share/floordraw/floordraw-verify.html"}
        << QString();
  }
  void pageOpensInTheBrowserFromBesideTheProgramOrTheDataFolder() {
    QFETCH(QStringList, pages);
    QFETCH(QString, opened);
    // The space and the Chinese characters in the path have to survive the way into a url and
    // back. The X's are replaced to make the name unique.
    QTemporaryDir prefix(QDir::tempPath() + QStringLiteral("/floordraw 核对-XXXXXX"));
    QVERIFY(prefix.isValid());
    for (const QString& folder : pages) {
      const QString page = prefix.filePath(folder + QStringLiteral("/floordraw-verify.html"));
      if (folder.endsWith(QStringLiteral(".html"))) {
        // Makes the page's name a folder, since `page` lies one level below it.
        QVERIFY(QDir().mkpath(page));
      } else {
        QVERIFY(WriteFile(page, "<!DOCTYPE html>"));
      }
    }
    // The program's folder has to exist in each row, also where no page was put into it.
    QVERIFY(QDir().mkpath(prefix.filePath(QStringLiteral("bin"))));
    programDirectory = prefix.filePath(QStringLiteral("bin"));

    UrlCatcher catcher;
    // Catches file urls, so that no browser is started.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    // Wrapped in AnswerBox for all rows: where the page is missing a box is expected, and where it
    // is there a box would otherwise block.
    const auto box = AnswerBox([&] { QTest::mouseClick(window->openPageButton, Qt::LeftButton); });
    // Removed before the checks, because the catcher is a local object and a failed check returns.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    if (!opened.isEmpty()) {
      QVERIFY2(!box, qPrintable(box ? box->text : QString()));
      const QString page = prefix.filePath(opened + QStringLiteral("/floordraw-verify.html"));
      QCOMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(page)});
      QVERIFY(catcher.opened[0].isLocalFile());
      // Turned back into a path, so the encoding of the space and the Chinese characters is
      // checked in both directions.
      QCOMPARE(catcher.opened[0].toLocalFile(), page);
      return;
    }
    QVERIFY(catcher.opened.isEmpty());
    QVERIFY(box);
    QCOMPARE(box->title, QStringLiteral("错误"));
    QCOMPARE(static_cast<int>(box->icon), static_cast<int>(QMessageBox::Critical));
    QVERIFY2(box->text.startsWith(QStringLiteral("找不到核对网页 floordraw-verify.html：")),
             qPrintable(box->text));
    // Each place looked in, and the page on the web.
    for (const QString& place : {QStringLiteral("bin/"), QStringLiteral("share/floordraw/")}) {
      QVERIFY2(box->text.contains(prefix.filePath(place + QStringLiteral("floordraw-verify.html"))),
               qPrintable(box->text));
    }
    QVERIFY2(box->text.contains(QStringLiteral(FLOORDRAW_VERIFY_ADDRESS)), qPrintable(box->text));
  }

  void openedRecordIsVerifiedWholeUntilClearedOrPastedOver() {
    const QString path = QStringLiteral(FLOORDRAW_PUBLIC_DRAW_DATA) + "/thousand_winners.txt";
    openPath = path;
    QString shown, report, status, clearedStatus;
    // Each flag starts as the opposite of what is expected, so a step that never ran fails the
    // test.
    bool readOnly = false, clearedReadOnly = true, pastedReadOnly = true;
    QString cleared, pasted;
    std::string verified, pastedRecord;
    WithVerifyDialog(window->verifyButton, [&](VerifyDialog& dialog) {
      QTest::mouseClick(dialog.openButton, Qt::LeftButton);
      shown = dialog.recordEdit->toPlainText();
      // Keys in the read-only box must change neither the text nor the file's place as the input;
      // the Backspace would show the latter as well.
      Type(dialog.recordEdit, "x");
      QTest::keyClick(dialog.recordEdit, Qt::Key_Backspace);
      QTest::mouseClick(dialog.verifyButton, Qt::LeftButton);
      report = dialog.reportView->toPlainText();
      status = dialog.statusLabel->text();
      readOnly = dialog.recordEdit->isReadOnly();
      // What is handed to the verifier, as opposed to what the box shows.
      verified = dialog.Input().Record();
      QTest::mouseClick(dialog.clearButton, Qt::LeftButton);
      // Joined, so one comparison with the empty string covers both the record and the report.
      cleared = dialog.recordEdit->toPlainText() + dialog.reportView->toPlainText();
      clearedStatus = dialog.statusLabel->text();
      clearedReadOnly = dialog.recordEdit->isReadOnly();
      // Over a file again, the read-only box still takes a paste.
      QTest::mouseClick(dialog.openButton, Qt::LeftButton);
      Paste(dialog.recordEdit, QStringLiteral("first: 1\n"));
      pasted = dialog.recordEdit->toPlainText();
      pastedReadOnly = dialog.recordEdit->isReadOnly();
      pastedRecord = dialog.Input().Record();
    });
    // The shown text has a note on the number of floors where part of the list was left out, so it
    // can't equal the file.
    QVERIFY(shown.contains(QStringLiteral("个楼层")) && shown.toUtf8() != FileBytes(path));
    QVERIFY(readOnly);
    // Compared as bytes: neither shortening nor the text box may have touched what is verified.
    QCOMPARE(QByteArray::fromStdString(verified), FileBytes(path));
    QCOMPARE(report, ToQString(floordraw::texts::kRecordVerified));
    QCOMPARE(status, QStringLiteral("正在验证文件“thousand_winners.txt”（7.7 KB）"));
    QCOMPARE(cleared, QString());
    QCOMPARE(clearedStatus, QString());
    // Clearing and pasting both end the file's hold on the box, which can be edited again.
    QVERIFY(!clearedReadOnly && !pastedReadOnly);
    QCOMPARE(pasted, QStringLiteral("first: 1\n"));
    QCOMPARE(pastedRecord, std::string("first: 1\n"));
  }

  // What is pasted is verified exactly as it was copied: the box's plain text
  // would make a no-break space a space, and a pasted U+2029 or CR the same
  // line break as typed Enter, so such a paste is taken as data.
  void pasteReachesTheVerifierAsCopied_data() {
    QTest::addColumn<QString>("copied");
    // Whether the box turns read-only and keeps the paste beside it, in place of taking it as
    // ordinary text.
    QTest::addColumn<bool>("asData");
    QTest::addColumn<bool>("genuine");
    // A rich-text editor's no-break space in place of the source's space.
    const QString record = QString::fromStdString(GenuineRecord(u"比特币区块 900000 的哈希", 30, 3))
                               .replace(QStringLiteral("区块 "), QStringLiteral("区块\u00A0"));
    // The box can hold a no-break space, so the paste stays editable, and the record still
    // verifies.
    QTest::newRow("no-break space") << record << false << true;
    // U+2028 is kept by the box as well, so nothing has to be held apart; but it is a foreign
    // character in the source, and the record fails.
    QTest::newRow("and a line separator")
        << QString(record).replace(QStringLiteral("900000"), QStringLiteral("\u2028900000"))
        << false << false;
    // The box would turn these line ends into its own, so the paste is kept as data; the record
    // still verifies with them.
    QTest::newRow("CR LF") << QString(record).replace(QStringLiteral("\n"), QStringLiteral("\r\n"))
                           << true << true;
    // As text in the box this would become a line break; kept as data it reaches the verifier,
    // which then refuses the record.
    QTest::newRow("paragraph separator")
        << QString(record).replace(QStringLiteral("900000"), QStringLiteral("\u2029900000")) << true
        << false;
  }
  void pasteReachesTheVerifierAsCopied() {
    QFETCH(QString, copied);
    QFETCH(bool, asData);
    QFETCH(bool, genuine);
    std::string record;
    bool readOnly = !asData;
    QString report;
    WithVerifyDialog(window->verifyButton, [&](VerifyDialog& dialog) {
      Paste(dialog.recordEdit, copied);
      readOnly = dialog.recordEdit->isReadOnly();
      record = dialog.Input().Record();
      QTest::mouseClick(dialog.verifyButton, Qt::LeftButton);
      report = dialog.reportView->toPlainText();
    });
    // The comparison is in bytes of UTF-8, so a replaced space or line end would show.
    QCOMPARE(QByteArray::fromStdString(record), copied.toUtf8());
    QCOMPARE(readOnly, asData);
    QCOMPARE(report == ToQString(floordraw::texts::kRecordVerified), genuine);
  }

  void typedLinesEndInNewlines() {
    std::string record;
    WithVerifyDialog(window->verifyButton, [&](VerifyDialog& dialog) {
      // The no-break space is typed here, not pasted, and has to reach the record unchanged too.
      Type(dialog.recordEdit, QStringLiteral("first:\u00A01"));
      QTest::keyClick(dialog.recordEdit, Qt::Key_Return);
      Type(dialog.recordEdit, QStringLiteral("last: 2"));
      QTest::keyClick(dialog.recordEdit, Qt::Key_Return);
      record = dialog.Input().Record();
    });
    // The literal is split because a hex escape takes in as many hex digits as follow it, and the
    // 1 would become part of the escape.
    QCOMPARE(record, std::string("first:\xC2\xA0"
                                 "1\nlast: 2\n"));
  }

  // A paste of megabytes is never laid out whole, and is verified whole.
  void largePasteIsShownCutShortAndVerifiedWhole() {
    // Winners of up to ten digits, each with its separator, come to about twelve bytes apiece:
    // some 3.6 million bytes for 300000 of them.
    const std::string record = GenuineRecord(u"比特币区块 900000 的哈希", 2000000000, 300000);
    QVERIFY(record.size() > 3'000'000);
    int held = 0;
    int heldAfterVerifying = 0;
    bool readOnly = false;
    QString report, status;
    WithVerifyDialog(window->verifyButton, [&](VerifyDialog& dialog) {
      Paste(dialog.recordEdit, QString::fromStdString(record));
      // Counts what the box's document really holds, which is what Qt has to lay out.
      held = dialog.recordEdit->document()->characterCount();
      readOnly = dialog.recordEdit->isReadOnly();
      status = dialog.statusLabel->text();
      QTest::mouseClick(dialog.verifyButton, Qt::LeftButton);
      heldAfterVerifying = dialog.recordEdit->document()->characterCount();
      report = dialog.reportView->toPlainText();
    });
    // Verifying mustn't put the full text in the box either, so the count has to be the same as
    // before.
    QVERIFY2(held < 10'000 && heldAfterVerifying == held, qPrintable(QString::number(held)));
    QVERIFY(readOnly);
    // The size between the two parts depends on the record's length, so just the opening and the
    // unit are compared.
    QVERIFY2(status.startsWith(QStringLiteral("正在验证粘贴的记录（")) &&
                 status.endsWith(QStringLiteral(" MB）")),
             qPrintable(status));
    QCOMPARE(report, ToQString(floordraw::texts::kRecordVerified));
  }

  // The main window's side: its result list's menu opens this window.
  void menuOpensOnePublicWindowFilledFromTheFields() {
    QVERIFY(ShowMainWindow());
    form->Edit1->setText("5");
    form->Edit2->setText("99999999999");  // no 32-bit number: left empty
    form->Edit3->setText("2");
    // The window fills a menu it is given, so the test can use the entries without opening the
    // menu, which would wait in a loop of its own.
    QMenu menu;
    form->Memo1->FillContextMenu(menu);
    QAction* open = MenuAction(menu, floordraw::texts::kPublicDrawMenu);
    QVERIFY(open && open->isEnabled());
    open->trigger();
    PublicDrawWindow* shown = form->PublicDraw();
    QVERIFY(shown && shown->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(shown));
    QCOMPARE(shown->firstEdit->text(), QStringLiteral("5"));
    // The unusable number is dropped by itself; the fields before and after it are still carried
    // over.
    QCOMPARE(shown->lastEdit->text(), QString());
    QCOMPARE(shown->countEdit->text(), QStringLiteral("2"));
    // A second open raises the same window, from behind the main window.
    form->activateWindow();
    // The main window has to be in front first, or the last check would pass without the second
    // open raising anything.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    open->trigger();
    // The same pointer means that the window was raised and not made a second time.
    QCOMPARE(form->PublicDraw(), shown);
    QVERIFY(QTest::qWaitForWindowActive(shown));
  }
};

// Makes the QApplication that the widgets need and runs the slots. The moc output follows because
// the Q_OBJECT classes live in this source file.
QTEST_MAIN(PublicWindowTest)
#include "public_window_test.moc"
