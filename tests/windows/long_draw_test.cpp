// Draws long enough for the progress window: cancelling them, failing on the
// worker, and quitting the program in the middle of one.
#include <windows.h>

#include <commctrl.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "application.h"
#include "core/errors.h"
#include "core/random.h"
#include "harness.h"
#include "slow_random.h"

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
