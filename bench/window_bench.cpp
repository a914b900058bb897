// From the click to every line available in the result list, on Qt's
// offscreen platform, with the peak memory of each case measured in a process
// of its own; beside it, the same lines in a text widget, and how soon a long
// draw cancelled at its progress dialog gives the window back.
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <variant>

#include "core/draw/draw.h"
#include "core/draw/random.h"
#include "core/session/result_line.h"
#include "linux/main_window.h"
#include "linux/public_window.h"
#include "linux/qt_text.h"
#include "platform/memory.h"

namespace {

// Reads /proc/self/status word by word until the VmHWM key and returns the number after it, the
// peak resident size in KiB. Returns 0 if the file can't be read or has no such key.
std::uint64_t PeakKiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  std::uint64_t value = 0;
  while (status >> key) {
    if (key == "VmHWM:") {
      status >> value;
      return value;
    }
    // Drops the rest of a line whose key did not match, so that the next word read is again a key
    // and not a value.
    status.ignore(1 << 12, '\n');
  }
  return 0;
}

// Writing 5 to clear_refs makes Linux lower the peak resident size to what is resident now. A
// PeakKiB() straight afterwards therefore gives the baseline, and a later one shows the growth
// since.
void ResetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// What a case measures, passed from the child to its parent as one line of text. baseMiB stays 0
// for the cancel kind, which takes no baseline.
struct Result {
  double ms = 0;
  double peakMiB = 0;
  double baseMiB = 0;
  unsigned long long lines = 0;
};

// A public draw announced, then from the click on "开奖" to its lines shown.
Result RunPublicCase(std::int32_t start, std::int32_t end, std::int32_t count) {
  floordraw::linux_app::PublicDrawWindow window;
  window.show();
  window.firstEdit->setText(QString::number(start));
  window.lastEdit->setText(QString::number(end));
  window.countEdit->setText(QString::number(count));
  window.sourceEdit->setText(QStringLiteral("drand quicknet round 1234567"));
  window.announceButton->click();
  window.valueEdit->setText(
      QStringLiteral("08ff83f5006fa20c39adf5bc0cb67e1708ff83f5006fa20c39adf5bc0cb67e17"));
  // Handles the events left by filling the form and announcing, so they count in neither the
  // baseline nor the time.
  QApplication::processEvents();
  Result result;
  ResetPeak();
  result.baseMiB = static_cast<double>(PeakKiB()) / 1024;
  QElapsedTimer timer;
  timer.start();
  window.drawButton->click();
  // repaint() paints at once instead of queueing, which puts the painting inside the timed span.
  window.winnersList->repaint();
  window.recordView->repaint();
  QApplication::processEvents();
  result.ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  result.lines = window.winnersList->LineCount();
  result.peakMiB = static_cast<double>(PeakKiB()) / 1024;
  return result;
}

// One case, in this process.
Result RunCase(const std::string& kind, std::int32_t start, std::int32_t end, std::int32_t count) {
  // Returns before TForm1 is built, so that form adds nothing to this case's memory.
  if (kind == "public") return RunPublicCase(start, end, count);
  floordraw::linux_app::TForm1 form;
  form.show();
  QApplication::processEvents();
  Result result;
  if (kind == "cancel") {
    // Cancelled as soon as the progress dialog shows: the time from the
    // click on Cancel until the window takes input again.
    form.Edit1->setText(QString::number(start));
    form.Edit2->setText(QString::number(end));
    form.Edit3->setText(QString::number(count));
    QElapsedTimer sinceCancel;
    QTimer poll;
    // The click on Button1 below has not returned when Cancel must be pressed, so this timer does
    // it from the event loop that runs during the draw.
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
      // Once sinceCancel has started, later ticks return here, so Cancel is clicked a single time.
      if (!dialog || !dialog->isVisible() || sinceCancel.isValid()) return;
      // Started before the click, so handling the click itself is part of the time.
      sinceCancel.start();
      dialog->findChild<QPushButton*>()->click();
    });
    poll.start(1);
    form.Button1->click();
    result.ms = static_cast<double>(sinceCancel.nsecsElapsed()) / 1e6;
    // -1 marks a window that still refuses input after the click on Button1 has returned.
    if (!form.Edit1->isEnabled()) result.ms = -1;
    result.peakMiB = static_cast<double>(PeakKiB()) / 1024;
    result.lines = form.Memo1->LineCount();
    return result;
  }
  if (kind == "view") {
    form.Edit1->setText(QString::number(start));
    form.Edit2->setText(QString::number(end));
    form.Edit3->setText(QString::number(count));
    ResetPeak();
    result.baseMiB = static_cast<double>(PeakKiB()) / 1024;
    QElapsedTimer timer;
    timer.start();
    form.Button1->click();
    form.Memo1->repaint();
    QApplication::processEvents();
    result.ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    result.lines = form.Memo1->LineCount();
  } else {
    // The same draw, shown the way a text widget needs it: every line as text.
    QPlainTextEdit text(&form);
    text.setGeometry(12, 132, 377, 117);
    text.setReadOnly(true);
    text.show();
    QApplication::processEvents();
    ResetPeak();
    result.baseMiB = static_cast<double>(PeakKiB()) / 1024;
    QElapsedTimer timer;
    timer.start();
    // This kind bypasses the form's edits and button: it draws here from a fixed seed, with
    // drawing, formatting and insertion all timed.
    floordraw::SplitMixSource random(1);
    const auto plan = std::get<floordraw::DrawPlan>(floordraw::PlanDraw(start, end, count));
    const auto winners = floordraw::DrawWinners(plan, random);
    std::u16string lines;
    for (const std::int32_t floor : *winners) {
      // Breaks go between lines, not after them: three winners get two breaks, leaving no empty
      // block at the end to be counted.
      if (!lines.empty()) lines += u'\n';
      floordraw::AppendResultLine(lines, floor);
    }
    text.appendPlainText(floordraw::linux_app::ToQString(lines));
    lines = {};
    text.repaint();
    QApplication::processEvents();
    result.ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    result.lines = static_cast<unsigned long long>(text.document()->blockCount());
  }
  result.peakMiB = static_cast<double>(PeakKiB()) / 1024;
  return result;
}

// Runs one case in a child process, so its peak memory is its own.
Result Spawn(const char* self, const char* kind, std::int32_t start, std::int32_t end,
             std::int32_t count) {
  int pipefd[2];
  if (pipe(pipefd) != 0) std::abort();
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipefd[1], STDOUT_FILENO);
    const std::string s = std::to_string(start), e = std::to_string(end), c = std::to_string(count);
    execl(self, self, "--case", kind, s.c_str(), e.c_str(), c.c_str(), nullptr);
    // Reached only if execl fails. _exit skips the stdio flush, which would otherwise write out
    // the parent's buffered table rows a second time from this copy.
    _exit(127);
  }
  // The parent's copy of the write end must be closed, or read() below would never see end of file
  // once the child exits.
  close(pipefd[1]);
  std::string out;
  char buffer[256];
  ssize_t got;
  // One read may return only part of the output, so pieces are gathered until end of file.
  while ((got = read(pipefd[0], buffer, sizeof buffer)) > 0) {
    out.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipefd[0]);
  int status = 0;
  waitpid(child, &status, 0);
  Result r;
  // The order must match what main prints for --case: ms, peak, base, lines.
  if (std::sscanf(out.c_str(), "%lf %lf %lf %llu", &r.ms, &r.peakMiB, &r.baseMiB, &r.lines) != 4) {
    std::fprintf(stderr, "case %s %d failed: %s\n", kind, count, out.c_str());
  }
  return r;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Must precede QApplication, which picks its platform plugin when constructed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // As the program itself does.
  floordraw::platform::UseLargePages();
  // The child's side of Spawn: six arguments counting the program name, one case run, one line
  // printed. The parent never builds a QApplication.
  if (argc == 6 && std::string(argv[1]) == "--case") {
    QApplication app(argc, argv);
    const Result r = RunCase(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    std::printf("%.3f %.1f %.1f %llu\n", r.ms, r.peakMiB, r.baseMiB, r.lines);
    return 0;
  }
  const char* json = argc == 3 && std::string(argv[1]) == "--json" ? argv[2] : nullptr;
  // kind selects the branch in RunCase. The first entry must stay the result view of the same draw
  // as the "text" entry, because the comparison at the end takes results[0].
  struct Case {
    const char* name;
    const char* kind;
    std::int32_t start, end, count;
  } cases[] = {
      {"10^6 of 2^31, result view", "view", 0, 2147483647, 1000000},
      {"10^7 of 2^31, result view", "view", 0, 2147483647, 10000000},
      {"worst case 10^6 of 10^6+1, result view", "view", 1, 1000001, 1000000},
      {"10^8 of 10^8+1, result view", "view", 1, 100000001, 100000000},
      {"10^6 of 2^31, text widget", "text", 0, 2147483647, 1000000},
      {"cancel of 10^8 of 10^8+1 to input taken", "cancel", 1, 100000001, 100000000},
      {"10^6 of 2^31, public draw window", "public", 0, 2147483647, 1000000},
  };
  constexpr int kCases = sizeof cases / sizeof cases[0];
  std::printf(
      "click to every line in the result list (offscreen), best of 3; peak RSS of the case's own "
      "process\n");
  std::printf("%-42s %10s %12s %12s %10s\n", "case", "ms", "peak MiB", "grew MiB", "lines");
  Result results[kCases];
  for (int i = 0; i < kCases; ++i) {
    const Case& c = cases[i];
    Result best;
    for (int run = 0; run < 3; ++run) {
      const Result r = Spawn(argv[0], c.kind, c.start, c.end, c.count);
      // Keeps the fastest run whole, so its memory figures belong to the same run as its time.
      if (run == 0 || r.ms < best.ms) best = r;
    }
    results[i] = best;
    std::printf("%-42s %10.1f %12.1f %12.1f %10llu\n", c.name, best.ms, best.peakMiB,
                best.peakMiB - best.baseMiB, best.lines);
  }
  // The text widget beside the result view for the same draw.
  const Result& view = results[0];
  Result text;
  for (int i = 0; i < kCases; ++i) {
    if (std::string(cases[i].kind) == "text") text = results[i];
  }
  // Memory is compared by growth, so what each process held beforehand drops out: peaks of 150 and
  // 90 over bases of 50 give 100 / 40 = 2.5x.
  std::printf(
      "\nat 10^6 of 2^31: text widget / result view: %.1fx the time, %.1fx the memory grown\n",
      text.ms / view.ms, (text.peakMiB - text.baseMiB) / (view.peakMiB - view.baseMiB));
  if (json) {
    std::ofstream out(json);
    out << "{";
    for (int i = 0; i < kCases; ++i) {
      out << (i ? ",\n " : "\n ") << "\"" << cases[i].name << "\": " << results[i].ms;
    }
    out << "\n}\n";
    // A failed open leaves the stream in a failed state through the writes, so this one check
    // catches it too.
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", json);
      return 1;
    }
  }
  return 0;
}
