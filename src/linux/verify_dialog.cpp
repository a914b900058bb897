/*
 * Takes a record by typing, paste or file, has verification_ check it, and shows the outcome.
 * Opening, pasting, clearing and verifying each return a VerifyStep, and Show() refreshes just the
 * parts that step marks as changed. Typed text goes to verification_ directly, without a step.
 * When a record is held as data, the box is read-only and displays BoxText(), so the box is not
 * the source of what is verified. A floor number entered under the report is answered at each edit
 * and after each new report.
 */
#include "verify_dialog.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextDocument>
#include <functional>
#include <utility>

#include "controls.h"
#include "core/text/texts.h"
#include "error_box.h"
#include "progress_window.h"
#include "qt_text.h"

namespace floordraw::linux_app {

namespace {

// The verification's record box. A paste goes to `takeAsData` first, and
// only what it leaves is laid out; over data held, the box read-only, a
// paste replaces the data.
class RecordBox final : public TextBox {
 public:
  explicit RecordBox(std::function<bool(const QString&)> takeAsData)
      : takeAsData_(std::move(takeAsData)) {}

 protected:
  // Without reading the text, which may be megabytes.
  bool canInsertFromMimeData(const QMimeData* source) const override { return source->hasText(); }
  // When takeAsData_ returns true the text is not inserted here, as the dialog has dealt with it.
  // When it returns false the base class inserts the text like typing, and textChanged then passes
  // it on.
  void insertFromMimeData(const QMimeData* source) override {
    if (source->hasText() && !takeAsData_(source->text())) {
      TextBox::insertFromMimeData(source);
    }
  }
  void keyPressEvent(QKeyEvent* event) override {
    // A read-only text edit does not act on the paste key itself, so the paste is carried out
    // here; otherwise held data could not be replaced from the keyboard. The clipboard may have no
    // data to give, hence the null check.
    if (isReadOnly() && event->matches(QKeySequence::Paste)) {
      if (const QMimeData* pasted = QApplication::clipboard()->mimeData()) {
        insertFromMimeData(pasted);
      }
      event->accept();
      return;
    }
    TextBox::keyPressEvent(event);
  }

 private:
  std::function<bool(const QString&)> takeAsData_;
};

// The box's text as typed. Only the raw text keeps U+00A0 and U+2028; each
// U+2029 in it ends a block, as a pasted one is taken as data instead.
std::u16string TypedText(const QPlainTextEdit& box) {
  // Two typed lines, 12 and 15, come out of the document with U+2029 between them and leave here
  // as 12, a newline and 15.
  QString text = box.document()->toRawText();
  text.replace(QChar::ParagraphSeparator, u'\n');
  return ToU16(text);
}

}  // namespace

VerifyDialog::VerifyDialog(QWidget* parent, PublicDrawSession& session,
                           OpenFileNameFunction openFileName)
    : QDialog(parent), openFileName_(std::move(openFileName)), verification_(session) {
  setWindowTitle(ToQString(texts::kVerifyCaption));
  auto* column = new QVBoxLayout(this);
  auto* const hint = new QLabel(ToQString(texts::kVerifyHint));
  hint->setWordWrap(true);
  column->addWidget(hint);
  auto* record = new RecordBox([this](const QString& text) { return TakePaste(text); });
  record->setAccessibleName(ToQString(texts::kRecordLabel));
  record->setLineWrapMode(QPlainTextEdit::NoWrap);
  record->AskRoomFor(SampleRecord(), TextBox::Shrink::Freely);
  column->addWidget(record, 3);
  recordEdit = record;
  statusLabel = new QLabel;
  statusLabel->setWordWrap(true);
  column->addWidget(statusLabel);
  const auto buttons = ButtonRow(
      column, {texts::kOpenRecordButton, texts::kClearRecordButton, texts::kVerifyRunButton});
  openButton = buttons[0];
  clearButton = buttons[1];
  verifyButton = buttons[2];
  TextBox* report = ReadOnlyText(column, texts::kVerifyReportLabel);
  report->AskRoomFor(SampleReport(), TextBox::Shrink::Freely);
  reportView = report;
  floorRow = new QWidget;
  auto* floorColumn = new QVBoxLayout(floorRow);
  floorColumn->setContentsMargins(0, 0, 0, 0);
  auto* floorForm = new QFormLayout;
  floorEdit = Field(floorForm, texts::kMyFloorLabel);
  floorColumn->addLayout(floorForm);
  floorAnswer = new QLabel;
  floorAnswer->setWordWrap(true);
  floorColumn->addWidget(floorAnswer);
  // Stays hidden until Show() gets a report for which verification_ asks for a floor.
  floorRow->hide();
  column->addWidget(floorRow);
  auto* closeRow = new QHBoxLayout;
  closeRow->addStretch();
  closeButton = Button(closeRow, texts::kCloseButton);
  column->addLayout(closeRow);
  // Centred on its owner by Qt, which keeps it on the screen.
  ensurePolished();
  // Creates the native window before PlaceInWorkArea is given this dialog; only the size of the
  // rectangle it returns is used.
  create();
  resize(PlaceInWorkArea(this, parent, sizeHint(), WorkArea(parent)).size());

  connect(openButton, &QPushButton::clicked, this, &VerifyDialog::OpenFile);
  connect(clearButton, &QPushButton::clicked, this, &VerifyDialog::ClearRecord);
  connect(verifyButton, &QPushButton::clicked, this, &VerifyDialog::VerifyRecord);
  connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(floorEdit, &QLineEdit::textChanged, this, &VerifyDialog::AnswerFloor);
  // This also fires when Show() fills the box. Without the HoldsData() check, the shortened
  // display text would be passed on as typed input while the full record is held.
  connect(recordEdit, &QPlainTextEdit::textChanged, this, [this] {
    if (!verification_.Input().HoldsData()) verification_.Typed(TypedText(*recordEdit));
  });
  recordEdit->setFocus();
}

void VerifyDialog::RunJob(JobControl& job, std::chrono::milliseconds progressDelay) {
  RunModalJob(job, this, {recordEdit, openButton, clearButton, verifyButton, closeButton},
              progressDelay);
}

void VerifyDialog::OpenFile() {
  RunHandler([this] {
    const QString path = openFileName_(this);
    // An empty path, or no bytes below, ends the handler before Open(), so the present record and
    // report stay as they are.
    if (path.isEmpty()) return;
    auto bytes = LoadTextFile(this, path);
    if (!bytes) return;
    Show(verification_.Open(std::move(*bytes), ToU16(QFileInfo(path).fileName())));
  });
}

void VerifyDialog::ClearRecord() {
  RunHandler([this] {
    Show(verification_.Clear());
    recordEdit->setFocus();
  });
}

void VerifyDialog::VerifyRecord() {
  RunHandler([this] { Show(verification_.Verify()); });
  // A close requested while Verify() was running is put off; once it has returned, the request is
  // taken up here and goes through reject() again.
  if (verification_.Closing().TakePutOff()) reject();
}

// Called by the record box for each text paste. The return value decides whether the box lays the
// text out, so it starts as true and becomes false only when Paste() has finished and declined the
// text.
bool VerifyDialog::TakePaste(const QString& text) {
  // A paste that fails is not laid out either.
  bool taken = true;
  RunHandler([&] {
    // A view of the string's own UTF-16 units, which avoids copying a large paste here; its length
    // counts units, so a character outside the basic plane counts as two.
    const VerifyStep step = verification_.Paste(std::u16string_view(
        reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
    taken = step.taken;
    Show(step);
  });
  return taken;
}

// Applies one step: the warning first, then the input, then the report. The parts are independent,
// so a step may bring a warning and leave box and report untouched.
void VerifyDialog::Show(const VerifyStep& step) {
  if (!step.warning.empty()) ShowWarning(this, step.warning);
  if (step.input) {
    const RecordInput& input = verification_.Input();
    // BoxText() may be a shortened form of the held record, so the box is locked whenever data is
    // held and opened for typing again when it is not.
    recordEdit->setReadOnly(input.HoldsData());
    recordEdit->setPlainText(ToQString(input.BoxText()));
    statusLabel->setText(ToQString(input.Status()));
    recordEdit->setAccessibleDescription(statusLabel->text());
  }
  if (step.report) {
    reportView->setPlainText(ToQString(verification_.Report()));
    // A floor typed against another verdict would mislead.
    if (!verification_.AsksFloor()) floorEdit->clear();
    floorRow->setVisible(verification_.AsksFloor());
    // Called even when the field was not cleared: a floor kept from before must be answered
    // against the new report, and an unchanged field sends no signal.
    AnswerFloor();
  }
}

void VerifyDialog::AnswerFloor() {
  RunHandler([this] {
    floorAnswer->setText(ToQString(verification_.FloorAnswer(ToU16(floorEdit->text()))));
  });
}

// The close button, Escape and the window's own close control all lead here. The dialog closes
// only if Ask() agrees; otherwise it stays open, and VerifyRecord() may call this again later.
void VerifyDialog::reject() {
  if (verification_.Closing().Ask()) QDialog::reject();
}

}  // namespace floordraw::linux_app
