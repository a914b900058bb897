// The result list: selecting with the mouse and keys, copying, saving,
// scrolling through ten million lines, and what a screen reader is told.
#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <numeric>
#include <vector>

#include "core/text/texts.h"
#include "linux/main_window.h"
#include "linux/qt_text.h"
#include "linux/result_list.h"
#include "message_box.h"

using floordraw::linux_app::ResultList;

namespace {

// Lines selected, as "1,5-7".
QString Selected(const ResultList& list) {
  // Each pass of the loop writes one whole run of selected lines, so a long selection costs one
  // entry and two selections compare as short strings.
  QStringList ranges;
  for (std::size_t line = 0; line < list.LineCount(); ++line) {
    if (!list.IsSelected(line)) continue;
    std::size_t last = line;
    while (last + 1 < list.LineCount() && list.IsSelected(last + 1)) ++last;
    ranges << (last == line ? QString::number(line) : QStringLiteral("%1-%2").arg(line).arg(last));
    // Jumping to the end of the run lets the loop's own increment land on the first line after it,
    // so no line is reported twice.
    line = last;
  }
  return ranges.join(QLatin1Char(','));
}

// The first two fields of statm count pages: the whole address space, read only to get past it,
// then what is resident. The second times the page size gives bytes; an unreadable file gives 0.
std::uint64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// A click on a line, a drag to one, or a key.
struct Step {
  // -1 for a key step, where Do() never reads it.
  int line;
  // Qt::Key_unknown marks a mouse step; Do() looks at this field before the others.
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  // Read only for mouse steps. A drag ignores the modifiers.
  bool drag;
};

Step Click(int line, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  return {line, Qt::Key_unknown, modifiers, false};
}
// Has to follow a Click: Do() sends only the move and the release for a drag, so the line it
// starts from is the one the click left as the anchor.
Step Drag(int line) {
  return {line, Qt::Key_unknown, Qt::NoModifier, true};
}
Step Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  return {-1, key, modifiers, false};
}

// Finds an entry by the text the user sees. Null means the menu does not offer it, which the tests
// below use to prove an entry absent.
QAction* MenuAction(QMenu& menu, std::u16string_view text) {
  for (QAction* action : menu.actions()) {
    if (action->text() == floordraw::linux_app::ToQString(text)) return action;
  }
  return nullptr;
}

// Opened without QIODevice::Text, so line ends arrive untranslated and a stray '\r' would be seen.
// A file that cannot be opened reads as empty.
QByteArray FileBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

}  // namespace

// Qt Test runs each private slot as a test, with init() before it and cleanup() after it, so a
// selection or scroll position never carries over from one slot to the next.
class ResultListTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<ResultList> list;

  // Plays one step as real input events, so the list's own handlers decide the selection. Keys go
  // to the list itself, mouse events to its viewport.
  void Do(const Step& step) {
    QWidget* viewport = list->viewport();
    if (step.key != Qt::Key_unknown) {
      QTest::keyClick(list.get(), step.key, step.modifiers);
      return;
    }
    // The rectangle is used in viewport coordinates, so the line must be in view for the event to
    // land on it.
    const QPoint at = list->LineRect(static_cast<std::size_t>(step.line)).center();
    if (!step.drag) {
      QTest::mouseClick(viewport, Qt::LeftButton, step.modifiers, at);
      return;
    }
    // A move names no button as its cause; the left button appears among those held, which is what
    // makes it a drag and not a hover.
    QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
  }

 private Q_SLOTS:
  void init() {
    list = std::make_unique<ResultList>(nullptr);
    list->resize(300, 600);
    // As in the public window. The Windows style fills a tall scroll bar with
    // nothing to scroll on Qt's thread pool, which ThreadSanitizer cannot follow.
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->show();
    // The window has to be active before the keys are sent, and the highlight colour checked
    // further down is the one of the Active palette group.
    QVERIFY(QTest::qWaitForWindowActive(list.get()));
    list->setFocus();
  }
  void cleanup() { list.reset(); }

  void selectsAsAnExtendedSelectionList() {
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier, control = Qt::ControlModifier;
    const struct {
      const char* name;
      std::vector<Step> steps;
      const char* selected;
      std::size_t current;
    } cases[] = {
        {"click", {Click(3)}, "3", 3},
        {"click again elsewhere", {Click(3), Click(5)}, "5", 5},
        {"shift-click down", {Click(3), Click(6, shift)}, "3-6", 6},
        {"shift-click keeps the anchor", {Click(3), Click(6, shift), Click(1, shift)}, "1-3", 1},
        {"ctrl-click toggles", {Click(3), Click(5, control), Click(3, control)}, "5", 3},
        {"ctrl-shift-click adds a range",
         {Click(1), Click(5, control), Click(7, shift | control)},
         "1,5-7",
         7},
        {"drag", {Click(2), Drag(5)}, "2-5", 5},
        {"shift+End", {Click(3), Key(Qt::Key_End, shift)}, "3-19", 19},
        {"shift+Up", {Click(3), Key(Qt::Key_Up, shift), Key(Qt::Key_Up, shift)}, "1-3", 1},
        {"Down moves the selection", {Click(3), Key(Qt::Key_Down), Key(Qt::Key_Down)}, "5", 5},
        {"Up stops at the first line", {Click(0), Key(Qt::Key_Up)}, "0", 0},
        {"End", {Click(3), Key(Qt::Key_End)}, "19", 19},
        {"ctrl+Down then ctrl+Space",
         {Click(3), Key(Qt::Key_Down, control), Key(Qt::Key_Space, control)},
         "3-4",
         4},
        {"ctrl+A", {Click(3), Key(Qt::Key_A, control)}, "0-19", 3},
    };
    for (const auto& test : cases) {
      // Twenty lines, indexes 0 to 19, which is where the 19 that End reaches and the 0-19 of
      // ctrl+A come from.
      std::vector<std::int32_t> floors(20);
      std::iota(floors.begin(), floors.end(), 100);
      // init() runs once for the whole table, so each case must empty the list that the case
      // before it filled.
      list->Clear();
      list->Append(floordraw::Winners(floors.begin(), floors.end()));
      for (const Step& step : test.steps) Do(step);
      QVERIFY2(Selected(*list) == QLatin1String(test.selected),
               qPrintable(QStringLiteral("%1: %2").arg(test.name, Selected(*list))));
      QVERIFY2(list->CurrentLine() == test.current, test.name);
    }
  }

  // Picked bottom up, across the replacement winners: copied in line order.
  void copiesAPartialSelectionInLineOrder() {
    const std::vector<std::int32_t> floors = {30, -2, 0, 7, 9};
    list->Show(floors, 3);
    Do(Click(4));
    Do(Click(1, Qt::ControlModifier));
    Do(Click(2, Qt::ControlModifier));
    // Emptied first, so text left from an earlier copy cannot pass for this one.
    QApplication::clipboard()->clear();
    QTest::keyClick(list.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("幸运楼层：-2\n幸运楼层：0\n候补楼层：9\n"));
    // Three of the five lines are selected.
    QVERIFY(list->PartlySelected());
    list->Clear();
    QCOMPARE(list->SelectedText(), QString());
  }

  // A public draw's replacements are saved as replacements, never as winners.
  void savesTheLinesAsShown() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("lines.txt");
    // The chooser answers with a fixed path, so no file dialog opens. It holds `path` by
    // reference, so SaveAs() may be called only while this slot runs.
    list->AddFileActions([&](QWidget*, const QString&) { return path; }, nullptr);
    const std::vector<std::int32_t> floors = {30, -2, 0, 7, 9};
    list->Show(floors, 3);
    // Saves over the same file each time. The second text is shorter than the first, so anything
    // left over from the first save would fail the comparison.
    const auto saved = [&] {
      list->SaveAs();
      QFile file(path);
      return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    QCOMPARE(saved(),
             QStringLiteral("幸运楼层：30\n幸运楼层：-2\n幸运楼层：0\n候补楼层：7\n候补楼层：9\n"));
    Do(Click(2));
    Do(Click(3, Qt::ShiftModifier));
    QCOMPARE(saved(), QStringLiteral("幸运楼层：0\n候补楼层：7\n"));
  }

  // The main window's list, from its menu: every line, or the selection alone.
  void menuSavesAllLinesOrTheSelection() {
    // Captured by reference below and changed before each save. Declared before the form, so it
    // outlives the form's callback.
    QString savePath;
    floordraw::linux_app::TForm1Seams seams;
    // A fixed 4 GiB, so the draw does not depend on what this machine has free.
    seams.services.availableMemory = [] { return std::uint64_t{4} << 30; };
    seams.saveFileName = [&savePath](QWidget*, const QString&) { return savePath; };
    floordraw::linux_app::TForm1 form(seams);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    ResultList* results = form.Memo1;
    // FillContextMenu() settles the entries for the moment it is called, so each state of the list
    // gets a menu of its own.
    QMenu empty;
    results->FillContextMenu(empty);
    const QAction* unusable = MenuAction(empty, floordraw::texts::kSaveAsMenu);
    QVERIFY(unusable && !unusable->isEnabled());

    form.Edit1->setText("1");
    form.Edit2->setText("1000");
    form.Edit3->setText("4");
    form.Button1->click();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    savePath = dir.filePath("all.txt");
    QMenu all;
    results->FillContextMenu(all);
    QAction* saveAll = MenuAction(all, floordraw::texts::kSaveAsMenu);
    QVERIFY(saveAll && !MenuAction(all, floordraw::texts::kSaveSelectionAsMenu));
    saveAll->trigger();
    const QByteArray lines = FileBytes(savePath);
    QCOMPARE(QString::fromUtf8(lines), results->Text());
    // Four lines and four line feeds: the last line ends with one too.
    QCOMPARE(lines.count('\n'), 4);
    QVERIFY(!lines.contains('\r'));

    // Two lines apart: the file holds them in list order.
    results->SelectLines(3, 3);
    results->SelectLines(1, 1);
    savePath = dir.filePath("selected.txt");
    QMenu partly;
    results->FillContextMenu(partly);
    QAction* saveSelection = MenuAction(partly, floordraw::texts::kSaveSelectionAsMenu);
    QVERIFY(saveSelection && !MenuAction(partly, floordraw::texts::kSaveAsMenu));
    saveSelection->trigger();
    // split() drops the line feeds, so they are put back for the comparison below.
    const QStringList rows = results->Text().split('\n');
    QCOMPARE(QString::fromUtf8(FileBytes(savePath)), rows[1] + '\n' + rows[3] + '\n');

    // A failure leaves the list as it was.
    savePath = dir.filePath("missing/all.txt");
    const auto box = floordraw::testing::AnswerBox([&] { results->SaveAs(); });
    QVERIFY(box);
    QCOMPARE(static_cast<int>(box->icon), static_cast<int>(QMessageBox::Critical));
    QVERIFY(box->text.startsWith(QStringLiteral("无法保存“")));
    QCOMPARE(results->LineCount(), std::size_t{4});
  }

  // Ten million lines cost the view nothing beyond the winners themselves,
  // and the keys and the wheel reach any of them at once.
  void scrollsThroughTenMillionLines() {
    constexpr std::size_t kLines = 10000000;
    floordraw::Winners winners(kLines);
    std::iota(winners.begin(), winners.end(), 0);
    // Measured after iota has written every element, so the winners' own pages are already counted
    // and only what the view adds shows up later.
    const std::uint64_t held = ResidentBytes();
    // Moved, since a second copy of the winners would count against the view.
    list->Append(std::move(winners));
    QTest::keyClick(list.get(), Qt::Key_End);
    // Painting comes before the measurement, so that its cost is included.
    list->viewport()->repaint();
    const QImage shown = list->viewport()->grab().toImage();
    // 16 MiB over ten million lines is under two bytes a line, too little for the view to keep a
    // pointer or a string for each.
    QVERIFY(ResidentBytes() < held + (16 << 20));

    QCOMPARE(list->CurrentLine(), kLines - 1);
    const QRect last = list->LineRect(kLines - 1);
    QVERIFY(list->viewport()->rect().contains(last));
    QCOMPARE(list->SelectedText(), QStringLiteral("幸运楼层：9999999\n"));
    // Painted: the selected last line shows the highlight.
    const QColor highlight = list->palette().color(QPalette::Active, QPalette::Highlight);
    int highlighted = 0;
    // Walks the middle pixel row of the line. Pixels covered by text differ from the highlight, so
    // one match is enough.
    for (int x = last.left(); x <= last.right(); ++x) {
      const QColor painted = shown.pixelColor(x, last.center().y());
      // Within what the style's focus frame blends in.
      highlighted += std::abs(painted.red() - highlight.red()) +
                         std::abs(painted.green() - highlight.green()) +
                         std::abs(painted.blue() - highlight.blue()) <
                     24;
    }
    QVERIFY(highlighted > 0);

    // Whole lines that fit: a viewport 590 high with lines of 20 gives 29, and End then leaves
    // kLines - 29 at the top.
    const std::size_t page = list->viewport()->height() / last.height();
    QCOMPARE(list->FirstVisibleLine(), kLines - page);
    QTest::keyClick(list.get(), Qt::Key_PageUp);
    // A page up from the last line lands one line above the old top, so the view moves by a single
    // line and the current line becomes the top one.
    QCOMPARE(list->CurrentLine(), kLines - 1 - page);
    QCOMPARE(list->FirstVisibleLine(), list->CurrentLine());
    QTest::keyClick(list.get(), Qt::Key_Home);
    QCOMPARE(list->FirstVisibleLine(), std::size_t{0});
    QTest::keyClick(list.get(), Qt::Key_PageDown);
    QCOMPARE(list->CurrentLine(), page);
    QCOMPARE(list->FirstVisibleLine(), std::size_t{1});

    const QPoint at = list->viewport()->rect().center();
    QWheelEvent wheel(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->viewport(), &wheel);
    QCOMPARE(list->FirstVisibleLine(),
             std::size_t{1} + static_cast<std::size_t>(QApplication::wheelScrollLines()));
    QCOMPARE(list->CurrentLine(), page);
  }

  void tellsScreenReadersItsLines() {
    list->setAccessibleName(QStringLiteral("抽奖结果："));
    list->Append(floordraw::Winners{30, -2, 0});
    list->SelectLines(1, 1);
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(list.get());
    QVERIFY(view);
    QCOMPARE(view->role(), QAccessible::List);
    QCOMPARE(view->text(QAccessible::Name), QStringLiteral("抽奖结果："));
    QCOMPARE(view->childCount(), 3);
    QAccessibleInterface* line = view->child(1);
    QVERIFY(line && line->isValid());
    QCOMPARE(line->role(), QAccessible::ListItem);
    QCOMPARE(line->text(QAccessible::Name), QStringLiteral("幸运楼层：-2"));
    QVERIFY(line->state().selected && !view->child(2)->state().selected);
    QCOMPARE(line->parent(), view);
    QCOMPARE(view->indexOfChild(line), 1);
    // Asking again must give the same object, as a screen reader may compare the pointers.
    QCOMPARE(view->child(1), line);
    // Both rect() and childAt() use screen coordinates, so the centre needs no mapping.
    QCOMPARE(view->childAt(line->rect().center().x(), line->rect().center().y()), line);
    QVERIFY(!view->child(3));

    list->Clear();
    QCOMPARE(view->childCount(), 0);
    // The pointer is used after its line is gone: the object must outlive the line and report
    // itself invalid.
    QVERIFY(!line->isValid());
  }
};

// The class is defined in a .cpp file, so the moc output has to be included after it.
QTEST_MAIN(ResultListTest)

#include "result_list_test.moc"
