// The public draw window: the three steps of a public draw (announce before
// the thread closes, draw once the public value is out, verify a record) over
// the core's PublicDrawSession, which reads the fields, refuses, runs the draw
// jobs and holds what is shown here.
#pragma once

#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "core/public/public_session.h"
#include "core/public/record_input.h"
#include "files.h"
#include "platform/services.h"
#include "result_list.h"

namespace floordraw::linux_app {

// What a test may put in place of the real thing.
struct PublicDrawSeams {
  DrawServices services = platform::SystemDrawServices();
  std::chrono::milliseconds progressDelay{500};
  SaveFileNameFunction saveFileName = AskSaveFileName;
  OpenFileNameFunction openFileName = AskOpenFileName;
  // Where the verification page shipped with the program is looked for.
  std::function<QString()> programDirectory = &QCoreApplication::applicationDirPath;
};

// The first, last and count fields' starting texts.
struct PublicDrawPrefill {
  std::optional<std::u16string> first, last, count;
};

// Step three: a record pasted or opened, and the report on it. A record
// taken as data (a file, a large paste) stays what is verified, shown cut
// short and read-only, until 清除 or another paste.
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
  QPushButton* closeButton;

  void OpenFile();
  void ClearRecord();
  void VerifyRecord();
  const RecordInput& Input() const { return input_; }

 protected:
  void reject() override;

 private:
  // A paste into the record box; true when it was taken as data.
  bool TakePaste(const QString& text);
  // Shows what the input holds, in the box and the status line.
  void ShowInput();

  PublicDrawSession& session_;
  OpenFileNameFunction openFileName_;
  RecordInput input_;
};

// The drand quicknet round for the thread's closing time, picked in this
// computer's local time; no network is asked. Accepted, Source() is what the
// source field gets.
class RoundDialog final : public QDialog {
  Q_OBJECT
 public:
  explicit RoundDialog(QWidget* parent);

  QDateTimeEdit* closingEdit;
  QLabel* roundLabel;  // the round and its Beijing time
  QPushButton* okButton;
  QPushButton* cancelButton;

  std::u16string Source() const;

 private:
  std::int64_t ClosingTime() const;
};

class PublicDrawWindow final : public QWidget, private PublicDrawView {
  Q_OBJECT
 public:
  explicit PublicDrawWindow(const PublicDrawSeams& seams = {},
                            const PublicDrawPrefill& prefill = {});

  // Step one.
  QLineEdit* firstEdit;
  QLineEdit* lastEdit;
  QLineEdit* countEdit;
  QLineEdit* excludeEdit;
  QLineEdit* sourceEdit;
  QPushButton* roundButton;  // beside the source, picks a drand round
  QPushButton* announceButton;
  QPushButton* copyPostButton;
  QPlainTextEdit* announcementView;
  // Step two.
  QLineEdit* valueEdit;
  QPushButton* drawButton;
  QPushButton* replacementButton;
  QPushButton* copyRecordButton;
  QPushButton* saveRecordButton;
  ResultList* winnersList;
  QPlainTextEdit* recordView;
  // Step three.
  QPushButton* verifyButton;
  QPushButton* openPageButton;

  const PublicDrawSession& Session() const { return session_; }

  void RoundClick();
  void AnnounceClick();
  void CopyPostClick();
  void DrawClick();
  void ReplacementClick();
  void CopyRecordClick();
  void SaveRecordClick();
  void VerifyClick();
  // The verification page shipped with the program, in the default browser.
  void OpenPageClick();

 protected:
  // Asks before a record never saved is lost. Closing during a draw cancels
  // it, and the window closes once the draw has returned: deleted on close,
  // it must not go while its own code waits for the job.
  void closeEvent(QCloseEvent* event) override;

 private:
  std::u16string ReadField(PublicField field) override;
  void ShowRefusal(const Refusal& refusal) override;
  void RunDrawJob(JobControl& job) override;
  void Changed() override;

  // The fields the session reads, each with its edit.
  std::array<std::pair<QLineEdit*, PublicField>, 6> Fields() const;
  QWidget* FieldWidget(PublicField field) const;
  // Runs a click's handler, then the close asked for while it ran a job.
  void RunStep(const std::function<void()>& step);

  PublicDrawSeams seams_;
  PublicDrawSession session_;
  VerifyDialog* verifyDialog_ = nullptr;
  bool closeAsked_ = false;  // during the running job
};

}  // namespace floordraw::linux_app
