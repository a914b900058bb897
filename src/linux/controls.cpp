#include "controls.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>
#include <QtMath>
#include <algorithm>
#include <limits>
#include <variant>

#include "core/public/drand_round.h"
#include "core/public/public_draw.h"
#include "core/public/public_record.h"
#include "core/public/report_texts.h"
#include "core/session/app_rules.h"
#include "core/text/texts.h"
#include "core/text/utf.h"
#include "error_box.h"
#include "platform/sha256.h"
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

namespace {

// The space a window's frame takes around it; none before it has one.
QMargins FrameMargins(const QWidget& window) {
  const QRect frame = window.frameGeometry();
  const QRect inside = window.geometry();
  return {inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
          frame.bottom() - inside.bottom()};
}

// A round of the years to come: as many digits as a real source's.
constexpr std::uint64_t kSampleRound = 99'999'999;

std::variant<Refusal, PublicPlan> SamplePlan() {
  const std::u16string source = QuicknetSource(kSampleRound);
  auto announced = Announce(
      {.first = 1, .last = 500, .count = 3, .exclude = u"1, 17..19, 25", .source = source});
  if (const auto* refusal = std::get_if<Refusal>(&announced)) return *refusal;
  // drand's randomness is a SHA-256 in hexadecimal: a value as long.
  const std::string sourceBytes = ToUtf8(source);
  const std::string value = HexDigest(platform::Sha256(
      {reinterpret_cast<const std::uint8_t*>(sourceBytes.data()), sourceBytes.size()}));
  return PlanPublicDraw(std::get<Announcement>(std::move(announced)), FromUtf8(value), 2);
}

std::string SampleRecordBytes() {
  const auto planned = SamplePlan();
  const auto* plan = std::get_if<PublicPlan>(&planned);
  if (!plan) return {};
  const auto drawn = DrawPublic(*plan, platform::Sha256, {});
  return drawn ? RecordText(*plan, *drawn, platform::Sha256) : std::string();
}

}  // namespace

void TextBox::AskRoomFor(const QString& sample, Shrink shrink) {
  sample_ = sample;
  shrink_ = shrink;
  updateGeometry();
}

QSize TextBox::Room() const {
  // A sample's hashes and floors stand for any: each hexadecimal digit is
  // measured as the widest of them.
  const QString hex = QStringLiteral("0123456789abcdef");
  const QFontMetricsF metrics(font());
  const QChar* widestDigit = std::max_element(hex.begin(), hex.end(), [&](QChar a, QChar b) {
    return metrics.horizontalAdvance(a) < metrics.horizontalAdvance(b);
  });
  qreal widest = 0;
  int high = 0;
  for (QString line : sample_.split(u'\n')) {
    for (QChar& c : line) {
      if (hex.contains(c)) c = *widestDigit;
    }
    // Laid out as the box does: a line with Chinese in it may take a taller
    // font than the box's own.
    QTextLayout layout(line, font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine laid = layout.createLine();
    laid.setLineWidth(0);
    layout.endLayout();
    widest = std::max(widest, laid.naturalTextWidth());
    high += qCeil(laid.height());
  }
  const int margins = qCeil(2 * document()->documentMargin()) + 2 * frameWidth();
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  // The cursor takes a pixel past the end of the widest line; the box counts
  // its last line shown with a pixel to spare below it.
  return {qCeil(widest) + margins + cursorWidth(), high + margins + 1 + bar};
}

QSize TextBox::sizeHint() const {
  return sample_.isEmpty() ? QPlainTextEdit::sizeHint() : Room();
}

QSize TextBox::minimumSizeHint() const {
  const QSize least = QPlainTextEdit::minimumSizeHint();
  if (sample_.isEmpty() || shrink_ == Shrink::Freely) return least;
  return {least.width(), std::max(least.height(), Room().height())};
}

TextBox* ReadOnlyText(QBoxLayout* column, std::u16string_view label) {
  column->addWidget(new QLabel(ToQString(label)));
  auto* text = new TextBox;
  text->setReadOnly(true);
  // A record's lines are its fields: kept whole, one to a line.
  text->setLineWrapMode(QPlainTextEdit::NoWrap);
  text->setAccessibleName(ToQString(label));
  column->addWidget(text);
  return text;
}

QScrollArea* ScrollingContent(QWidget* window, QWidget* content) {
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(content);
  auto* fill = new QVBoxLayout(window);
  fill->setContentsMargins({});
  fill->addWidget(scroll);
  return scroll;
}

QRect WorkArea(const QWidget* opener) {
  const QScreen* screen = opener ? opener->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

QRect PlaceInWorkArea(const QWidget* window, const QWidget* opener, QSize wants,
                      const QRect& workArea) {
  // No screen to fit: as asked.
  if (workArea.isEmpty()) return {window->geometry().topLeft(), wants};
  QMargins frame = FrameMargins(*window);
  if (frame.isNull() && opener) frame = FrameMargins(*opener->window());
  // X11 tells a frame only once the window is on screen: a caption and
  // borders as the style draws them keep the caption on the work area.
  if (frame.isNull()) {
    const QStyle* style = window->style();
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
    frame = {border, style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window), border,
             border};
  }
  const int frameWidth = frame.left() + frame.right();
  const int frameHeight = frame.top() + frame.bottom();
  const ScreenRect placed =
      floordraw::PlaceInWorkArea({workArea.x(), workArea.y(), workArea.width(), workArea.height()},
                                 wants.width() + frameWidth, wants.height() + frameHeight);
  return {placed.left + frame.left(), placed.top + frame.top(), placed.width - frameWidth,
          placed.height - frameHeight};
}

QString SampleAnnouncement() {
  const auto planned = SamplePlan();
  const auto* plan = std::get_if<PublicPlan>(&planned);
  if (!plan) return {};
  return QString::fromStdString(FingerprintedAnnouncement(plan->announcement, platform::Sha256));
}

QString SampleRecord() {
  return QString::fromStdString(SampleRecordBytes());
}

QString SampleReport() {
  std::string record = SampleRecordBytes();
  // The fingerprint's last digit, before the record's last line end.
  if (record.size() < 2) return {};
  char& digit = record[record.size() - 2];
  digit = digit == '0' ? '1' : '0';
  const auto outcome = VerifyRecord(record, platform::Sha256);
  return outcome ? ToQString(VerificationReport(*outcome)) : QString();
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
