#include "round_dialog.h"

#include <commctrl.h>

#include "core/public/drand_round.h"
#include "core/text/texts.h"
#include "error_box.h"
#include "win_text.h"

namespace floordraw::windows_app {

namespace {

// Unix seconds of a time in this computer's zone, to the minute as shown.
std::int64_t UnixSeconds(SYSTEMTIME local) {
  local.wSecond = 0;
  local.wMilliseconds = 0;
  SYSTEMTIME utc;
  FILETIME file;
  if (!TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc) || !SystemTimeToFileTime(&utc, &file))
    ThrowWindowFailure();
  const std::int64_t ticks = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(file.dwHighDateTime) << 32) | file.dwLowDateTime);
  // 100-nanosecond ticks from 1601 to 1970.
  constexpr std::int64_t kEpoch = 116444736000000000;
  return (ticks - kEpoch) / 10000000;
}

}  // namespace

RoundDialog::RoundDialog(HWND owner, const Scale& scale, HFONT font, const SystemCalls& calls)
    : owner_(owner), calls_(calls) {
  const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_DATE_CLASSES};
  InitCommonControlsEx(&controls);
  MakeDialog({owner, DispatchToObject<RoundDialog>, kRoundClass, texts::kRoundCaption, 420, 140},
             scale, this, [&](HWND dialog) { Build(Builder(dialog, scale, font)); });
}

void RoundDialog::Build(const Builder& make) {
  // The hint wraps to a second line.
  make.Text(texts::kRoundHint, 12, 12, 396, 28);
  make.Label(texts::kClosingTimeLabel, 12, 52);
  time_ = make.Make({.className = DATETIMEPICK_CLASSW,
                     .style = WS_TABSTOP,
                     .left = 150,
                     .top = 48,
                     .width = 150,
                     .height = 21,
                     .id = kRoundTimeId});
  SendMessageW(time_, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(L"yyyy'-'MM'-'dd' 'HH':'mm"));
  // To the minute: the seconds are not shown, so they are not kept either.
  SYSTEMTIME now;
  GetLocalTime(&now);
  now.wSecond = 0;
  now.wMilliseconds = 0;
  SendMessageW(time_, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&now));
  line_ = make.Text({}, 12, 80, 396, 16, kRoundLineId);
  // The default button: Enter in the picker accepts.
  make.Button(texts::kOkButton, 236, 106, 80, IDOK, BS_DEFPUSHBUTTON);
  make.Button(texts::kCancelButton, 328, 106, 80, IDCANCEL);
  ShowRound();
}

RoundDialog::~RoundDialog() {
  if (handle_) DestroyWindow(handle_);
}

std::optional<std::u16string> RoundDialog::Run() {
  RunModal(owner_, handle_, done_, [this] {
    focus_.Keep(time_);
    ShowWindow(handle_, SW_SHOW);
    focus_.Restore();
  });
  if (!accepted_) return std::nullopt;
  return QuicknetSource(QuicknetRoundAfter(ClosingTime()));
}

LRESULT RoundDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        accepted_ = LOWORD(wParam) == IDOK;
        done_ = true;
      }
      return 0;
    case WM_NOTIFY:
      if (const auto* notice = reinterpret_cast<const NMHDR*>(lParam);
          notice->hwndFrom == time_ && notice->code == DTN_DATETIMECHANGE)
        ShowRound();
      return 0;
    case WM_CLOSE:
      done_ = true;
      return 0;
    case WM_ACTIVATE:
      if (focus_.OnActivate(handle_, wParam)) return 0;
      return DefWindowProcW(handle_, message, wParam, lParam);
    default:
      return DefWindowProcW(handle_, message, wParam, lParam);
  }
}

std::int64_t RoundDialog::ClosingTime() const {
  SYSTEMTIME local{};
  SendMessageW(time_, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&local));
  return UnixSeconds(local);
}

void RoundDialog::ShowRound() {
  SetWindowTextW(line_, Wide(QuicknetRoundLine(ClosingTime())));
}

}  // namespace floordraw::windows_app
