// The progress dialog of a long draw: how far the job has got, and Cancel;
// and the wait for a job that every window runs its draws through.
#pragma once

#include <QList>
#include <QProgressDialog>
#include <chrono>
#include <memory>

#include "core/draw_job.h"

namespace floordraw::linux_app {

// Window-modal over the owner; Cancel, Esc and the close box cancel the job.
std::unique_ptr<QProgressDialog> ShowDrawProgress(QWidget* owner, DrawJob& job);

// Brings the dialog up to the job's count.
void UpdateDrawProgress(QProgressDialog& dialog, const DrawJob& job);

// Starts the job and returns once it has stopped: the controls disabled
// meanwhile, the progress dialog over the owner once the job has taken
// `progressDelay`, the focus given back afterwards.
void WaitForDrawJob(QWidget* owner, const QList<QWidget*>& controls,
                    std::chrono::milliseconds progressDelay, DrawJob& job);

}  // namespace floordraw::linux_app
