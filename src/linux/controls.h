// Thin helpers for building the public draw's windows: labelled edits,
// buttons in rows, read-only text boxes, and the warning box they show.
#pragma once

#include <QBoxLayout>
#include <QFormLayout>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QPushButton>
#include <initializer_list>
#include <string_view>

#include "core/public/public_texts.h"

namespace floordraw::linux_app {

// An edit named by its label, taking a paste of any length.
QLineEdit* Edit(std::u16string_view label, std::u16string_view hint = {});
// The same as a row of the form.
QLineEdit* Field(QFormLayout* form, std::u16string_view label, std::u16string_view hint = {});
// A button at the end of the row.
QPushButton* Button(QBoxLayout* row, std::u16string_view text);
// A row of buttons, from the left, at the foot of the column.
QList<QPushButton*> ButtonRow(QBoxLayout* column, std::initializer_list<std::u16string_view> texts);
// A labelled read-only box at the foot of the column.
QPlainTextEdit* ReadOnlyText(QBoxLayout* column, std::u16string_view label);

// A refusal's box, owned by the window it is about.
void ShowWarning(QWidget* owner, std::u16string_view text);
// The question's box, owned by the window it is about; true for yes.
bool Confirm(QWidget* owner, const Question& question);

}  // namespace floordraw::linux_app
