/*
 * Turns a closing time picked by the user into the source text of a drand quicknet round. The
 * constructor builds the window hidden; Run shows it and waits until HandleMessage sets done_,
 * with accepted_ telling OK from the other ways out. The line under the picker and the source
 * returned both start from ClosingTime, which reads the picker afresh each time, so they agree on
 * the moment.
 */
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
  // A second left in the time would move the result though the user never sees it: 12:30:45 counts
  // as 12:30:00.
  local.wSecond = 0;
  local.wMilliseconds = 0;
  SYSTEMTIME utc;
  FILETIME file;
  // A null zone means the computer's current one. The || keeps the order: utc is read only after
  // the first call has filled it.
  if (!TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc) || !SystemTimeToFileTime(&utc, &file))
    ThrowWindowFailure();
  const std::int64_t ticks = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(file.dwHighDateTime) << 32) | file.dwLowDateTime);
  // 100-nanosecond ticks from 1601 to 1970.
  constexpr std::int64_t kEpoch = 116444736000000000;
  // One minute past midnight on 1970-01-01 UTC is 116444736600000000 ticks; less kEpoch that
  // leaves 600000000, and ten million ticks a second make it 60.
  return (ticks - kEpoch) / 10000000;
}

}  // namespace

RoundDialog::RoundDialog(HWND owner, const Scale& scale, HFONT font, const SystemCalls& calls)
    : owner_(owner), calls_(calls) {
  const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_DATE_CLASSES};
  InitCommonControlsEx(&controls);
  MakeDialog({owner, DispatchToObject<RoundDialog>, kRoundClass, texts::kRoundCaption, 0, 0}, scale,
             this, [&](HWND dialog) {
               layout_ =
                   WindowLayout(dialog, Build(Builder(dialog, scale, font), scale), scale, 12);
               // Opening needs the finished layout, so it follows the assignment.
               layout_.Open(calls_.workArea(owner_));
             });
}

Box RoundDialog::Build(const Builder& make, const Scale& scale) {
  // The hint wraps to a second line.
  const HWND hint = make.Text(texts::kRoundHint, 0, 0, 0, 0);
  const HWND label = make.Label(texts::kClosingTimeLabel, 0, 0);
  time_ = make.Make({.className = DATETIMEPICK_CLASSW, .style = WS_TABSTOP, .id = kRoundTimeId});
  SendMessageW(time_, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(L"yyyy'-'MM'-'dd' 'HH':'mm"));
  // To the minute: the seconds are not shown, so they are not kept either.
  SYSTEMTIME now;
  GetLocalTime(&now);
  now.wSecond = 0;
  now.wMilliseconds = 0;
  SendMessageW(time_, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&now));
  line_ = make.Text({}, 0, 0, 0, 0, kRoundLineId);
  // The default button: Enter in the picker accepts.
  const HWND ok = make.Button(texts::kOkButton, 0, 0, 0, IDOK, BS_DEFPUSHBUTTON);
  const HWND cancel = make.Button(texts::kCancelButton, 0, 0, 0, IDCANCEL);
  // Reads time_ and writes line_, so it has to come after both are made.
  ShowRound();

  Box time = Box::Row();
  time.Add(label, SizeOf(label, scale)).Add(time_, {150, 21}).Gap(0, 1);
  Box buttons = Box::Row(12);
  buttons.Gap(0, 1).Add(ok, {80, 25}).Add(cancel, {80, 25});
  Box column = Box::Column();
  column.Add(hint, {396, 28}, 0, true)
      .Add(std::move(time))
      .Add(line_, {396, 16}, 0, true)
      .Add(std::move(buttons));
  return column;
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
  // The window lives until the destructor, so the picker can still be read here.
  return QuicknetSource(QuicknetRoundAfter(ClosingTime()));
}

LRESULT RoundDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // The layout sees each message first; what it answers goes no further.
  if (const auto answer = layout_.Handle(message, wParam, lParam)) return *answer;
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        // Set before done_ ends the wait. WM_CLOSE sets done_ alone, so accepted_ stays false and
        // Run returns none, as for a cancel.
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
  // The picker is made without DTS_SHOWNONE, so it has a time to give at any moment.
  SendMessageW(time_, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&local));
  return UnixSeconds(local);
}

void RoundDialog::ShowRound() {
  SetWindowTextW(line_, Wide(QuicknetRoundLine(ClosingTime())));
}

}  // namespace floordraw::windows_app
