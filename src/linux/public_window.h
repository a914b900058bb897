// The public draw window: the three steps of a public draw (announce before
// the thread closes, draw once the public value is out, verify a record) over
// the core's PublicDrawSession, which reads the fields, refuses, runs the draw
// jobs and says what is shown here and what a close does.
#pragma once

#include <QBoxLayout>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "core/public/public_session.h"
#include "core/session/close_rule.h"
#include "files.h"
#include "platform/services.h"
#include "result_list.h"
#include "round_dialog.h"
#include "verify_dialog.h"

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

class PublicDrawWindow final : public QWidget, private PublicDrawView {
  Q_OBJECT
 public:
  // Opens on the work area of the opener's monitor; with no opener, on the
  // primary monitor's.
  explicit PublicDrawWindow(const PublicDrawSeams& seams = {},
                            const PublicDrawPrefill& prefill = {}, const QWidget* opener = nullptr);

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
  QPushButton* copyLinkButton;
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
  // The record with its link after it, for a post.
  void CopyRecordClick();
  // The record's link alone; a record too large for one is told so.
  void CopyLinkClick();
  void SaveRecordClick();
  void VerifyClick();
  // The verification page shipped with the program, in the default browser.
  void OpenPageClick();

  // As the close box, for the main window: what the close did.
  CloseOutcome Close();

 protected:
  // As the core's ClosePublicDraw says: asks before a record never saved is
  // lost; closing during a draw cancels it, and the window closes once the
  // draw's click has returned: deleted on close, it must not go while its
  // own code waits for the job.
  void closeEvent(QCloseEvent* event) override;

 private:
  std::u16string ReadField(PublicField field) override;
  void ShowRefusal(const Refusal& refusal) override;
  void ShowNote(std::u16string_view note) override;
  void RunJob(JobControl& job) override;
  void Changed() override;

  void BuildAnnounceStep(QBoxLayout* steps);
  void BuildDrawStep(QBoxLayout* steps);
  void BuildVerifyStep(QBoxLayout* column);
  // At the size that shows all of the content, cut to the work area.
  void Place(const QWidget* content, const QWidget* opener);
  void Connect();

  // Each field's edit, in the order of the steps.
  std::array<std::pair<PublicField, QLineEdit*>, 6> Fields() const;
  QWidget* ControlOf(PublicField field) const;
  // Copies the text when there is one.
  void CopyText(bool shown, const std::string& text);
  // Runs a click's handler, then the close put off while it ran a job.
  void RunStep(const std::function<void()>& step);

  PublicDrawSeams seams_;
  PublicDrawSession session_;
  VerifyDialog* verifyDialog_ = nullptr;
  CloseOutcome closeOutcome_ = CloseOutcome::Closed;  // of the last close asked
};

}  // namespace floordraw::linux_app
