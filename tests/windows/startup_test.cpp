// Starting and ending: the program as a process, a failed start-up, and the
// platform figures read at start-up and before each draw.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "core/text/errors.h"
#include "harness.h"
#include "platform/memory.h"
#include "platform/seed.h"
#include "windows/application.h"

namespace floordraw::windows_tests {
namespace {

using windows_app::RunApplication;

WINDOW_TEST("start-up failure") {
  Recorder recorder;
  const int code =
      RunApplication([]() -> std::unique_ptr<TForm1> { throw floordraw::EOutOfMemory(); },
                     SW_SHOWNORMAL, recorder.Calls());
  EXPECT(code == 1);
  EXPECT(recorder.boxes.size() == 1);
  if (recorder.boxes.size() == 1) {
    const Box& box = recorder.boxes[0];
    EXPECT(box.owner == nullptr);
    EXPECT_TEXT(box.caption, L"Application Error");
    EXPECT_TEXT(box.text,
                L"Exception EOutOfMemory in module FloorDraw.Window-Tests.exe.\n"
                L"Out of memory.");
    EXPECT((box.style & 0xF0) == MB_ICONERROR);
  }
  EXPECT(floordraw::windows_app::Form1 == nullptr);
}

struct Started {
  PROCESS_INFORMATION process{};
  HWND window = nullptr;
};

BOOL CALLBACK FindProgramWindow(HWND window, LPARAM data) {
  auto* started = reinterpret_cast<Started*>(data);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  if (pid == started->process.dwProcessId && std::wstring(name) == L"TForm1" &&
      IsWindowVisible(window)) {
    started->window = window;
    return FALSE;
  }
  return TRUE;
}

Started Start(const std::wstring& program, std::optional<WORD> show) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (show) {
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = *show;
  }
  Started started;
  std::wstring commandLine = L"\"" + program + L"\"";
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &started.process)) {
    return started;
  }
  WaitForInputIdle(started.process.hProcess, 30000);
  // A bound, not a measurement: a program that never shows its window fails here.
  for (int tries = 0; tries < 600 && !started.window; ++tries) {
    EnumWindows(FindProgramWindow, reinterpret_cast<LPARAM>(&started));
    if (!started.window) Sleep(50);
  }
  return started;
}

DWORD CloseAndWait(Started& started) {
  PostMessageW(started.window, WM_CLOSE, 0, 0);
  DWORD code = 259;
  if (WaitForSingleObject(started.process.hProcess, 30000) == WAIT_OBJECT_0)
    GetExitCodeProcess(started.process.hProcess, &code);
  else
    TerminateProcess(started.process.hProcess, 99);
  CloseHandle(started.process.hThread);
  CloseHandle(started.process.hProcess);
  return code;
}

WINDOW_TEST("program show state and exit code") {
  const std::wstring& program = ProgramPath();
  const struct {
    std::optional<WORD> show;
    bool maximised, minimised;
  } cases[] = {
      {std::nullopt, false, false},
      {SW_SHOWMAXIMIZED, true, false},
      {SW_SHOWMINNOACTIVE, false, true},
      {SW_HIDE, false, false},  // any other value: the normal state
  };
  for (const auto& c : cases) {
    Started started = Start(program, c.show);
    EXPECT(started.window != nullptr);
    if (!started.window) {
      if (started.process.hProcess) TerminateProcess(started.process.hProcess, 99);
      continue;
    }
    EXPECT((IsZoomed(started.window) != 0) == c.maximised);
    EXPECT((IsIconic(started.window) != 0) == c.minimised);
    EXPECT(CloseAndWait(started) == 0);
  }
}

// The release is tried alone with these two ("program"): its own resources
// and its own build, as Windows loads them.
WINDOW_TEST("program window caption") {
  Started started = Start(ProgramPath(), std::nullopt);
  EXPECT(started.window != nullptr);
  if (!started.window) {
    if (started.process.hProcess) TerminateProcess(started.process.hProcess, 99);
    return;
  }
  EXPECT_TEXT(Text(started.window), L"Quisbarn！博客楼层抽奖程序 1.0");
  EXPECT(CloseAndWait(started) == 0);
}

// Two starts a moment apart must not draw alike: the seed follows a clock far
// finer than the millisecond tick.
WINDOW_TEST("seed") {
  std::uint32_t previous = floordraw::platform::RandomSeed();
  for (int i = 0; i < 5; ++i) {
    Sleep(2);
    const std::uint32_t seed = floordraw::platform::RandomSeed();
    // A distance either way round, as the low bits of a counter wrap.
    const std::uint32_t distance = std::min(seed - previous, previous - seed);
    if (distance < 1000)
      std::printf("    %lu, then %lu\n", static_cast<unsigned long>(previous),
                  static_cast<unsigned long>(seed));
    EXPECT(distance >= 1000);
    previous = seed;
  }
}

struct MemoryFacts {
  std::uint64_t totalPhysical = 0, totalAddressSpace = 0;
  // The smaller of free physical memory and free address space.
  std::uint64_t free = 0;
};

MemoryFacts ReadMemoryFacts() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return {};
  return {status.ullTotalPhys, status.ullTotalVirtual,
          std::min(status.ullAvailPhys, status.ullAvailVirtual)};
}

WINDOW_TEST("available memory") {
  const MemoryFacts before = ReadMemoryFacts();
  const std::uint64_t available = floordraw::platform::AvailableMemoryBytes();
  const MemoryFacts after = ReadMemoryFacts();
  EXPECT(before.free > 0 && after.free > 0);
  // A quarter of the machine and of the address space always stays back.
  EXPECT(available <= before.totalPhysical / 4 * 3);
  EXPECT(available <= before.totalAddressSpace / 4 * 3);
  // Of what is free, most but never all; the bounds leave room for other
  // processes' allocations between the reads.
  EXPECT(available > std::min(before.free, after.free) / 2);
  EXPECT(available <= std::max(before.free, after.free) / 8 * 7);
}

}  // namespace
}  // namespace floordraw::windows_tests
