// The program asked to quit in the middle of a long draw: it must stop the
// draw and leave with exit code 0, not wait for the draw to finish.
#include <QApplication>
#include <QTimer>

#include "linux/main_window.h"
#include "slow_random.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  floordraw::testing::SlowRandom slow;
  floordraw::linux_app::TForm1 form(floordraw::linux_app::TForm1Seams{&slow});
  form.show();
  form.Edit1->setText("1");
  form.Edit2->setText("2000000000");
  form.Edit3->setText("1000000");
  // The draw would take about a minute at this pace.
  QTimer::singleShot(0, &form, [&] { form.Button1->click(); });
  QTimer::singleShot(300, &form, [&] { form.close(); });
  const int code = QApplication::exec();
  return code == 0 && slow.Calls() < 1000000 && form.Memo1->LineCount() == 0 ? 0 : 1;
}
