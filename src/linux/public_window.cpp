#include "public_window.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QScopeGuard>
#include <QShortcut>
#include <QTextDocument>
#include <QUrl>
#include <array>
#include <functional>
#include <initializer_list>
#include <limits>
#include <utility>

#include "core/public/drand_round.h"
#include "core/session/app_rules.h"
#include "core/text/texts.h"
#include "core/text/utf.h"
#include "error_box.h"
#include "platform/sha256.h"
#include "progress_dialog.h"
#include "qt_text.h"

namespace floordraw::linux_app {

namespace {

QLineEdit* Edit(std::u16string_view label, std::u16string_view hint) {
  auto* edit = new QLineEdit;
  // Qt would cut a long paste at 32767 characters.
  edit->setMaxLength(std::numeric_limits<int>::max());
  edit->setPlaceholderText(ToQString(hint));
  edit->setAccessibleName(ToQString(label));
  return edit;
}

QLineEdit* Field(QFormLayout* form, std::u16string_view label, std::u16string_view hint = {}) {
  QLineEdit* edit = Edit(label, hint);
  form->addRow(ToQString(label), edit);
  return edit;
}

QPushButton* Button(QBoxLayout* row, std::u16string_view text) {
  auto* button = new QPushButton(ToQString(text));
  button->setAccessibleName(button->text());
  // Enter clicks the button only while it has the focus, as Space does.
  button->setAutoDefault(true);
  row->addWidget(button);
  return button;
}

// A row of buttons, from the left, at the foot of the column.
QList<QPushButton*> ButtonRow(QBoxLayout* column,
                              std::initializer_list<std::u16string_view> texts) {
  auto* row = new QHBoxLayout;
  QList<QPushButton*> buttons;
  for (const std::u16string_view text : texts) buttons << Button(row, text);
  row->addStretch();
  column->addLayout(row);
  return buttons;
}

QPlainTextEdit* ReadOnlyText(QBoxLayout* column, std::u16string_view label) {
  column->addWidget(new QLabel(ToQString(label)));
  auto* text = new QPlainTextEdit;
  text->setReadOnly(true);
  // A record's lines are its fields: kept whole, one to a line.
  text->setLineWrapMode(QPlainTextEdit::NoWrap);
  text->setAccessibleName(ToQString(label));
  column->addWidget(text);
  return text;
}

void ShowWarning(QWidget* owner, std::u16string_view text) {
  ShowMessageBox(owner, {text, texts::kRefusalCaption, MessageKind::Warning});
}

// The verification's record box. A paste goes to `takeAsData` first, and
// only what it leaves is laid out; over data held, the box read-only, a
// paste replaces the data.
class RecordBox final : public QPlainTextEdit {
 public:
  explicit RecordBox(std::function<bool(const QString&)> takeAsData)
      : takeAsData_(std::move(takeAsData)) {}

 protected:
  // Without reading the text, which may be megabytes.
  bool canInsertFromMimeData(const QMimeData* source) const override { return source->hasText(); }
  void insertFromMimeData(const QMimeData* source) override {
    if (source->hasText() && !takeAsData_(source->text())) {
      QPlainTextEdit::insertFromMimeData(source);
    }
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (isReadOnly() && event->matches(QKeySequence::Paste)) {
      if (const QMimeData* pasted = QApplication::clipboard()->mimeData()) {
        insertFromMimeData(pasted);
      }
      event->accept();
      return;
    }
    QPlainTextEdit::keyPressEvent(event);
  }

 private:
  std::function<bool(const QString&)> takeAsData_;
};

// The box's text as typed. Only the raw text keeps U+00A0 and U+2028; each
// U+2029 in it ends a block, as a pasted one is taken as data instead.
std::u16string TypedText(const QPlainTextEdit& box) {
  QString text = box.document()->toRawText();
  text.replace(QChar::ParagraphSeparator, u'\n');
  return ToU16(text);
}

}  // namespace

VerifyDialog::VerifyDialog(QWidget* parent, PublicDrawSession& session,
                           OpenFileNameFunction openFileName)
    : QDialog(parent), session_(session), openFileName_(std::move(openFileName)) {
  setWindowTitle(ToQString(texts::kStepVerify));
  auto* column = new QVBoxLayout(this);
  auto* const hint = new QLabel(ToQString(texts::kVerifyHint));
  hint->setWordWrap(true);
  column->addWidget(hint);
  recordEdit = new RecordBox([this](const QString& text) { return TakePaste(text); });
  recordEdit->setAccessibleName(ToQString(texts::kRecordLabel));
  recordEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
  column->addWidget(recordEdit, 3);
  statusLabel = new QLabel;
  statusLabel->setWordWrap(true);
  column->addWidget(statusLabel);
  const auto buttons = ButtonRow(
      column, {texts::kOpenRecordButton, texts::kClearRecordButton, texts::kVerifyRunButton});
  openButton = buttons[0];
  clearButton = buttons[1];
  verifyButton = buttons[2];
  reportView = ReadOnlyText(column, texts::kVerifyReportLabel);
  auto* closeRow = new QHBoxLayout;
  closeRow->addStretch();
  closeButton = Button(closeRow, texts::kCloseButton);
  column->addLayout(closeRow);
  resize(720, 520);

  connect(openButton, &QPushButton::clicked, this, &VerifyDialog::OpenFile);
  connect(clearButton, &QPushButton::clicked, this, &VerifyDialog::ClearRecord);
  connect(verifyButton, &QPushButton::clicked, this, &VerifyDialog::VerifyRecord);
  connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(recordEdit, &QPlainTextEdit::textChanged, this, [this] {
    if (!input_.HoldsData()) input_.SetTyped(TypedText(*recordEdit));
  });
  recordEdit->setFocus();
}

void VerifyDialog::OpenFile() {
  RunHandler([this] {
    const QString path = openFileName_(this);
    if (path.isEmpty()) return;
    auto bytes = LoadTextFile(this, path);
    if (!bytes) return;
    if (!input_.Open(std::move(*bytes), ToU16(QFileInfo(path).fileName()))) {
      ShowWarning(this, texts::kRecordNotText);
      return;
    }
    reportView->clear();
    ShowInput();
  });
}

void VerifyDialog::ClearRecord() {
  RunHandler([this] {
    input_.Clear();
    reportView->clear();
    ShowInput();
    recordEdit->setFocus();
  });
}

void VerifyDialog::VerifyRecord() {
  RunHandler([this] {
    const auto report = session_.Verify(input_.Record());
    if (report) reportView->setPlainText(ToQString(*report));
  });
}

bool VerifyDialog::TakePaste(const QString& text) {
  // A paste that fails is not laid out either.
  bool taken = true;
  RunHandler([&] {
    const bool held = input_.HoldsData();
    taken = input_.Paste(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                             static_cast<std::size_t>(text.size())));
    if (taken || held) {
      reportView->clear();
      ShowInput();
    }
  });
  return taken;
}

void VerifyDialog::ShowInput() {
  recordEdit->setReadOnly(input_.HoldsData());
  recordEdit->setPlainText(ToQString(input_.BoxText()));
  statusLabel->setText(ToQString(input_.Status()));
  recordEdit->setAccessibleDescription(statusLabel->text());
}

void VerifyDialog::reject() {
  session_.Cancel();
  QDialog::reject();
}

RoundDialog::RoundDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(ToQString(texts::kRoundCaption));
  auto* column = new QVBoxLayout(this);
  auto* const hint = new QLabel(ToQString(texts::kRoundHint));
  hint->setWordWrap(true);
  column->addWidget(hint);
  auto* form = new QFormLayout;
  // To the minute: the seconds are not shown, so they are not kept either.
  const QDateTime now = QDateTime::currentDateTime();
  closingEdit =
      new QDateTimeEdit(QDateTime(now.date(), QTime(now.time().hour(), now.time().minute())));
  closingEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
  closingEdit->setCalendarPopup(true);
  closingEdit->setAccessibleName(ToQString(texts::kClosingTimeLabel));
  form->addRow(ToQString(texts::kClosingTimeLabel), closingEdit);
  column->addLayout(form);
  roundLabel = new QLabel;
  roundLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(roundLabel);
  auto* buttons = new QDialogButtonBox;
  okButton = buttons->addButton(ToQString(texts::kOkButton), QDialogButtonBox::AcceptRole);
  cancelButton = buttons->addButton(ToQString(texts::kCancelButton), QDialogButtonBox::RejectRole);
  column->addWidget(buttons);

  const auto showRound = [this] {
    roundLabel->setText(ToQString(QuicknetRoundLine(ClosingTime())));
  };
  connect(closingEdit, &QDateTimeEdit::dateTimeChanged, this, showRound);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  showRound();
  closingEdit->setFocus();
}

std::int64_t RoundDialog::ClosingTime() const {
  return closingEdit->dateTime().toSecsSinceEpoch();
}

std::u16string RoundDialog::Source() const {
  return QuicknetSource(QuicknetRoundAfter(ClosingTime()));
}

PublicDrawWindow::PublicDrawWindow(const PublicDrawSeams& seams, const PublicDrawPrefill& prefill)
    : QWidget(nullptr, Qt::Window),
      seams_(seams),
      session_(*this, {seams.services, platform::Sha256}) {
  setWindowTitle(ToQString(texts::kPublicDrawCaption));
  auto* column = new QVBoxLayout(this);
  auto* steps = new QHBoxLayout;
  column->addLayout(steps, 1);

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
  const auto announceButtons =
      ButtonRow(announceColumn, {texts::kAnnounceButton, texts::kCopyPostButton});
  announceButton = announceButtons[0];
  copyPostButton = announceButtons[1];
  announcementView = ReadOnlyText(announceColumn, texts::kAnnouncementLabel);
  steps->addWidget(announce, 1);

  auto* draw = new QGroupBox(ToQString(texts::kStepDraw));
  auto* drawColumn = new QVBoxLayout(draw);
  auto* drawForm = new QFormLayout;
  valueEdit = Field(drawForm, texts::kValueLabel);
  drawColumn->addLayout(drawForm);
  const auto drawButtons =
      ButtonRow(drawColumn, {texts::kDrawButton, texts::kReplacementButton,
                             texts::kCopyRecordButton, texts::kSaveRecordButton});
  drawButton = drawButtons[0];
  replacementButton = drawButtons[1];
  copyRecordButton = drawButtons[2];
  saveRecordButton = drawButtons[3];
  drawColumn->addWidget(new QLabel(ToQString(texts::kResultsLabel)));
  winnersList = new ResultList(draw);
  winnersList->setAccessibleName(ToQString(texts::kResultsLabel));
  // A few winners need no scroll bar; the main window's list keeps its own.
  winnersList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  drawColumn->addWidget(winnersList, 1);
  recordView = ReadOnlyText(drawColumn, texts::kRecordLabel);
  drawColumn->setStretchFactor(recordView, 1);
  steps->addWidget(draw, 1);

  auto* verify = new QGroupBox(ToQString(texts::kStepVerify));
  const auto verifyButtons =
      ButtonRow(new QVBoxLayout(verify), {texts::kVerifyButton, texts::kOpenPageButton});
  verifyButton = verifyButtons[0];
  openPageButton = verifyButtons[1];
  column->addWidget(verify);

  session_.SetResultCapacity({ResultList::kBytesPerLine, winnersList->MaxLines()});
  resize(1200, 640);

  const QList<QWidget*> order = {
      firstEdit,   lastEdit,          countEdit,        excludeEdit,      sourceEdit,
      roundButton, announceButton,    copyPostButton,   announcementView, valueEdit,
      drawButton,  replacementButton, copyRecordButton, saveRecordButton, winnersList,
      recordView,  verifyButton,      openPageButton};
  for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);

  for (const auto& [edit, field] : Fields()) {
    connect(edit, &QLineEdit::textEdited, this,
            [this, field] { RunHandler([&] { session_.FieldEdited(field); }); });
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
  connect(saveRecordButton, &QPushButton::clicked, this, &PublicDrawWindow::SaveRecordClick);
  connect(verifyButton, &QPushButton::clicked, this, &PublicDrawWindow::VerifyClick);
  connect(openPageButton, &QPushButton::clicked, this, &PublicDrawWindow::OpenPageClick);
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
          &QWidget::close);

  if (prefill.first) firstEdit->setText(ToQString(*prefill.first));
  if (prefill.last) lastEdit->setText(ToQString(*prefill.last));
  if (prefill.count) countEdit->setText(ToQString(*prefill.count));
  Changed();
  firstEdit->setFocus();
}

void PublicDrawWindow::RoundClick() {
  RunHandler([this] {
    RoundDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted) return;
    // Not every window system hands the activation back once the dialog is gone.
    activateWindow();
    // As typed: the edit reports it, and what depended on the old source goes.
    sourceEdit->setFocus();
    sourceEdit->selectAll();
    sourceEdit->insert(ToQString(dialog.Source()));
  });
}

void PublicDrawWindow::AnnounceClick() {
  RunHandler([this] { session_.Announce(); });
}

void PublicDrawWindow::CopyPostClick() {
  RunHandler([this] {
    if (session_.Announced()) {
      QApplication::clipboard()->setText(QString::fromStdString(session_.AnnouncementPost()));
    }
  });
}

void PublicDrawWindow::DrawClick() {
  RunStep([this] { session_.Draw(); });
}

void PublicDrawWindow::ReplacementClick() {
  RunStep([this] { session_.AddReplacement(); });
}

void PublicDrawWindow::CopyRecordClick() {
  RunHandler([this] {
    if (session_.Drawn()) {
      QApplication::clipboard()->setText(QString::fromStdString(session_.Record()));
    }
  });
}

void PublicDrawWindow::SaveRecordClick() {
  RunHandler([this] {
    if (!session_.Drawn()) return;
    const QString path = seams_.saveFileName(this, ToQString(texts::kRecordFileName));
    if (path.isEmpty()) return;
    // The record's lines end as this system's files do.
    if (SaveTextFile(this, path, session_.Record())) {
      session_.RecordSaved();
    }
  });
}

void PublicDrawWindow::VerifyClick() {
  RunStep([this] {
    VerifyDialog dialog(this, session_, seams_.openFileName);
    verifyDialog_ = &dialog;
    const auto closed = qScopeGuard([this] { verifyDialog_ = nullptr; });
    dialog.exec();
  });
}

void PublicDrawWindow::OpenPageClick() {
  RunHandler([this] {
    const auto candidates =
        VerifyPageCandidates(ToU16(seams_.programDirectory()), InstallLayout::Unix);
    for (const std::u16string& candidate : candidates) {
      const QString path = ToQString(candidate);
      if (QFileInfo(path).isFile()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        return;
      }
    }
    const std::u16string missing = texts::VerifyPageMissingText(candidates);
    ShowMessageBox(this, {missing, texts::kRefusalCaption, MessageKind::Error});
  });
}

void PublicDrawWindow::RunStep(const std::function<void()>& step) {
  RunHandler(step);
  if (std::exchange(closeAsked_, false)) close();
}

void PublicDrawWindow::closeEvent(QCloseEvent* event) {
  if (session_.Drawing()) {
    closeAsked_ = true;
    session_.Cancel();
    event->ignore();
    return;
  }
  if (session_.AskBeforeClosing()) {
    QMessageBox box(QMessageBox::Question, ToQString(texts::kQuestionCaption),
                    ToQString(texts::kUnsavedClose), QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::No);
    if (box.exec() != QMessageBox::Yes) {
      event->ignore();
      return;
    }
  }
  QWidget::closeEvent(event);
}

std::u16string PublicDrawWindow::ReadField(PublicField field) {
  const auto* edit = qobject_cast<const QLineEdit*>(FieldWidget(field));
  return edit ? ToU16(edit->text()) : std::u16string();
}

std::array<std::pair<QLineEdit*, PublicField>, 6> PublicDrawWindow::Fields() const {
  return {{{firstEdit, PublicField::First},
           {lastEdit, PublicField::Last},
           {countEdit, PublicField::Count},
           {excludeEdit, PublicField::Exclude},
           {sourceEdit, PublicField::Source},
           {valueEdit, PublicField::Value}}};
}

QWidget* PublicDrawWindow::FieldWidget(PublicField field) const {
  for (const auto& [edit, shown] : Fields()) {
    if (shown == field) return edit;
  }
  return replacementButton;  // the field of too many replacements
}

void PublicDrawWindow::ShowRefusal(const Refusal& refusal) {
  ShowWarning(this, refusal.message);
  // Not every window system hands the activation back once the box is gone.
  activateWindow();
  FieldWidget(refusal.field)->setFocus();
}

void PublicDrawWindow::RunDrawJob(JobControl& job) {
  if (verifyDialog_) {
    WaitForDrawJob(
        verifyDialog_,
        {verifyDialog_->recordEdit, verifyDialog_->openButton, verifyDialog_->clearButton,
         verifyDialog_->verifyButton, verifyDialog_->closeButton},
        seams_.progressDelay, job);
    return;
  }
  WaitForDrawJob(this,
                 {firstEdit, lastEdit, countEdit, excludeEdit, sourceEdit, roundButton,
                  announceButton, copyPostButton, valueEdit, drawButton, replacementButton,
                  copyRecordButton, saveRecordButton, winnersList, verifyButton, openPageButton},
                 seams_.progressDelay, job);
  // The wait enables every control again; those of a later step wait for it.
  Changed();
}

void PublicDrawWindow::Changed() {
  announcementView->setPlainText(QString::fromStdString(session_.AnnouncementText()));
  copyPostButton->setEnabled(session_.Announced());
  drawButton->setEnabled(session_.Announced());
  winnersList->Show(session_.Floors(), session_.WinnerCount());
  recordView->setPlainText(ToQString(PreviewText(session_.Record())));
  for (QWidget* button : {replacementButton, copyRecordButton, saveRecordButton}) {
    button->setEnabled(session_.Drawn());
  }
}

}  // namespace floordraw::linux_app
