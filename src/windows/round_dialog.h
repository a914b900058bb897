// The drand quicknet round for the thread's closing time, picked in this
// computer's local time; no network is asked. Modal over the public draw's
// window; accepted, its source is what the source field gets.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "controls.h"
#include "layout.h"
#include "system_calls.h"

namespace floordraw::windows_app {

inline constexpr wchar_t kRoundClass[] = L"TRoundForm";

// The round dialog's controls; 确定 and 取消 are IDOK and IDCANCEL.
enum RoundControlId : int { kRoundTimeId = 321, kRoundLineId };

class RoundDialog {
 public:
  // Built hidden over `owner`, in its font and scale.
  RoundDialog(HWND owner, const Scale& scale, HFONT font, const SystemCalls& calls);
  ~RoundDialog();
  RoundDialog(const RoundDialog&) = delete;
  RoundDialog& operator=(const RoundDialog&) = delete;

  HWND Handle() const { return handle_; }
  const SystemCalls& Calls() const { return calls_; }

  // Until answered, with the owner disabled meanwhile: the source for the
  // round picked, or none when cancelled.
  std::optional<std::u16string> Run();

 private:
  template <class T>
  friend LRESULT CALLBACK DispatchToObject(HWND, UINT, WPARAM, LPARAM);

  Box Build(const Builder& make, const Scale& scale);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  std::int64_t ClosingTime() const;
  void ShowRound();

  HWND owner_;
  const SystemCalls& calls_;
  HWND handle_ = nullptr;
  HWND time_ = nullptr;
  HWND line_ = nullptr;
  FocusKeeper focus_;
  WindowLayout layout_;
  bool done_ = false;
  bool accepted_ = false;
};

}  // namespace floordraw::windows_app
