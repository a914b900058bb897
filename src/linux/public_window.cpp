/*
 * Lays out the public draw's window and passes its edits and clicks to the session, which calls
 * back through the PublicDrawView overrides to read fields, show refusals and notes, run jobs and
 * report changes. Draw, replacement and verify clicks go through RunStep, because a job runs an
 * event loop in which a close can arrive before the click has returned; RunStep then carries out
 * the close that was put off. Changed() copies the session's view state into the views and
 * buttons, so it needs all controls built first.
 */
#include "public_window.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScopeGuard>
#include <QScreen>
#include <QShortcut>
#include <QUrl>
#include <QWindow>

#include "controls.h"
#include "core/public/post_texts.h"
#include "core/session/app_rules.h"
#include "core/text/texts.h"
#include "error_box.h"
#include "platform/sha256.h"
#include "progress_window.h"
#include "qt_text.h"

namespace floordraw::linux_app {

// The session is handed this window as its view before any control exists, so the Build calls must
// come before anything that makes the session call back. The window has no parent: the opener only
// decides where it is placed.
PublicDrawWindow::PublicDrawWindow(const PublicDrawSeams& seams, const PublicDrawPrefill& prefill,
                                   const QWidget* opener)
    : QWidget(nullptr, Qt::Window),
      seams_(seams),
      session_(*this, {seams.services, platform::Sha256}) {
  setWindowTitle(ToQString(texts::kPublicDrawCaption));
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  auto* steps = new QHBoxLayout;
  column->addLayout(steps, 1);
  BuildAnnounceStep(steps);
  BuildDrawStep(steps);
  BuildVerifyStep(column);
  ScrollingContent(this, content);
  // The list's line limit can be asked for only now that BuildDrawStep has made the list.
  session_.SetResultCapacity({ResultList::kBytesPerLine, winnersList->MaxLines()});
  Place(content, opener);

  const QList<QWidget*> order = {
      firstEdit,   lastEdit,          countEdit,        excludeEdit,      sourceEdit,
      roundButton, announceButton,    copyPostButton,   announcementView, valueEdit,
      drawButton,  replacementButton, copyRecordButton, copyLinkButton,   saveRecordButton,
      winnersList, recordView,        verifyButton,     openPageButton};
  // Each call puts one control right after the one before it, so the pairs must be chained from
  // front to back: 19 controls take 18 calls.
  for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
  Connect();

  // setText() does not emit textEdited, so the session gets no FieldEdited for these texts; it
  // finds them when it reads the fields.
  if (prefill.first) firstEdit->setText(ToQString(*prefill.first));
  if (prefill.last) lastEdit->setText(ToQString(*prefill.last));
  if (prefill.count) countEdit->setText(ToQString(*prefill.count));
  Changed();
  firstEdit->setFocus();
}

void PublicDrawWindow::BuildAnnounceStep(QBoxLayout* steps) {
  auto* announce = new QGroupBox(ToQString(texts::kStepAnnounce));
  auto* announceColumn = new QVBoxLayout(announce);
  auto* announceForm = new QFormLayout;
  firstEdit = Field(announceForm, texts::kStartFloorLabel);
  lastEdit = Field(announceForm, texts::kEndFloorLabel);
  countEdit = Field(announceForm, texts::kDrawCountLabel);
  excludeEdit = Field(announceForm, texts::kExcludeLabel, texts::kExcludeHint);
  auto* sourceRow = new QHBoxLayout;
  sourceEdit = Edit(texts::kSourceLabel, texts::kSourceHint);
  sourceRow->addWidget(sourceEdit, 1);
  roundButton = Button(sourceRow, texts::kRoundButton);
  announceForm->addRow(ToQString(texts::kSourceLabel), sourceRow);
  announceColumn->addLayout(announceForm);
  // The buttons come back in the order of their texts, so a text moved or inserted here shifts the
  // indices below.
  const auto announceButtons =
      ButtonRow(announceColumn, {texts::kAnnounceButton, texts::kCopyPostButton});
  announceButton = announceButtons[0];
  copyPostButton = announceButtons[1];
  TextBox* announcement = ReadOnlyText(announceColumn, texts::kAnnouncementLabel);
  // The host checks every line before posting it, the fingerprint's too.
  announcement->AskRoomFor(SampleAnnouncement(), TextBox::Shrink::KeepingLines);
  // The member is a plain QPlainTextEdit, which has no AskRoomFor; that is why the box is first
  // held as a TextBox.
  announcementView = announcement;
  steps->addWidget(announce, 1);
}

void PublicDrawWindow::BuildDrawStep(QBoxLayout* steps) {
  auto* draw = new QGroupBox(ToQString(texts::kStepDraw));
  auto* drawColumn = new QVBoxLayout(draw);
  auto* drawForm = new QFormLayout;
  valueEdit = Field(drawForm, texts::kValueLabel);
  drawColumn->addLayout(drawForm);
  const auto drawButtons = ButtonRow(
      drawColumn, {texts::kDrawButton, texts::kReplacementButton, texts::kCopyRecordButton,
                   texts::kCopyLinkButton, texts::kSaveRecordButton});
  drawButton = drawButtons[0];
  replacementButton = drawButtons[1];
  copyRecordButton = drawButtons[2];
  copyLinkButton = drawButtons[3];
  saveRecordButton = drawButtons[4];
  drawColumn->addWidget(new QLabel(ToQString(texts::kResultsLabel)));
  winnersList = new ResultList(draw);
  winnersList->setAccessibleName(ToQString(texts::kResultsLabel));
  // A few winners need no scroll bar; the main window's list keeps its own.
  winnersList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  drawColumn->addWidget(winnersList, 1);
  TextBox* record = ReadOnlyText(drawColumn, texts::kRecordLabel);
  record->AskRoomFor(SampleRecord(), TextBox::Shrink::KeepingLines);
  // The same factor as the winners' list, so the two share spare height evenly.
  drawColumn->setStretchFactor(record, 1);
  recordView = record;
  steps->addWidget(draw, 1);
}

void PublicDrawWindow::BuildVerifyStep(QBoxLayout* column) {
  auto* verify = new QGroupBox(ToQString(texts::kStepVerify));
  const auto verifyButtons =
      ButtonRow(new QVBoxLayout(verify), {texts::kVerifyButton, texts::kOpenPageButton});
  verifyButton = verifyButtons[0];
  openPageButton = verifyButtons[1];
  column->addWidget(verify);
}

void PublicDrawWindow::Place(const QWidget* content, const QWidget* opener) {
  // Style and fonts must be applied before the size hint below is taken, or it would be measured
  // with the wrong ones.
  ensurePolished();
  // Created, it has its frame where the window system tells it beforehand.
  create();
  const QRect workArea = WorkArea(opener);
  setGeometry(PlaceInWorkArea(this, opener, content->sizeHint(), workArea));
  // Small enough to share the screen in quarters, the one it is on now;
  // below the content's own minimum, the content scrolls.
  const auto shareable = [this, content](const QRect& area) {
    // At most half the area each way: on 1920 by 1080, a content minimum of 700 by 600 becomes 700
    // by 540.
    setMinimumSize(
        content->minimumSizeHint().boundedTo(QSize(area.width() / 2, area.height() / 2)));
  };
  shareable(workArea);
  // windowHandle() is null until create() has run, so this connection cannot move above it. With
  // this window as context it ends when the window does, and a null screen leaves the minimum as
  // it was.
  connect(windowHandle(), &QWindow::screenChanged, this, [shareable](const QScreen* screen) {
    if (screen) shareable(screen->availableGeometry());
  });
}

void PublicDrawWindow::Connect() {
  for (const auto& [field, edit] : Fields()) {
    // textEdited reports the user's edits but not setText(). The field is captured by value, since
    // the array it comes from is gone after the loop.
    connect(edit, &QLineEdit::textEdited, this,
            [this, field] { RunHandler([&] { session_.FieldEdited(field); }); });
    // Enter in the public value's field draws; in the other five it announces.
    connect(edit, &QLineEdit::returnPressed, this,
            field == PublicField::Value ? &PublicDrawWindow::DrawClick
                                        : &PublicDrawWindow::AnnounceClick);
  }
  connect(roundButton, &QPushButton::clicked, this, &PublicDrawWindow::RoundClick);
  connect(announceButton, &QPushButton::clicked, this, &PublicDrawWindow::AnnounceClick);
  connect(copyPostButton, &QPushButton::clicked, this, &PublicDrawWindow::CopyPostClick);
  connect(drawButton, &QPushButton::clicked, this, &PublicDrawWindow::DrawClick);
  connect(replacementButton, &QPushButton::clicked, this, &PublicDrawWindow::ReplacementClick);
  connect(copyRecordButton, &QPushButton::clicked, this, &PublicDrawWindow::CopyRecordClick);
  connect(copyLinkButton, &QPushButton::clicked, this, &PublicDrawWindow::CopyLinkClick);
  connect(saveRecordButton, &QPushButton::clicked, this, &PublicDrawWindow::SaveRecordClick);
  connect(verifyButton, &QPushButton::clicked, this, &PublicDrawWindow::VerifyClick);
  connect(openPageButton, &QPushButton::clicked, this, &PublicDrawWindow::OpenPageClick);
  // Esc takes the same way as the close box, through closeEvent and its question.
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
          &QWidget::close);
}

void PublicDrawWindow::RoundClick() {
  RunHandler([this] {
    RoundDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted) return;
    // Not every window system hands the activation back once the dialog is gone.
    activateWindow();
    // As typed: the edit reports it, and what depended on the old source goes.
    sourceEdit->setFocus();
    // insert() replaces what is selected, so the whole old source goes. setText() would change the
    // text without emitting textEdited, and the session would keep what it had derived from the
    // old one.
    sourceEdit->selectAll();
    sourceEdit->insert(ToQString(dialog.Source()));
  });
}

void PublicDrawWindow::AnnounceClick() {
  RunHandler([this] { session_.Announce(); });
}

void PublicDrawWindow::CopyPostClick() {
  CopyText(session_.Announced(), session_.AnnouncementPost());
}

void PublicDrawWindow::DrawClick() {
  RunStep([this] { session_.Draw(); });
}

void PublicDrawWindow::ReplacementClick() {
  RunStep([this] { session_.AddReplacement(); });
}

void PublicDrawWindow::CopyRecordClick() {
  CopyText(session_.Drawn(), session_.RecordPost());
}

void PublicDrawWindow::CopyLinkClick() {
  RunHandler([this] {
    // Without a drawn record the click does nothing, and a record with no link leaves the
    // clipboard as it was.
    if (!session_.Drawn()) return;
    const std::optional<std::string> link = session_.RecordLink();
    if (!link) {
      ShowWarning(this, texts::kRecordTooLargeForLink);
      // As after a refusal: the activation may not come back by itself.
      activateWindow();
      return;
    }
    QApplication::clipboard()->setText(QString::fromStdString(*link));
  });
}

void PublicDrawWindow::CopyText(bool shown, const std::string& text) {
  RunHandler([&] {
    if (shown) QApplication::clipboard()->setText(QString::fromStdString(text));
  });
}

void PublicDrawWindow::SaveRecordClick() {
  RunHandler([this] {
    if (!session_.Drawn()) return;
    const QString path = seams_.saveFileName(this, ToQString(texts::kRecordFileName));
    if (path.isEmpty()) return;
    // The record's lines end as this system's files do.
    if (SaveTextFile(this, path, session_.Record())) {
      // Reached only when the file was written. After a cancelled file dialog or a failed write
      // the session is not told, so a close can still ask about the unsaved record.
      session_.RecordSaved();
    }
  });
}

void PublicDrawWindow::VerifyClick() {
  RunStep([this] {
    VerifyDialog dialog(this, session_, seams_.openFileName);
    verifyDialog_ = &dialog;
    // While the dialog is open, RunJob sends jobs to it through this pointer. The guard is
    // declared after the dialog and so runs before it is destroyed, also when exec() ends by an
    // exception; the pointer never outlives its target.
    const auto closed = qScopeGuard([this] { verifyDialog_ = nullptr; });
    dialog.exec();
  });
}

void PublicDrawWindow::OpenPageClick() {
  RunHandler([this] {
    const VerifyPageLookup found = FindVerifyPage(
        ToU16(seams_.programDirectory()), InstallLayout::Unix,
        [](const std::u16string& path) { return QFileInfo(ToQString(path)).isFile(); });
    if (found.page) {
      QDesktopServices::openUrl(QUrl::fromLocalFile(ToQString(*found.page)));
    } else {
      ShowMessageBox(this, found.MissingBox());
    }
  });
}

// The put-off close is taken up only after the step has returned, when the job's event loop and
// any dialog on the step's stack are gone. Closing earlier could delete the window under its own
// running code.
void PublicDrawWindow::RunStep(const std::function<void()>& step) {
  RunHandler(step);
  if (session_.Closing().TakePutOff()) close();
}

CloseOutcome PublicDrawWindow::Close() {
  // closeEvent runs inside close() and overwrites this; the value set here is the answer if no
  // close event is delivered.
  closeOutcome_ = CloseOutcome::Closed;
  close();
  return closeOutcome_;
}

void PublicDrawWindow::closeEvent(QCloseEvent* event) {
  // Qt lets no close through while a box or dialog of its own is open.
  closeOutcome_ = ClosePublicDraw(
      session_, false, [this](const Question& question) { return Confirm(this, question); });
  // Any outcome but Closed keeps the window open. For a close during a draw, RunStep calls close()
  // again later and this handler runs a second time.
  if (closeOutcome_ != CloseOutcome::Closed) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

std::u16string PublicDrawWindow::ReadField(PublicField field) {
  for (const auto& [shown, edit] : Fields()) {
    if (shown == field) return ToU16(edit->text());
  }
  return {};
}

// Connect, ReadField and ControlOf all search this table. A field missing from it gets no signals,
// reads as empty text and has its refusals focus the replacement button.
std::array<std::pair<PublicField, QLineEdit*>, 6> PublicDrawWindow::Fields() const {
  return {{{PublicField::First, firstEdit},
           {PublicField::Last, lastEdit},
           {PublicField::Count, countEdit},
           {PublicField::Exclude, excludeEdit},
           {PublicField::Source, sourceEdit},
           {PublicField::Value, valueEdit}}};
}

QWidget* PublicDrawWindow::ControlOf(PublicField field) const {
  for (const auto& [shown, edit] : Fields()) {
    if (shown == field) return edit;
  }
  // The replacements have no field: their button stands for them.
  return replacementButton;
}

void PublicDrawWindow::ShowRefusal(const Refusal& refusal) {
  ShowWarning(this, refusal.message);
  // Not every window system hands the activation back once the box is gone.
  activateWindow();
  ControlOf(refusal.field)->setFocus();
}

void PublicDrawWindow::ShowNote(std::u16string_view note) {
  ShowMessageBox(this, {note, texts::kNoteCaption, MessageKind::Warning});
  // As after a refusal: the activation may not come back by itself.
  activateWindow();
}

void PublicDrawWindow::RunJob(JobControl& job) {
  // The open verify dialog hosts its own jobs, so this window's controls and view state are left
  // alone.
  if (verifyDialog_) {
    verifyDialog_->RunJob(job, seams_.progressDelay);
    return;
  }
  // The announcement and record views are left out and stay readable during the job. A control
  // added to the window must be listed here too, or it can be used while the job runs.
  RunModalJob(job, this,
              {firstEdit, lastEdit, countEdit, excludeEdit, sourceEdit, roundButton, announceButton,
               copyPostButton, valueEdit, drawButton, replacementButton, copyRecordButton,
               copyLinkButton, saveRecordButton, winnersList, verifyButton, openPageButton},
              seams_.progressDelay);
  // The wait enables every control again; those of a later step wait for it.
  Changed();
}

void PublicDrawWindow::Changed() {
  const PublicViewState state = session_.ViewState();
  announcementView->setPlainText(ToQString(state.announcement));
  winnersList->Show(state.floors, state.winnerCount);
  recordView->setPlainText(ToQString(state.record));
  // These six buttons depend on how far the draw has got; the other controls are not touched here.
  const std::pair<QWidget*, bool> enabled[] = {
      {copyPostButton, state.copyPost},       {drawButton, state.draw},
      {replacementButton, state.replacement}, {copyRecordButton, state.copyRecord},
      {copyLinkButton, state.copyLink},       {saveRecordButton, state.saveRecord}};
  for (const auto& [button, on] : enabled) button->setEnabled(on);
}

}  // namespace floordraw::linux_app
