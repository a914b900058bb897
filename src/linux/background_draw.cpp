/*
 * Lets a caller wait for a draw without freezing the window. DrawWinners runs on a worker thread,
 * which leaves its result or failure in Run's locals and posts a quit to the local event loop. The
 * calling thread reads those locals only after the join. The atomic cancel_ carries the request to
 * stop to the worker, while running_ switches the event filter on and off.
 */
#include "background_draw.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <exception>
#include <memory>
#include <thread>

#include "core/texts.h"
#include "qt_text.h"

namespace floordraw::linux_app {

namespace {

bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::InputMethod:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

}  // namespace

BackgroundDraw::BackgroundDraw(QWidget* window, std::chrono::milliseconds dialogDelay)
    : QObject(window), window_(window), dialogDelay_(dialogDelay) {}

// Returning true drops the event. The progress dialog is a window of its own, so its Cancel still
// works; paint and close events are not input and pass.
bool BackgroundDraw::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  return running_ && IsInput(event->type()) && widget && widget->window() == window_;
}

std::optional<std::vector<std::int32_t>> BackgroundDraw::Run(const DrawPlan& plan,
                                                             RandomSource& random,
                                                             const MemoryBudget& budget) {
  // The exchange after the loop leaves the flag true, so it must be cleared before the next worker
  // starts.
  cancel_ = false;
  running_ = true;
  qApp->installEventFilter(this);
  SharedDrawProgress progress(cancel_);
  std::optional<std::vector<std::int32_t>> winners;
  std::exception_ptr failure;
  QEventLoop loop;
  std::thread worker([&] {
    try {
      winners = DrawWinners(plan, random, budget, &progress);
    } catch (...) {
      failure = std::current_exception();
    }
    // Queued, so a draw that ends before exec() begins still ends the loop; a direct quit would be
    // lost then.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });

  std::unique_ptr<QProgressDialog> dialog;
  QTimer update;
  QObject::connect(&update, &QTimer::timeout, &loop, [&] {
    if (dialog) {
      dialog->setLabelText(ToQString(texts::ProgressText(progress.Drawn(), plan.count)));
      dialog->setValue(static_cast<int>(progress.Drawn()));
    }
  });
  QTimer::singleShot(dialogDelay_, &loop, [&] {
    dialog = std::make_unique<QProgressDialog>(window_);
    dialog->setWindowTitle(ToQString(texts::kProgressCaption));
    dialog->setCancelButtonText(ToQString(texts::kProgressCancel));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumDuration(0);
    // Otherwise reaching the maximum would reset and hide the dialog while the worker may still be
    // finishing.
    dialog->setAutoReset(false);
    dialog->setAutoClose(false);
    dialog->setRange(0, plan.count);
    // Cancel, Esc and the dialog's close box all end up here.
    QObject::connect(dialog.get(), &QProgressDialog::canceled, &loop, [this] { Cancel(); });
    dialog->setLabelText(ToQString(texts::ProgressText(progress.Drawn(), plan.count)));
    dialog->show();
    update.start(50);
  });
  loop.exec();
  // The loop also ends when the application quits; the draw must not outlive
  // it. A draw cancelled just as it finished still counts as cancelled.
  const bool cancelled = cancel_.exchange(true);
  // Only after the join may winners and failure be read and the loop, to which the worker posts,
  // go out of scope.
  worker.join();
  update.stop();
  dialog.reset();
  qApp->removeEventFilter(this);
  running_ = false;
  // Cancelling outranks a failure, which is then dropped.
  if (cancelled) return std::nullopt;
  if (failure) std::rethrow_exception(failure);
  return winners;
}

}  // namespace floordraw::linux_app
