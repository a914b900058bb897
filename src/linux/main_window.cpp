/*
 * Builds the fixed-size main window in code and carries calls both ways between its controls and
 * the session. A click on the button goes through RunHandler into session_, which calls back
 * through the DrawWindow overrides at the end to read fields, fill the list, show messages and run
 * jobs. The window also looks after the public draw window, and closeRule_ settles whether a close
 * goes ahead at once, later or not at all.
 */
#include "main_window.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QUrl>
#include <functional>
#include <limits>

#include "core/session/app_rules.h"
#include "core/session/main_layout.h"
#include "core/text/texts.h"
#include "error_box.h"
#include "platform/seed.h"
#include "progress_window.h"
#include "qt_text.h"

namespace floordraw::linux_app {

TForm1* Form1 = nullptr;

namespace {

// Empty text passes. QChar::isDigit takes every Unicode decimal digit, so a full-width ３ passes as
// well as 3.
bool AllDigits(const QString& text) {
  for (const QChar c : text) {
    if (!c.isDigit()) return false;
  }
  return true;
}

QFont WindowFont() {
  QFont font(QStringLiteral("Tahoma"));
  // In pixels, not points, so the text keeps its proportion to the fixed pixel layout.
  font.setPixelSize(11);
  return font;
}

template <class Widget>
Widget* Place(Widget* widget, main_layout::Rect at) {
  widget->setGeometry(at.left, at.top, at.width, at.height);
  return widget;
}

// Labels fit their captions and keep their left edge.
QLabel* Caption(QLabel* label, main_layout::Point at) {
  label->move(at.left, at.top);
  label->adjustSize();
  return label;
}

}  // namespace

DigitsEdit::DigitsEdit(QWidget* parent) : QLineEdit(parent) {
  // Qt would cut a long paste at 32767 characters.
  setMaxLength(std::numeric_limits<int>::max());
}

// Refuses only printable text typed without a command modifier: Backspace's text is a control
// character and Ctrl+V is a command, so both reach QLineEdit.
void DigitsEdit::keyPressEvent(QKeyEvent* event) {
  const bool command =
      event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  const QString text = event->text();
  if (!command && !text.isEmpty() && text.at(0).isPrint() && !AllDigits(text)) {
    event->accept();  // refused at the keystroke
    return;
  }
  QLineEdit::keyPressEvent(event);
}

// Text committed by an input method does not come through keyPressEvent, so it is filtered here: a
// commit of "1楼2" goes in as "12". Text still being composed is passed on unfiltered.
void DigitsEdit::inputMethodEvent(QInputMethodEvent* event) {
  QString digits;
  for (const QChar c : event->commitString()) {
    if (c.isDigit()) digits += c;
  }
  if (digits == event->commitString()) {
    QLineEdit::inputMethodEvent(event);
    return;
  }
  QInputMethodEvent filtered(event->preeditString(), event->attributes());
  // The replacement range is carried over, or the digits would go in without replacing the text
  // the commit was meant to replace.
  filtered.setCommitString(digits, event->replacementStart(), event->replacementLength());
  QLineEdit::inputMethodEvent(&filtered);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  // A press dragged off the label and released elsewhere does not count as a click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit clicked();
  }
  QLabel::mouseReleaseEvent(event);
}

// session_ receives this window before any control exists, so nothing may make it call back until
// the body has created them.
TForm1::TForm1(const TForm1Seams& seams)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      session_(*this, seams.services, seams.random),
      publicSeams_{seams.services, seams.progressDelay, seams.saveFileName, seams.openFileName} {
  setWindowTitle(ToQString(texts::kWindowCaption));
  setFont(WindowFont());
  setFixedSize(main_layout::kClientWidth, main_layout::kClientHeight);

  Label1 = Caption(new QLabel(ToQString(texts::kStartFloorLabel), this), main_layout::kLabel1);
  Label2 = Caption(new QLabel(ToQString(texts::kEndFloorLabel), this), main_layout::kLabel2);
  Label3 = Caption(new QLabel(ToQString(texts::kDrawCountLabel), this), main_layout::kLabel3);
  Label4 = Caption(new QLabel(ToQString(texts::kResultsLabel), this), main_layout::kLabel4);
  Label5 = Caption(new QLabel(ToQString(texts::kCreditLabel), this), main_layout::kLabel5);
  Label6 = new LinkLabel(QStringLiteral(FLOORDRAW_WEB_ADDRESS), this);
  QFont linkFont = WindowFont();
  linkFont.setUnderline(true);
  Label6->setFont(linkFont);
  QPalette linkPalette = Label6->palette();
  linkPalette.setColor(QPalette::WindowText, Qt::blue);
  Label6->setPalette(linkPalette);
  Label6->setCursor(Qt::PointingHandCursor);
  // Placed after the font is set, because adjustSize measures the text with it.
  Caption(Label6, main_layout::kLabel6);

  Edit1 = Place(new DigitsEdit(this), main_layout::kEdit1);
  Edit2 = Place(new DigitsEdit(this), main_layout::kEdit2);
  Edit3 = Place(new DigitsEdit(this), main_layout::kEdit3);
  Button1 = Place(new QPushButton(ToQString(texts::kStartButton), this), main_layout::kButton1);
  // Enter clicks the button only while it has the focus, as Space does.
  Button1->setAutoDefault(true);
  Memo1 = Place(new ResultList(this), main_layout::kMemo1);
  // Needs Memo1 to exist: with maxLines 0 the limit is the list's own.
  session_.SetResultCapacity(
      {ResultList::kBytesPerLine, seams.maxLines != 0 ? seams.maxLines : Memo1->MaxLines()});
  Memo1->AddFileActions(seams.saveFileName, [this] { OpenPublicDraw(); });

  Edit1->setAccessibleName(Label1->text());
  Edit2->setAccessibleName(Label2->text());
  Edit3->setAccessibleName(Label3->text());
  Button1->setAccessibleName(Button1->text());
  Memo1->setAccessibleName(Label4->text());
  Label6->setAccessibleName(Label6->text());

  setTabOrder(Edit1, Edit2);
  setTabOrder(Edit2, Edit3);
  setTabOrder(Edit3, Button1);
  setTabOrder(Button1, Memo1);

  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(Label6, &LinkLabel::clicked, this, &TForm1::Label6Click);

  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const ScreenRect at =
      CentredOn({screen.x(), screen.y(), screen.width(), screen.height()}, width(), height());
  setGeometry(at.left, at.top, at.width, at.height);
  Edit1->setFocus();
  FormCreate();
}

// The public draw window is deleted here, while closeRule_ and the other members still exist. The
// disconnect keeps its destroyed handler from asking a window already being destroyed to close.
TForm1::~TForm1() {
  if (publicDraw_) publicDraw_->disconnect(this);
  delete publicDraw_;
}

void TForm1::FormCreate() {
  RunHandler([this] { session_.Seed(platform::RandomSeed()); });
}

void TForm1::Label6Click() {
  RunHandler([this] { QDesktopServices::openUrl(QUrl(Label6->text())); });
}

void TForm1::Button1Click() {
  RunHandler([this] { session_.Request(); });
}

// Takes the numbers as given, without reading the fields, and has no RunHandler of its own: a
// failure reaches the caller.
void TForm1::DrawFloors(std::int32_t StartFloor, std::int32_t EndFloor, std::int32_t DrawCount) {
  session_.Draw(StartFloor, EndFloor, DrawCount);
}

// The numbers in the fields are handed over only when the window is created; while it exists, a
// further call just brings it forward. Once it deletes itself the QPointer turns null, and the
// next call makes a new one.
void TForm1::OpenPublicDraw() {
  RunHandler([this] {
    if (!publicDraw_) {
      publicDraw_ = new PublicDrawWindow(
          publicSeams_,
          {NumberFromMainWindow(ToU16(Edit1->text())), NumberFromMainWindow(ToU16(Edit2->text())),
           NumberFromMainWindow(ToU16(Edit3->text()))},
          this);
      // Closed is gone: a record the host chose to drop is not shown again.
      publicDraw_->setAttribute(Qt::WA_DeleteOnClose);
      // Gone after its draw stopped, it takes the close it put off with it.
      connect(publicDraw_, &QObject::destroyed, this, [this] {
        // Queued, because this runs inside the other window's destruction; the close comes once
        // control is back in an event loop.
        if (closeRule_.PublicGone())
          QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
      });
    }
    publicDraw_->show();
    publicDraw_->raise();
    publicDraw_->activateWindow();
  });
}

// Can arrive while a job's local event loop is still running inside Button1Click. An empty
// closePublic stands for no public draw window, and ignoring the event keeps this window open.
void TForm1::closeEvent(QCloseEvent* event) {
  std::function<CloseOutcome()> closePublic;
  if (publicDraw_) closePublic = [this] { return publicDraw_->Close(); };
  if (!closeRule_.MayClose(closePublic)) {
    event->ignore();
    return;
  }
  // Closing the main window ends the program, which waits for no draw.
  session_.Closing().Quit();
  QWidget::closeEvent(event);
}

std::u16string TForm1::ReadField(Field field) {
  // Any field but the start and end floor reads the draw count.
  const QLineEdit* edit = field == Field::StartFloor ? Edit1
                          : field == Field::EndFloor ? Edit2
                                                     : Edit3;
  return ToU16(edit->text());
}

void TForm1::ClearResults() {
  Memo1->Clear();
}

void TForm1::ShowMessage(const Message& message) {
  ShowMessageBox(this, message);
}

void TForm1::ShowWinners(Winners winners) {
  Memo1->Append(std::move(winners));
}

// Returns only when the job has stopped, so the session call that started it can go straight on.
// The delay comes from publicSeams_, where the constructor put it for both windows.
void TForm1::RunJob(JobControl& job) {
  RunModalJob(job, this, {Edit1, Edit2, Edit3, Button1, Memo1, Label6}, publicSeams_.progressDelay);
}

}  // namespace floordraw::linux_app
