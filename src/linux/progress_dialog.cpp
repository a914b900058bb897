/*
 * Builds the progress dialog of a draw job and copies the job's drawn count into it, while its
 * cancel signal goes back to the job, which must therefore outlive the dialog.
 */
#include "progress_dialog.h"

#include "core/texts.h"
#include "qt_text.h"

namespace floordraw::linux_app {

std::unique_ptr<QProgressDialog> ShowDrawProgress(QWidget* owner, DrawJob& job) {
  auto dialog = std::make_unique<QProgressDialog>(owner);
  dialog->setWindowTitle(ToQString(texts::kProgressCaption));
  dialog->setCancelButtonText(ToQString(texts::kProgressCancel));
  dialog->setWindowModality(Qt::WindowModal);
  dialog->setMinimumDuration(0);
  // Otherwise reaching the maximum would reset and hide the dialog; here that is left to the
  // returned pointer's owner.
  dialog->setAutoReset(false);
  dialog->setAutoClose(false);
  dialog->setRange(0, static_cast<int>(job.Wanted()));
  QObject::connect(dialog.get(), &QProgressDialog::canceled, dialog.get(),
                   [&job] { job.Cancel(); });
  UpdateDrawProgress(*dialog, job);
  dialog->show();
  return dialog;
}

void UpdateDrawProgress(QProgressDialog& dialog, const DrawJob& job) {
  const auto drawn = static_cast<int>(job.Drawn());
  if (dialog.value() == drawn && !dialog.labelText().isEmpty()) return;
  dialog.setLabelText(ToQString(texts::ProgressText(job.Drawn(), job.Wanted())));
  // On a modal dialog setValue() may run pending events, so a cancel can arrive inside this call.
  dialog.setValue(drawn);
}

}  // namespace floordraw::linux_app
