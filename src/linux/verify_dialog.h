// Step three of the public draw: a record pasted or opened, verified by the
// session, the report below it. A record taken as data (a file, a large
// paste) stays what is verified, shown cut short and read-only, until 清除 or
// another paste. What it holds and each step's effect are the core's
// RecordVerification; the dialog shows what a step says changed.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <chrono>

#include "core/public/verify_dialog_logic.h"
#include "files.h"

namespace floordraw::linux_app {

class VerifyDialog final : public QDialog {
  Q_OBJECT
 public:
  VerifyDialog(QWidget* parent, PublicDrawSession& session, OpenFileNameFunction openFileName);

  QPlainTextEdit* recordEdit;
  QLabel* statusLabel;  // names the record taken as data
  QPushButton* openButton;
  QPushButton* clearButton;
  QPushButton* verifyButton;
  QPlainTextEdit* reportView;
  // Under a verified verdict only: a floor typed, answered below at once.
  QWidget* floorRow;
  QLineEdit* floorEdit;
  QLabel* floorAnswer;
  QPushButton* closeButton;

  const RecordInput& Input() const { return verification_.Input(); }
  // A verification's job, run over this dialog.
  void RunJob(JobControl& job, std::chrono::milliseconds progressDelay);

 protected:
  // Closing during a verification cancels it; the dialog goes once it stops.
  void reject() override;

 private:
  void OpenFile();
  void ClearRecord();
  void VerifyRecord();
  // A paste into the record box; true when it was taken as data.
  bool TakePaste(const QString& text);
  void Show(const VerifyStep& step);
  // The answer to the floor field, at each change of it.
  void AnswerFloor();

  OpenFileNameFunction openFileName_;
  RecordVerification verification_;
};

}  // namespace floordraw::linux_app
