// Draws long enough for the progress window: cancelling them, failing on the
// worker, and quitting the program in the middle of one.
#include <windows.h>

#include <commctrl.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/draw/random.h"
#include "core/text/errors.h"
#include "harness.h"
#include "held_workers.h"
#include "slow_random.h"
#include "windows/application.h"
#include "windows/progress_window.h"

namespace floordraw::windows_tests {
namespace {

using testing::SlowRandom;
using windows_app::RunApplication;
using namespace std::chrono_literals;

// Fails once, on the worker, well after the draw's first progress report.
class FailingRandom final : public floordraw::RandomSource {
 public:
  std::uint32_t Below(std::uint64_t n) override {
    if (++calls_ == 5000) throw floordraw::EOutOfMemory();
    return static_cast<std::uint32_t>(calls_ % n);
  }

 private:
  std::uint64_t calls_ = 0;
};

struct ProgressSearch {
  HWND owner;
  HWND found = nullptr;
};

BOOL CALLBACK FindProgressWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<ProgressSearch*>(data);
  if (GetWindow(window, GW_OWNER) != search->owner || Text(window) != L"正在抽奖") return TRUE;
  search->found = window;
  return FALSE;
}

// The progress window owned by `owner`, shown or not.
HWND ProgressOf(HWND owner) {
  ProgressSearch search{owner};
  EnumThreadWindows(GetCurrentThreadId(), FindProgressWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

WINDOW_TEST("cancelling a long draw") {
  enum class How { Button, Escape, CloseBox };
  for (const How how : {How::Button, How::Escape, How::CloseBox}) {
    SlowRandom slow;
    Shown shown({.random = &slow, .progressDelay = 100ms});
    TForm1& f = *shown.form;
    Fill(f, L"1", L"100", L"2");
    Click(f);
    EXPECT(ResultFloors(f.Memo1).size() == 2);

    Fill(f, L"1", L"1000000000", L"1000000");
    struct {
      bool shown = false, visible = false, disabled = false, focused = false;
      std::wstring label;
      LPARAM high = 0;
      RECT progress{}, window{};
      LOGFONTW font{};
    } during;
    WhileRunning([&] { Click(f); },
                 [&] {
                   if (!shown.recorder.boxes.empty()) return true;
                   const HWND progress = ProgressOf(f.Handle());
                   const HWND bar = FindWindowExW(progress, nullptr, PROGRESS_CLASSW, nullptr);
                   if (!progress || SendMessageW(bar, PBM_GETPOS, 0, 0) < 1) return false;
                   const HWND button = FindWindowExW(progress, nullptr, L"BUTTON", L"取消");
                   during.shown = true;
                   during.visible = IsWindowVisible(progress);
                   during.disabled = !IsWindowEnabled(f.Handle());
                   during.focused = GetFocus() == button;
                   during.label = Text(FindWindowExW(progress, nullptr, L"STATIC", nullptr));
                   during.high = SendMessageW(bar, PBM_GETRANGE, FALSE, 0);
                   GetWindowRect(progress, &during.progress);
                   GetWindowRect(f.Handle(), &during.window);
                   during.font = FontOf(button);
                   switch (how) {
                     case How::Button:
                       SendMessageW(button, BM_CLICK, 0, 0);
                       break;
                     case How::Escape:
                       PostKey(GetFocus(), VK_ESCAPE);
                       break;
                     case How::CloseBox:
                       PostMessageW(progress, WM_SYSCOMMAND, SC_CLOSE, 0);
                       break;
                   }
                   return true;
                 });
    EXPECT(shown.recorder.boxes.empty());
    EXPECT(during.shown && during.visible);
    EXPECT(during.disabled);
    EXPECT(during.focused);
    if (!during.label.starts_with(L"已抽出 ") || !during.label.ends_with(L" / 1000000 个幸运楼层"))
      std::printf("    label \"%s\"\n", Narrow(during.label).c_str());
    EXPECT(during.label.starts_with(L"已抽出 "));
    EXPECT(during.label.ends_with(L" / 1000000 个幸运楼层"));
    EXPECT(during.high == 1000000);
    // Centred on the window, in the window's font.
    EXPECT(std::abs(during.progress.left + during.progress.right - during.window.left -
                    during.window.right) <= 1);
    EXPECT(std::abs(during.progress.top + during.progress.bottom - during.window.top -
                    during.window.bottom) <= 1);
    EXPECT_TEXT(during.font.lfFaceName, L"Tahoma");
    EXPECT(during.font.lfHeight == -11);

    EXPECT(LineCount(f.Memo1) == 0);
    EXPECT(slow.Calls() < 1000000);
    EXPECT(ProgressOf(f.Handle()) == nullptr);
    // Usable at once: active again, and the next draw lists its lines.
    EXPECT(IsWindowEnabled(f.Handle()));
    EXPECT(GetActiveWindow() == f.Handle());
    Fill(f, L"1", L"100", L"3");
    Click(f);
    EXPECT(ResultFloors(f.Memo1).size() == 3);
    EXPECT(shown.recorder.boxes.empty());
  }
}

bool progressMade = false;

LRESULT CALLBACK WatchCreation(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) {
    const wchar_t* name = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs->lpszName;
    if (name && !IS_INTRESOURCE(name) && std::wstring(name) == L"正在抽奖") progressMade = true;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

WINDOW_TEST("short draw shows no progress") {
  SlowRandom slow;
  Shown shown({.random = &slow});
  TForm1& f = *shown.form;
  Fill(f, L"1", L"1000000", L"1000");
  progressMade = false;
  const HHOOK hook = SetWindowsHookExW(WH_CBT, WatchCreation, nullptr, GetCurrentThreadId());
  EXPECT(hook != nullptr);
  Click(f);
  if (hook) UnhookWindowsHookEx(hook);
  EXPECT(!progressMade);
  EXPECT(ResultFloors(f.Memo1).size() == 1000);
  EXPECT(GetFocus() == f.Button1);  // where the click left it
  EXPECT(shown.recorder.boxes.empty());
}

WINDOW_TEST("failure on the worker") {
  FailingRandom failing;
  Shown shown({.random = &failing});
  TForm1& f = *shown.form;
  Fill(f, L"1", L"1000000000", L"100000");
  Click(f);
  EXPECT(shown.recorder.boxes.size() == 1);
  if (!shown.recorder.boxes.empty()) {
    EXPECT_TEXT(shown.recorder.boxes[0].text, L"Out of memory.");
    EXPECT(shown.recorder.boxes[0].owner == f.Handle());
  }
  EXPECT(LineCount(f.Memo1) == 0);
  EXPECT(IsWindowEnabled(f.Handle()));
  Fill(f, L"1", L"100", L"3");
  Click(f);
  EXPECT(ResultFloors(f.Memo1).size() == 3);
}

// SlowRandom, noting each thread that asks it for a number.
class WatchedRandom final : public floordraw::RandomSource {
 public:
  std::uint32_t Below(std::uint64_t n) override {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      askers_.insert(std::this_thread::get_id());
    }
    return slow_.Below(n);
  }
  std::uint64_t Calls() const { return slow_.Calls(); }
  std::size_t Askers() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return askers_.size();
  }

 private:
  SlowRandom slow_;
  std::mutex mutex_;
  std::set<std::thread::id> askers_;
};

// During a draw the window is disabled, and a click that reaches the
// handler anyway starts nothing and takes nothing from the running draw.
WINDOW_TEST("clicks during a draw are ignored") {
  WatchedRandom watched;
  int workers = 0;
  TForm1Seams seams{.random = &watched, .progressDelay = 100ms};
  seams.services.startThread = [&workers](std::function<void()> body) {
    ++workers;
    std::thread(std::move(body)).detach();
  };
  Shown shown(seams);
  TForm1& f = *shown.form;
  Fill(f, L"1", L"100000", L"20000");
  bool disabled = false;
  WhileRunning([&] { Click(f); },
               [&] {
                 if (watched.Calls() < 1000) return false;
                 disabled = !IsWindowEnabled(f.Handle());
                 Fill(f, L"1", L"10", L"3");
                 SendMessageW(f.Button1, BM_CLICK, 0, 0);
                 f.Button1Click();
                 f.DrawFloors(1, 10, 3);
                 return true;
               });
  EXPECT(disabled);
  EXPECT(workers == 1);
  EXPECT(watched.Askers() == 1);
  // The winners the same draw lists when nobody clicks meanwhile.
  SlowRandom alone;
  Shown undisturbed({.random = &alone});
  Fill(*undisturbed.form, L"1", L"100000", L"20000");
  Click(*undisturbed.form);
  const std::vector<long long> floors = ResultFloors(f.Memo1);
  EXPECT(floors.size() == 20000);
  EXPECT(floors == ResultFloors(undisturbed.form->Memo1));
  EXPECT(IsWindowEnabled(f.Handle()));
  EXPECT(shown.recorder.boxes.empty());
}

// The worker may still be freeing a cancelled draw's storage; the window
// must not wait for it. Here the worker does not end until the test says so.
WINDOW_TEST("cancel gives the window back while the worker still ends") {
  SlowRandom slow;
  testing::HeldWorkers workers;
  TForm1Seams seams{.random = &slow, .progressDelay = 50ms};
  seams.services.startThread = workers.Starter();
  Shown shown(seams);
  TForm1& f = *shown.form;
  Fill(f, L"1", L"100000001", L"100000000");
  WhileRunning([&] { Click(f); },
               [&] {
                 const HWND progress = ProgressOf(f.Handle());
                 if (!progress || !IsWindowVisible(progress)) return false;
                 SendMessageW(progress, WM_COMMAND, IDCANCEL, 0);
                 return true;
               });
  const bool workerEnded = workers.AnyEnded();
  const bool enabled = IsWindowEnabled(f.Handle());
  workers.Release();
  EXPECT(!workerEnded);
  EXPECT(enabled);
  EXPECT(LineCount(f.Memo1) == 0);
  EXPECT(shown.recorder.boxes.empty());
}

// Holds up the first request, so a draw is still running a while after it
// was asked to stop.
class LateRandom final : public floordraw::RandomSource {
 public:
  std::uint32_t Below(std::uint64_t n) override {
    if (calls_++ == 0) Sleep(300);
    return static_cast<std::uint32_t>(calls_ % n);
  }

 private:
  std::atomic<std::uint64_t> calls_ = 0;
};

LRESULT CALLBACK RefuseCreation(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) return FALSE;
  return DefWindowProcW(window, message, wParam, lParam);
}

// Asked to close while a draw runs, and the draw then fails: the close goes
// with the failed draw, and never surfaces in a later one.
WINDOW_TEST("a close asked for during a failed draw ends with it") {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  // The progress window cannot be made: its class is taken by one that
  // refuses every window.
  UnregisterClassW(windows_app::kProgressClass, instance);
  WNDCLASSEXW refusing{};
  refusing.cbSize = sizeof refusing;
  refusing.lpfnWndProc = RefuseCreation;
  refusing.hInstance = instance;
  refusing.lpszClassName = windows_app::kProgressClass;
  EXPECT(RegisterClassExW(&refusing) != 0);

  LateRandom late;
  Shown shown({.random = &late, .progressDelay = 20ms});
  TForm1& f = *shown.form;
  Fill(f, L"1", L"1000000", L"100000");
  PostMessageW(f.Handle(), WM_CLOSE, 0, 0);
  Click(f);
  UnregisterClassW(windows_app::kProgressClass, instance);
  EXPECT(shown.recorder.boxes.size() == 1);
  if (!shown.recorder.boxes.empty()) {
    EXPECT_TEXT(shown.recorder.boxes[0].caption, L"Floordraw");
    EXPECT(shown.recorder.boxes[0].style == MB_ICONERROR);
  }
  EXPECT(IsWindow(f.Handle()));
  EXPECT(IsWindowEnabled(f.Handle()));

  Fill(f, L"1", L"100", L"3");
  Click(f);
  Pump(f);
  EXPECT(IsWindow(f.Handle()));
  EXPECT(ResultFloors(f.Memo1).size() == 3);
}

// No thread for the draw: the error box, and the window as it was.
WINDOW_TEST("no worker thread ends in the error box") {
  int starts = 0;
  TForm1Seams seams;
  seams.services.startThread = [&starts](std::function<void()> body) {
    if (starts++ == 0) {
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    std::thread(std::move(body)).detach();
  };
  Shown shown(seams);
  TForm1& f = *shown.form;
  Fill(f, L"1", L"100", L"3");
  SetFocus(f.Button1);
  Click(f);
  EXPECT(shown.recorder.boxes.size() == 1);
  if (!shown.recorder.boxes.empty()) {
    EXPECT_TEXT(shown.recorder.boxes[0].caption, L"Floordraw");
    EXPECT(shown.recorder.boxes[0].style == MB_ICONERROR);
    EXPECT(shown.recorder.boxes[0].text.ends_with(L"."));
  }
  EXPECT(IsWindowEnabled(f.Handle()));
  EXPECT(GetFocus() == f.Button1);
  Click(f);
  EXPECT(ResultFloors(f.Memo1).size() == 3);
}

// No draw that succeeds leaves a list too long to show: past its largest
// line count the draw is refused like one the machine cannot hold.
WINDOW_TEST("counts past the list's largest are out of memory") {
  Shown shown({.maxLines = 5});
  TForm1& f = *shown.form;
  Fill(f, L"1", L"100", L"5");
  Click(f);
  EXPECT(ResultFloors(f.Memo1).size() == 5);
  Fill(f, L"1", L"100", L"6");
  Click(f);
  EXPECT(shown.recorder.boxes.size() == 1);
  if (!shown.recorder.boxes.empty()) EXPECT_TEXT(shown.recorder.boxes[0].text, L"Out of memory.");
  EXPECT(LineCount(f.Memo1) == 0);

  // The list's own largest count, in lines of the height it really gives
  // them, stays within the pixels it can count.
  Shown plain;
  Fill(*plain.form, L"1", L"10", L"1");
  Click(*plain.form);
  RECT line{};
  line.left = LVIR_BOUNDS;
  SendMessageW(plain.form->Memo1, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&line));
  const std::uint64_t height = static_cast<std::uint64_t>(line.bottom - line.top);
  const std::uint64_t lines = plain.form->Results().MaxLines();
  EXPECT(height > 0);
  EXPECT(lines >= 10000000);
  EXPECT(lines * height <= static_cast<std::uint64_t>(INT_MAX));
}

// Through the program's own entry and message loop.
WINDOW_TEST("quitting during a draw") {
  const struct {
    bool quitMessage;  // else WM_CLOSE to the window
    int code;
  } cases[] = {{false, 0}, {true, 3}};
  for (const auto& c : cases) {
    SlowRandom slow;
    Recorder recorder;
    HWND window = nullptr;
    bool progressShown = false;
    std::optional<DWORD> askedAt;
    bool forced = false;
    int code = -1;
    WhileRunning(
        [&] {
          code = RunApplication(
              [&] {
                auto form = std::make_unique<TForm1>(
                    GetModuleHandleW(nullptr),
                    TForm1Seams{.calls = recorder.Calls(), .random = &slow, .progressDelay = 0ms});
                Fill(*form, L"1", L"2000000000", L"1000000");
                PostMessageW(form->Button1, BM_CLICK, 0, 0);
                window = form->Handle();
                return form;
              },
              SW_SHOWNORMAL, recorder.Calls());
        },
        [&] {
          if (!askedAt) {
            if (slow.Calls() < 1000) return false;
            progressShown = ProgressOf(window) != nullptr;
            if (c.quitMessage)
              PostQuitMessage(c.code);
            else
              PostMessageW(window, WM_CLOSE, 0, 0);
            askedAt = GetTickCount();
            return false;
          }
          // A bound, not a measurement: a loop that missed the request is
          // ended here.
          if (GetTickCount() - *askedAt < 20000) return false;
          forced = true;
          DestroyWindow(window);
          return true;
        });
    EXPECT(progressShown);
    EXPECT(!forced);
    EXPECT(code == c.code);
    EXPECT(slow.Calls() < 1000000);
    EXPECT(recorder.boxes.empty());
    EXPECT(!IsWindow(window));
  }
}

}  // namespace
}  // namespace floordraw::windows_tests
