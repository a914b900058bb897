// Thin helpers for building the public draw's windows: labelled edits,
// buttons in rows, text boxes sized for what they show, the warning box they
// show, and where a window opens on the screen.
#pragma once

#include <QBoxLayout>
#include <QFormLayout>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRect>
#include <QScrollArea>
#include <QSize>
#include <QString>
#include <initializer_list>
#include <string_view>

#include "core/public/post_texts.h"

namespace floordraw::linux_app {

// An edit named by its label, taking a paste of any length.
QLineEdit* Edit(std::u16string_view label, std::u16string_view hint = {});
// The same as a row of the form.
QLineEdit* Field(QFormLayout* form, std::u16string_view label, std::u16string_view hint = {});
// A button at the end of the row.
QPushButton* Button(QBoxLayout* row, std::u16string_view text);
// A row of buttons, from the left, at the foot of the column.
QList<QPushButton*> ButtonRow(QBoxLayout* column, std::initializer_list<std::u16string_view> texts);
// A text box that asks for the room of a sample of what it shows: every
// line of it and the widest whole. Lines never wrap, so the height of a
// horizontal scroll bar is asked for too: a narrower box scrolls sideways
// without hiding a line.
class TextBox : public QPlainTextEdit {
 public:
  enum class Shrink { Freely, KeepingLines };

  // KeepingLines: never lower than the sample's lines, so a short window
  // scrolls instead of hiding a line the user must read.
  void AskRoomFor(const QString& sample, Shrink shrink);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 private:
  QSize Room() const;

  QString sample_;
  Shrink shrink_ = Shrink::Freely;
};

// A labelled read-only box at the foot of the column.
TextBox* ReadOnlyText(QBoxLayout* column, std::u16string_view label);

// The window's content in a scroll area filling it, which scrolls only once
// the window is smaller than the content's minimum.
QScrollArea* ScrollingContent(QWidget* window, QWidget* content);

// The work area (the screen less its panels) of the monitor `opener` is on;
// with no opener, the primary monitor's.
QRect WorkArea(const QWidget* opener);
// Where `window` opens in `workArea`: at the size it `wants`, cut so that
// its frame fits, and centred there. The rectangle inside the frame; the
// frame is the window's own where the window system tells it beforehand,
// else the opener's, else a caption and borders as the style draws them.
QRect PlaceInWorkArea(const QWidget* window, const QWidget* opener, QSize wants,
                      const QRect& workArea);

// What the public draw's boxes show, made by the draw itself for a thread
// with a drand round as its source: the announcement with its fingerprint,
// the record of 3 winners and 2 replacements drawn from it, and the report
// on that record with its fingerprint changed.
QString SampleAnnouncement();
QString SampleRecord();
QString SampleReport();

// A refusal's box, owned by the window it is about.
void ShowWarning(QWidget* owner, std::u16string_view text);
// The question's box, owned by the window it is about; true for yes.
bool Confirm(QWidget* owner, const Question& question);

}  // namespace floordraw::linux_app
