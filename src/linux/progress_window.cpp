#include "progress_window.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <memory>

#include "core/text/texts.h"
#include "qt_text.h"

namespace floordraw::linux_app {

namespace {

// Brings the dialog up to the job's count.
void UpdateDrawProgress(QProgressDialog& dialog, const JobControl& job) {
  const auto drawn = static_cast<int>(job.Drawn());
  if (dialog.value() == drawn && !dialog.labelText().isEmpty()) return;
  dialog.setLabelText(ToQString(texts::ProgressText(job.Drawn(), job.Wanted())));
  dialog.setValue(drawn);
}

// Window-modal over the owner; Cancel, Esc and the close box cancel the job.
std::unique_ptr<QProgressDialog> ShowDrawProgress(QWidget* owner, JobControl& job) {
  auto dialog = std::make_unique<QProgressDialog>(owner);
  dialog->setWindowTitle(ToQString(texts::kProgressCaption));
  dialog->setCancelButtonText(ToQString(texts::kProgressCancel));
  dialog->setWindowModality(Qt::WindowModal);
  dialog->setMinimumDuration(0);
  dialog->setAutoReset(false);
  dialog->setAutoClose(false);
  dialog->setRange(0, static_cast<int>(job.Wanted()));
  QObject::connect(dialog.get(), &QProgressDialog::canceled, dialog.get(),
                   [&job] { job.Cancel(); });
  // Esc reaches the Cancel shortcut only while the dialog is the active
  // window; before that, it rejects the dialog, which must cancel too rather
  // than hide it with the draw still running.
  QObject::connect(dialog.get(), &QDialog::rejected, dialog.get(), [&job] { job.Cancel(); });
  UpdateDrawProgress(*dialog, job);
  dialog->show();
  return dialog;
}

}  // namespace

void RunModalJob(JobControl& job, QWidget* owner, const QList<QWidget*>& controls,
                 std::chrono::milliseconds progressDelay) {
  // Disabled rather than having their input held back, so that screen readers
  // and their actions see it too.
  const QPointer<QWidget> focus = QApplication::focusWidget();
  for (QWidget* control : controls) control->setEnabled(false);
  const auto restore = qScopeGuard([&] {
    for (QWidget* control : controls) control->setEnabled(true);
    if (focus && owner->isActiveWindow()) focus->setFocus();
  });

  job.Start();
  // The job is watched, not waited for: nothing crosses from the worker into
  // Qt, and the window stays live. The loop also ends when the application
  // quits; the core then stops the job.
  QEventLoop loop;
  std::unique_ptr<QProgressDialog> dialog;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
    if (job.Stopped()) {
      loop.quit();
    } else if (dialog) {
      UpdateDrawProgress(*dialog, job);
    }
  });
  watch.start(5);
  QTimer::singleShot(progressDelay, &loop, [&] {
    if (!job.Stopped()) dialog = ShowDrawProgress(owner, job);
  });
  loop.exec();
}

}  // namespace floordraw::linux_app
