// The progress dialog of a long draw: how far the job has got, and Cancel.
#pragma once

#include <QProgressDialog>
#include <memory>

#include "core/draw_job.h"

namespace floordraw::linux_app {

// Window-modal over the owner; Cancel, Esc and the close box cancel the job.
std::unique_ptr<QProgressDialog> ShowDrawProgress(QWidget* owner, DrawJob& job);

// Brings the dialog up to the job's count.
void UpdateDrawProgress(QProgressDialog& dialog, const DrawJob& job);

}  // namespace floordraw::linux_app
