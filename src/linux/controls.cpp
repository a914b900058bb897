#include "controls.h"

#include <QLabel>
#include <QMessageBox>
#include <limits>

#include "core/text/texts.h"
#include "error_box.h"
#include "qt_text.h"

namespace floordraw::linux_app {

QLineEdit* Edit(std::u16string_view label, std::u16string_view hint) {
  auto* edit = new QLineEdit;
  // Qt would cut a long paste at 32767 characters.
  edit->setMaxLength(std::numeric_limits<int>::max());
  edit->setPlaceholderText(ToQString(hint));
  edit->setAccessibleName(ToQString(label));
  return edit;
}

QLineEdit* Field(QFormLayout* form, std::u16string_view label, std::u16string_view hint) {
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

bool Confirm(QWidget* owner, const Question& question) {
  QMessageBox box(QMessageBox::Question, ToQString(question.caption), ToQString(question.text),
                  QMessageBox::Yes | QMessageBox::No, owner);
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

}  // namespace floordraw::linux_app
