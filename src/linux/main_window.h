// The main window. TForm1 lays out the eleven controls and binds them to the
// core: its handlers call the core's DrawSession, which reads the fields, shows
// boxes and winners and runs draw jobs through this window's DrawWindow side.
// A draw job runs inside RunJob: the controls disabled, a local event loop
// until the job stops, and a progress dialog once it has taken a moment.
// Every handler runs inside RunHandler, so a failure ends in the standard
// error box, never in Qt's event loop.
// TForm1, Edit1, Button1Click and the rest: see core/session/window.h.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <chrono>
#include <cstdint>

#include "core/session/close_rule.h"
#include "core/session/draw_session.h"
#include "core/session/window.h"
#include "files.h"
#include "platform/services.h"
#include "public_window.h"
#include "result_list.h"

namespace floordraw::linux_app {

// An edit that takes typed digits only, while a paste goes in whole.
class DigitsEdit final : public QLineEdit {
 public:
  explicit DigitsEdit(QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
};

// A label that reports clicks, for the link to the maker's page.
class LinkLabel final : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// What a test may put in place of the real thing.
struct TForm1Seams {
  RandomSource* random = nullptr;  // none: the generator, seeded by FormCreate
  DrawServices services = platform::SystemDrawServices();
  std::chrono::milliseconds progressDelay{500};
  std::uint64_t maxLines = 0;  // none: as many as the result list can show
  // The file dialogs, here and in the public draw window.
  SaveFileNameFunction saveFileName = AskSaveFileName;
  OpenFileNameFunction openFileName = AskOpenFileName;
};

class TForm1 final : public QWidget, private DrawWindow {
  Q_OBJECT
 public:
  explicit TForm1(const TForm1Seams& seams = {});
  ~TForm1() override;

  QLabel* Label1;
  DigitsEdit* Edit1;
  QLabel* Label2;
  DigitsEdit* Edit2;
  QLabel* Label3;
  DigitsEdit* Edit3;
  QPushButton* Button1;
  QLabel* Label4;
  QLabel* Label5;
  LinkLabel* Label6;
  ResultList* Memo1;

  void Button1Click();
  void FormCreate();
  void Label6Click();
  void DrawFloors(std::int32_t StartFloor, std::int32_t EndFloor, std::int32_t DrawCount);
  // The result list's "公开抽奖…": opens the public draw window, or raises it.
  void OpenPublicDraw();
  PublicDrawWindow* PublicDraw() const { return publicDraw_; }

 protected:
  // The public draw window goes first, and may keep both open (the core's
  // MainWindowClose). Closing during a draw stops it; the program never waits
  // for one to end.
  void closeEvent(QCloseEvent* event) override;

 private:
  std::u16string ReadField(Field field) override;
  void ClearResults() override;
  void ShowMessage(const Message& message) override;
  void ShowWinners(Winners winners) override;
  void RunJob(JobControl& job) override;

  DrawSession session_;
  PublicDrawSeams publicSeams_;
  QPointer<PublicDrawWindow> publicDraw_;
  MainWindowClose closeRule_;
};

// The one main window, set by the entry.
extern TForm1* Form1;

}  // namespace floordraw::linux_app
