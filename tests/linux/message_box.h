// Message boxes as a window test meets them: answered from a timer while the
// action that opened them waits in the box's own loop.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <optional>

namespace floordraw::testing {

struct Box {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  const QWidget* owner = nullptr;       // its parent widget
  const QWindow* shownAbove = nullptr;  // the window it is kept above
};

// Runs the action and answers the first message box it opens with `answer`,
// recording the box. Assertions come after the box is gone: a failure inside
// its loop would hang.
inline std::optional<Box> AnswerBox(const std::function<void()>& action,
                                    QMessageBox::StandardButton answer = QMessageBox::Ok) {
  std::optional<Box> seen;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || seen) return;
    seen = Box{box->windowTitle(),
               box->text(),
               box->icon(),
               {},
               box->parentWidget(),
               box->windowHandle() ? box->windowHandle()->transientParent() : nullptr};
    for (QAbstractButton* button : box->buttons()) seen->buttons << button->text();
    box->button(answer)->click();
  });
  poll.start();
  action();
  poll.stop();
  return seen;
}

}  // namespace floordraw::testing
