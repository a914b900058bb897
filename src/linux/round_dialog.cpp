/*
 * Turns a chosen closing time into a drand round, shown as a line of text and given out as a
 * source string. The constructor builds the form and ties the time field to the label, so each
 * change recomputes the line. The label and Source() both start from ClosingTime(), so the round
 * shown and the source returned rest on the same field value.
 */
#include "round_dialog.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QFormLayout>

#include "core/public/drand_round.h"
#include "core/text/texts.h"
#include "qt_text.h"

namespace floordraw::linux_app {

RoundDialog::RoundDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(ToQString(texts::kRoundCaption));
  auto* column = new QVBoxLayout(this);
  auto* const hint = new QLabel(ToQString(texts::kRoundHint));
  hint->setWordWrap(true);
  column->addWidget(hint);
  auto* form = new QFormLayout;
  // To the minute: the seconds are not shown, so they are not kept either.
  const QDateTime now = QDateTime::currentDateTime();
  // Opened at 14:37:52, the field starts at 14:37:00; otherwise the hidden 52 seconds would count
  // in ClosingTime().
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
  // The field got its first value before the signal was connected, so the label has to be filled
  // once by hand.
  showRound();
  closingEdit->setFocus();
}

std::int64_t RoundDialog::ClosingTime() const {
  // The field's local time becomes seconds since the Unix epoch, in UTC.
  return closingEdit->dateTime().toSecsSinceEpoch();
}

std::u16string RoundDialog::Source() const {
  return QuicknetSource(QuicknetRoundAfter(ClosingTime()));
}

}  // namespace floordraw::linux_app
