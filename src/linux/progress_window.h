// The progress dialog of a long draw: how far the job has got, and Cancel;
// and the wait for a job that every window runs its draws through.
#pragma once

#include <QList>
#include <QProgressDialog>
#include <chrono>

#include "core/draw/draw_job.h"

namespace floordraw::linux_app {

// Starts the job and returns once it has stopped: the controls disabled
// meanwhile, the progress dialog over the owner once the job has taken
// `progressDelay`, the focus given back afterwards.
void RunModalJob(JobControl& job, QWidget* owner, const QList<QWidget*>& controls,
                 std::chrono::milliseconds progressDelay);

}  // namespace floordraw::linux_app
